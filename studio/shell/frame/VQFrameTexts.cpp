/*
 * Builds the frame's display strings and the help address from the arguments alone, keeping no
 * state between calls.
 */
#include "studio/shell/frame/VQFrameTexts.h"

std::string VQSceneStatusText(uint32_t sceneNumber, const std::string& name) {
    if (!name.empty()) return name;
    return sceneNumber == 0 ? std::string() : "Scene: " + std::to_string(sceneNumber);
}

std::string VQActStatusText(const std::string& name) { return name.empty() ? std::string() : "Act: " + name; }

std::string VQHelpPageAddress(const std::string& helpFolder, int operatingMode) {
    std::string page = "default.htm";
    switch (operatingMode) {
        case 10: page += "?starting_a_new_presentation.htm"; break;
        case 11: page += "?Basic_Functions.htm"; break;
        case 12: page += "?publishing.htm"; break;
        default: break;
    }
    std::string path = helpFolder;
    // The emptiness test comes first because back() needs a character; an empty folder gives "/".
    if (path.empty() || path.back() != '/') path += '/';
    path += page;
    std::string address = "file://";
    if (path.front() != '/') address += '/';
    for (char c : path) {
        if (c == ' ') address += "%20";
        else if (c == '\\') address += '/';
        else address += c;
    }
    return address;
}

std::string VQFrameTitle(const std::string& programTitle, const std::string& documentTitle) {
    return documentTitle.empty() ? programTitle : programTitle + " - " + documentTitle;
}
