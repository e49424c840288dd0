#pragma once
// What a program's start page is: the Studio's lists its recent presentations under
// "Recent Presentations" with "New Presentation" and "Open Presentation"; a program built
// on the Studio (the Designer) names its own page and buttons, lists more documents after
// its recent ones and completes what an entry shows.

#include <functional>
#include <string>
#include <vector>

struct VQRecentFileEntry;

struct VQStartPageKind {
    std::string title = "Recent Presentations";
    std::string newLabel = "New Presentation";
    std::string openLabel = "Open Presentation";
    // Whether a click on an entry's snapshot plays the document there.
    bool previews = true;
    // The documents listed after the recent ones (each path once); none when unset.
    std::function<std::vector<std::string>()> morePaths;
    // Called on each entry once it was read from its file.
    std::function<void(VQRecentFileEntry&)> complete;
};
