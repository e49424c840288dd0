#pragma once
// What the two player programs decide before they open a window: the command line, the
// version texts, where their settings live, their texts, and the window record the
// Projector keeps. Nothing here touches the toolkit.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/VQString.h"
#include "players/viewer/VQViewerDocument.h"

struct VQPlayerCommandLine {
    bool registerOnly = false;  // "--register": write the desktop entry and file type, then end
    bool takeAway = false;      // Projector: an argument that is exactly "execute:stub"
    std::string file;           // the first argument that is not a switch (empty: none)
    std::vector<std::string> unknown;  // switches that are not known
};

// args: the arguments after the program's name. "execute:stub" counts only as an
// argument of its own (never as part of another, never as the program's name) and only
// for the Projector; the take-away document is the file argument then.
VQPlayerCommandLine VQParsePlayerCommandLine(const std::vector<std::string>& args, VQPlayerProgram program);

// The version texts, from the build's file and product versions ("2011.00.272").
struct VQPlayerVersion {
    std::string fileVersion;
    std::string productVersion;
    // The last three characters of the file version ("272").
    std::string BuildText() const;
    // The product version up to its first '.' ("2011").
    std::string ProductMajorText() const;
    // "WIN " and the file version: what players of the program's own movies report.
    std::string HostVersionText() const;
};
// This build's versions.
VQPlayerVersion VQCurrentPlayerVersion();

// The program's own texts.
struct VQPlayerTexts {
    static constexpr const char* kVersionPrefix = "Version ";
    static constexpr const char* kBuildPrefix = "Build ";
};
// The window title of a program without a document, the document-type filter of its
// Open dialog ("Corvantide Viewer Files (*.vqcv)|*.vqcv"), and the About item.
std::string VQPlayerWindowTitle(VQPlayerProgram program);
std::string VQPlayerOpenFilter(VQPlayerProgram program);
std::string VQPlayerAboutLabel(VQPlayerProgram program);
// The title of a window showing a document.
std::string VQPlayerDocumentTitle(VQPlayerProgram program, const std::string& documentTitle);

// Settings: Software\Velquar\Corvantide\<product major>\Viewer (or Projector).
VQString VQPlayerSettingsKey(VQPlayerProgram program, const VQPlayerVersion& version);
// The section "Settings" below it, and the recent-file list of the Viewer.
VQString VQPlayerSettingsSection(VQPlayerProgram program, const VQPlayerVersion& version);
VQString VQPlayerRecentFilesKey(VQPlayerProgram program, const VQPlayerVersion& version);
constexpr int kPlayerRecentFileCount = 8;
constexpr uint32_t kPlayerDefaultLook = 218;

// The recent-file list after opening path: it goes first, an older entry of the same
// path goes, the list keeps at most kPlayerRecentFileCount entries.
std::vector<VQString> VQPlayerAddRecentFile(const std::vector<VQString>& files, const VQString& path);

// The Projector's "Window Placement": the 44-byte record the Windows program kept
// (length 44, flags, show command, minimised and maximised positions, the normal
// rectangle), little-endian. Read gives false for data of another size.
struct VQPlayerWindowPlacement {
    uint32_t flags = 0;
    uint32_t showCommand = 1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
std::vector<uint8_t> VQWritePlayerWindowPlacement(const VQPlayerWindowPlacement& placement);
bool VQReadPlayerWindowPlacement(const std::vector<uint8_t>& data, VQPlayerWindowPlacement& out);

// Command ids of the players' menus.
namespace VQPlayerCommands {
constexpr uint32_t kFileNew = 57600;
constexpr uint32_t kFileOpen = 57601;
constexpr uint32_t kRecentFirst = 57616;  // the recent-file entries, in order
constexpr uint32_t kExit = 57665;
constexpr uint32_t kAbout = 57664;
constexpr uint32_t kViewerFullScreen = 32779;
constexpr uint32_t kProjectorFullScreen = 32780;
}  // namespace VQPlayerCommands
