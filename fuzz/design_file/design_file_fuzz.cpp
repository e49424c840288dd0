// Opens untrusted bytes as a theme design (".vqcd"). Bit 0 of the first byte accepts the
// recovery of auto-saved streams the file holds. What opens must save and publish, and
// the saved design must open again.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "designer/document/VQDesignerDoc.h"

namespace {

class QuietHost : public VQDocumentHost {
public:
    bool recover = false;
    Answer ShowMessage(uint32_t stringId, const VQString&, Icon, Buttons buttons) override {
        if (buttons != Buttons::kYesNo) return Answer::kOk;
        return stringId == VQAppThemeDoc::kStringRecoverNewer && recover ? Answer::kYes : Answer::kNo;
    }
};

const std::string& FuzzFolder() {
    static const std::string folder = [] {
        const std::string path = "/tmp/fuzz_design_file_" + std::to_string(getpid());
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
    const std::string input = FuzzFolder() + "input.vqcd";
    if (!FuzzWrite(input, data + 1, size - 1)) return 0;
    QuietHost host;
    host.recover = data[0] & 1;
    {
        VQDesignerDoc doc(host);
        if (doc.OnOpenDocument(VQString::FromUtf8(input))) {
            const VQString saved = VQString::FromUtf8(FuzzFolder() + "saved.vqcd");
            if (!doc.OnSaveDocument(saved)) __builtin_trap();
            VQString error;
            if (!doc.PublishTheme(VQString::FromUtf8(FuzzFolder() + "saved.vqct"), error)) __builtin_trap();
            VQDesignerDoc again(host);
            if (!again.OnOpenDocument(saved)) __builtin_trap();
        }
    }
    std::remove(input.c_str());
    return 0;
}
