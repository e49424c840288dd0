// Opens untrusted bytes as the Studio's stored files. The first byte picks the form:
// even, a presentation document (".vqcs") opened by the theme document, with no theme
// installed, so the substitute theme is built from what the document carries; odd, a
// published theme file (".vqct") applied with its sample. What opens must save, and the
// saved file must open again.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "studio/document/document/VQAppThemeDoc.h"

namespace {

class QuietHost : public VQDocumentHost {};

const std::string& FuzzFolder() {
    static const std::string folder = [] {
        const std::string path = "/tmp/fuzz_document_file_" + std::to_string(getpid());
        ::mkdir(path.c_str(), 0700);
        return path + "/";
    }();
    return folder;
}

bool FuzzWrite(const std::string& path, const uint8_t* data, size_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool themeFile = data[0] & 1;
    const std::string input = FuzzFolder() + (themeFile ? "input.vqct" : "input.vqcs");
    if (!FuzzWrite(input, data + 1, size - 1)) return 0;
    QuietHost host;
    VQAppThemeDoc doc(host);
    const bool opened = themeFile ? doc.LoadThemeFile(VQString::FromUtf8(input), true, true)
                                  : doc.OnOpenDocument(VQString::FromUtf8(input));
    if (opened && doc.GetPresentation()) {
        const VQString saved = VQString::FromUtf8(FuzzFolder() + "saved.vqcs");
        if (!doc.OnSaveDocument(saved)) __builtin_trap();
        VQAppThemeDoc again(host);
        if (!again.OnOpenDocument(saved)) __builtin_trap();
    }
    std::remove(input.c_str());
    return 0;
}
