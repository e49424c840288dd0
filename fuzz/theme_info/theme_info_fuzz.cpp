// Reads untrusted bytes as an installed theme's information, as the installed-theme
// index does at start-up. The first byte picks the form: bit 0 set, a whole theme file
// read by the index; clear, a "THIN" record on its own. A record that reads must read
// back the same once written again in its version's order.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "studio/shell/themes/VQThemeIndex.h"

namespace {

const std::string& FuzzThemeFile() {
    static const std::string path = [] {
        const std::string folder = "/tmp/fuzz_theme_info_" + std::to_string(getpid());
        ::mkdir(folder.c_str(), 0700);
        return folder + "/input.vqct";
    }();
    return path;
}

bool FuzzWrite(const std::string& path, const uint8_t* data, size_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && ok;
}

void WriteRecord(VQArchive& archive, ThemeInfoRecord& record) {
    archive.WriteU32(uint32_t(record.thinVersion));
    record.themeId.Serialize(archive);
    if (record.thinVersion == 1) {
        record.designerId.Serialize(archive);
        for (const VQString* text : {&record.name, &record.designerName, &record.company, &record.contact, &record.notes})
            archive.WriteString(*text);
    }
    archive.WriteU32(record.versionMajor);
    archive.WriteU32(record.versionMinor);
    archive.WriteU32(record.versionBuild);
    if (record.thinVersion == 2) {
        record.designerId.Serialize(archive);
        for (const VQString* text : {&record.name, &record.designerName, &record.company, &record.contact, &record.notes})
            archive.WriteString(*text);
    }
}

bool SameRecord(const ThemeInfoRecord& a, const ThemeInfoRecord& b) {
    return a.thinVersion == b.thinVersion && a.themeId == b.themeId && a.versionMajor == b.versionMajor &&
           a.versionMinor == b.versionMinor && a.versionBuild == b.versionBuild && a.designerId == b.designerId &&
           a.name == b.name && a.designerName == b.designerName && a.company == b.company && a.contact == b.contact &&
           a.notes == b.notes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        const std::string& path = FuzzThemeFile();
        if (!FuzzWrite(path, data + 1, size - 1)) return 0;
        ThemeInfoRecord record;
        if (VQThemeIndex::ReadThemeInfo(path, record) && (record.thinVersion < 1 || record.thinVersion > 2 ||
                                                          record.filePath != path))
            __builtin_trap();
        std::remove(path.c_str());
        return 0;
    }
    std::vector<uint8_t> bytes(data + 1, data + size);
    ThemeInfoRecord record;
    try {
        VQMemoryFile in(bytes.data(), uint32_t(bytes.size()), false);
        VQArchive archive(&in, VQArchive::load);
        if (!VQThemeIndex::ReadThemeInfoRecord(archive, record)) return 0;
    } catch (const std::exception&) {  // damaged records throw the archive's exceptions
        return 0;
    }
    VQMemoryFile stored;
    {
        VQArchive archive(&stored, VQArchive::store);
        WriteRecord(archive, record);
        archive.Close();
    }
    std::vector<uint8_t> written(stored.GetData(), stored.GetData() + stored.GetLength());
    VQMemoryFile again(written.data(), uint32_t(written.size()), false);
    VQArchive archive(&again, VQArchive::load);
    ThemeInfoRecord reread;
    if (!VQThemeIndex::ReadThemeInfoRecord(archive, reread) || !SameRecord(record, reread)) __builtin_trap();
    return 0;
}
