/*
 * Turns the program kind, arguments and version texts into what a player needs before its window
 * opens. The settings section and the recent-file key are both built on the one settings key,
 * which takes only the product major from the version. The window record is written and read at
 * fixed offsets, so its writer and reader must change together.
 */
#include "players/view/VQPlayerStartup.h"

#include "players/launcher/VQTakeAwayResources.h"

#ifndef VQ_PLAYER_FILE_VERSION
#define VQ_PLAYER_FILE_VERSION "0.1.0"
#endif
#ifndef VQ_PLAYER_PRODUCT_VERSION
// A build that defines only the file version gets the same text for both.
#define VQ_PLAYER_PRODUCT_VERSION VQ_PLAYER_FILE_VERSION
#endif

// The first argument that matches no switch becomes the file, and later ones are ignored. Unknown
// switches are collected, so they don't stop the parse.
VQPlayerCommandLine VQParsePlayerCommandLine(const std::vector<std::string>& args, VQPlayerProgram program) {
    VQPlayerCommandLine line;
    for (const std::string& arg : args) {
        if (arg == "--register" || arg == "-register" || arg == "/register") {
            line.registerOnly = true;
        } else if (arg == VQTakeAwayResources::kTakeAwayArgument && program == VQPlayerProgram::projector) {
            line.takeAway = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            line.unknown.push_back(arg);
        } else if (line.file.empty() && !arg.empty()) {
            line.file = arg;
        }
    }
    return line;
}

// The length test keeps the subtraction from wrapping below zero. "0.1.0" gives "1.0", and a text
// of three characters or fewer comes back whole.
std::string VQPlayerVersion::BuildText() const {
    return fileVersion.size() <= 3 ? fileVersion : fileVersion.substr(fileVersion.size() - 3);
}

// Without a '.', find gives npos and substr returns the whole text. "0.1.0" gives "0".
std::string VQPlayerVersion::ProductMajorText() const { return productVersion.substr(0, productVersion.find('.')); }

std::string VQPlayerVersion::HostVersionText() const { return "WIN " + fileVersion; }

VQPlayerVersion VQCurrentPlayerVersion() { return {VQ_PLAYER_FILE_VERSION, VQ_PLAYER_PRODUCT_VERSION}; }

std::string VQPlayerWindowTitle(VQPlayerProgram program) {
    return program == VQPlayerProgram::viewer ? "Corvantide Viewer" : "Corvantide Projector";
}

std::string VQPlayerOpenFilter(VQPlayerProgram program) {
    return program == VQPlayerProgram::viewer ? "Corvantide Viewer Files (*.vqcv)|*.vqcv|All files|*"
                                              : "Corvantide Projector Files (*.vqce)|*.vqce|"
                                                "Corvantide Viewer Files (*.vqcv)|*.vqcv|All files|*";
}

std::string VQPlayerAboutLabel(VQPlayerProgram program) {
    return program == VQPlayerProgram::viewer ? "&About Corvantide Viewer..." : "&About Corvantide Projector...";
}

std::string VQPlayerDocumentTitle(VQPlayerProgram program, const std::string& documentTitle) {
    if (documentTitle.empty()) return VQPlayerWindowTitle(program);
    return documentTitle + " - " + VQPlayerWindowTitle(program);
}

// Versions that share a product major share their settings; a new major starts under a new key.
VQString VQPlayerSettingsKey(VQPlayerProgram program, const VQPlayerVersion& version) {
    return VQString::FromUtf8("Software\\Velquar\\Corvantide\\" + version.ProductMajorText() + "\\" +
                              (program == VQPlayerProgram::viewer ? "Viewer" : "Projector"));
}

VQString VQPlayerSettingsSection(VQPlayerProgram program, const VQPlayerVersion& version) {
    VQString key = VQPlayerSettingsKey(program, version);
    key += u"\\Settings";
    return key;
}

VQString VQPlayerRecentFilesKey(VQPlayerProgram program, const VQPlayerVersion& version) {
    VQString key = VQPlayerSettingsKey(program, version);
    key += u"\\Recent File List";
    return key;
}

std::vector<VQString> VQPlayerAddRecentFile(const std::vector<VQString>& files, const VQString& path) {
    std::vector<VQString> out{path};
    for (const VQString& file : files) {
        // Tested before each append, so with eight other entries already listed, the new path
        // pushes the last one out.
        if (out.size() >= size_t(kPlayerRecentFileCount)) break;
        // Paths are compared as exact UTF-8 text, so two spellings that differ only in case both
        // stay.
        if (file.ToUtf8() != path.ToUtf8()) out.push_back(file);
    }
    return out;
}

namespace {

// Low byte first, whatever the machine's own order: 44 is stored as 2C 00 00 00.
void PlacementPut(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Does no bounds check, so the caller must make sure that four bytes exist from at onward.
uint32_t PlacementGet(const std::vector<uint8_t>& data, size_t at) {
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
           uint32_t(data[at + 3]) << 24;
}

}  // namespace

std::vector<uint8_t> VQWritePlayerWindowPlacement(const VQPlayerWindowPlacement& placement) {
    std::vector<uint8_t> out;
    // The record's own length: eleven fields of four bytes each.
    PlacementPut(out, 44);
    PlacementPut(out, placement.flags);
    PlacementPut(out, placement.showCommand);
    // These four fill offsets 12 to 27, which the reader skips; the rectangle therefore starts at
    // 28.
    for (int i = 0; i < 4; ++i) PlacementPut(out, uint32_t(-1));  // minimised and maximised positions
    PlacementPut(out, uint32_t(placement.left));
    PlacementPut(out, uint32_t(placement.top));
    PlacementPut(out, uint32_t(placement.right));
    PlacementPut(out, uint32_t(placement.bottom));
    return out;
}

bool VQReadPlayerWindowPlacement(const std::vector<uint8_t>& data, VQPlayerWindowPlacement& out) {
    // This exact size makes every fixed offset below valid, the last field ending at byte 44.
    if (data.size() != 44) return false;
    VQPlayerWindowPlacement placement;
    placement.flags = PlacementGet(data, 4);
    placement.showCommand = PlacementGet(data, 8);
    placement.left = int32_t(PlacementGet(data, 28));
    placement.top = int32_t(PlacementGet(data, 32));
    placement.right = int32_t(PlacementGet(data, 36));
    placement.bottom = int32_t(PlacementGet(data, 40));
    // An empty or inverted rectangle is refused, so a default placement, all zeros, does not read
    // back. out is assigned only after this test and keeps its old value on failure.
    if (placement.right <= placement.left || placement.bottom <= placement.top) return false;
    out = placement;
    return true;
}
