#pragma once
// The Studio's command line, and registering the Studio with the desktop.

#include <string>
#include <vector>

struct VQStudioCommandLine {
    bool showSplash = true;          // "--no-splash" turns it off
    bool registerOnly = false;       // "--register": the desktop entry and file type, then the end
    std::string document;            // the first argument that is not a switch
    std::vector<std::string> unknown;
};
// args: the arguments after the program's name.
VQStudioCommandLine VQParseStudioCommandLine(const std::vector<std::string>& args);

// Registers the Studio with the desktop (its entry and the presentation file type in the
// user's data folder); the exit status.
int VQRegisterStudio(const std::string& executablePath);
