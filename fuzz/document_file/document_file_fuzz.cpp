// Opens untrusted bytes as the Studio's stored files. The first byte picks the form:
// bit 0 set, a published theme file (".vqct") applied with its sample; clear, a
// presentation document (".vqcs") opened by the theme document, where bit 1 installs the
// sample theme (the installed-theme index finds it for any reference; without it the
// substitute theme is built from what the document carries) and bit 2 accepts the
// recovery of auto-saved streams the document holds. What opens must save, and the
// saved file must open again.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "studio/document/document/VQAppThemeDoc.h"

namespace {

// The sample theme that vqsample writes at build time.
class FuzzSampleTheme : public VQThemeLocator {
public:
    std::string FindThemeFile(const VQUniqueID&, uint32_t, uint32_t) const override { return VQ_FUZZ_SAMPLE_THEME; }
};

class QuietHost : public VQDocumentHost {
public:
    bool installed = false;
    bool recover = false;
    Answer ShowMessage(uint32_t stringId, const VQString&, Icon, Buttons buttons) override {
        if (buttons != Buttons::kYesNo) return Answer::kOk;
        return stringId == 22072 && recover ? Answer::kYes : Answer::kNo;
    }
    const VQThemeLocator* GetThemeLocator() const override { return installed ? &m_sample : nullptr; }

private:
    FuzzSampleTheme m_sample;
};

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
    host.installed = !themeFile && (data[0] & 2);
    host.recover = !themeFile && (data[0] & 4);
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
