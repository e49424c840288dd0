#pragma once
// Desktop integration as Linux desktops expect it, written when a player is asked to
// register itself: a desktop entry that opens the program's files, and a
// shared-mime-info type that recognises them by extension and by their first bytes.
// Both go into the user's data folder ($XDG_DATA_HOME, else ~/.local/share), each
// written to a new file and renamed into place; no system file is ever touched.

#include <string>
#include <vector>

#include "foundation/errors/VQException.h"

struct VQDesktopFileType {
    std::string mimeType;   // "application/x-corvantide-viewer-file"
    std::string comment;    // the type's name as file managers show it
    std::string extension;  // without the dot: "vqcv"
    std::string magic;      // the four characters of the file's archive-string magic
};

struct VQDesktopProgram {
    std::string id;              // the entry's file name without ".desktop"
    std::string name;            // the name in menus
    std::string comment;         // one line on what it does
    std::string executablePath;  // absolute
    VQDesktopFileType fileType;
    std::string categories = "AudioVideo;Player;";  // the menu categories, each ended by ";"
};

// The programs as they register themselves.
VQDesktopProgram VQViewerDesktopProgram(const std::string& executablePath);
VQDesktopProgram VQProjectorDesktopProgram(const std::string& executablePath);
// The Studio: its presentation documents (".vqcs", a storage file: known by extension).
VQDesktopProgram VQStudioDesktopProgram(const std::string& executablePath);

// The file texts (exposed for the tests). False when the program cannot be written as
// a desktop entry (a relative executable path, a control character in it, an id or
// type that is not a plain name).
bool VQFormatDesktopEntry(const VQDesktopProgram& program, std::string& out);
bool VQFormatMimeTypeXml(const VQDesktopProgram& program, std::string& out);

// The places the two files go for a data folder.
std::string VQDesktopEntryPath(const VQDesktopProgram& program, const std::string& dataFolder);
std::string VQMimeTypePath(const VQDesktopProgram& program, const std::string& dataFolder);

// Writes both files under dataFolder (VQUserDataFolder() when empty), creating the
// folders as needed. False, with error filled, when either could not be written.
bool VQRegisterDesktopProgram(const VQDesktopProgram& program, const std::string& dataFolder = std::string(),
                              VQFileException* error = nullptr);

// Runs update-mime-database and update-desktop-database on the user's folders so the
// new files take effect at once: each as a program with its own argument vector (never
// through a shell), waited for. A tool that is not installed is skipped. True when every
// tool that was found succeeded.
bool VQRefreshDesktopDatabases(const std::string& dataFolder = std::string());
