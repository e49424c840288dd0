// Reads untrusted bytes as the actor data blob the plug-in's host hands back, as the
// actor's design: VQPluginThemeDoc::LoadFromMemory (the blob's checks, the bounded
// inflate, the design's streams) into a document. Bit 0 of the first byte takes the rest
// as the blob's inflated image (a memory storage) and makes the blob of it, so that the
// design's streams are reached as well as the blob's own checks. A blob that is refused
// is told to the author; one that loads saves to a blob that loads again into another
// document.
#include <cstdint>
#include <vector>

#include "plugin/blob/VQActorBlob.h"
#include "plugin/document/VQPluginThemeDoc.h"

namespace {

class CountingHost : public VQDocumentHost {
public:
    int messages = 0;
    Answer ShowMessage(uint32_t, const VQString&, Icon, Buttons) override {
        ++messages;
        return Answer::kNo;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The documents live on from input to input, as the editor's does from one edit to the
    // next: a load replaces the design, a refused blob leaves it.
    static CountingHost host;
    static VQPluginThemeDoc* doc = [] {
        auto* made = new VQPluginThemeDoc(host);
        if (!made->OnNewDocument()) __builtin_trap();
        return made;
    }();
    static VQPluginThemeDoc* again = [] {
        auto* made = new VQPluginThemeDoc(host);
        if (!made->OnNewDocument()) __builtin_trap();
        return made;
    }();
    if (size == 0) return 0;
    // The exact bytes, so that a read past them is caught.
    const std::vector<uint8_t> blob =
        (data[0] & 1) != 0 ? VQActorBlob::FromImage(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
    host.messages = 0;
    if (!doc->LoadFromMemory(VQString(), blob, VQString(u"Actor"))) {
        if (host.messages == 0) __builtin_trap();
        return 0;
    }
    const std::vector<uint8_t> saved = doc->SaveToMemory();
    if (saved.empty() || !again->LoadFromMemory(VQString(), saved, VQString(u"Actor"))) __builtin_trap();
    return 0;
}
