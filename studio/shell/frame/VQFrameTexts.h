#pragma once
// Texts the main frame makes: the status bar's scene and act panes and the address of
// the Studio's help page.

#include <cstdint>
#include <string>

// "Scene: 3" for a scene without a name; the name otherwise; empty for no scene (0
// and no name).
std::string VQSceneStatusText(uint32_t sceneNumber, const std::string& name);
// "Act: name"; empty for an act without a name.
std::string VQActStatusText(const std::string& name);

// The help page for the open presentation's operating mode (10 theme, 11 presentation,
// 12 publish; -1 with no document open): "default.htm" with the mode's topic as its
// query, as a file address of the help folder with blanks written as "%20".
std::string VQHelpPageAddress(const std::string& helpFolder, int operatingMode);

// The main frame's title: the program's ("Corvantide Studio 2011"), followed by " - " and
// the open document's title when a document is open.
std::string VQFrameTitle(const std::string& programTitle, const std::string& documentTitle);
