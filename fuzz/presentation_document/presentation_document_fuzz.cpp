// Reads a presentation from untrusted bytes. The first byte picks the form: bit 0 clear
// the document form, set the playback form of viewer files; bit 1 set reads the document
// form into the Studio's presentation. A presentation that reads back is written again;
// that must read again and write the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/studio/VQCPresentation.h"

namespace {

struct Held {
    VQPresentation* p;
    explicit Held(bool studio) : p(studio ? new VQCPresentation : new VQPresentation) {
        p->SetRefCounted();
        p->AddRef();
    }
    ~Held() { p->Release(); }
};

void Read(VQPresentation& p, bool playback, const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);
    VQMemoryFile file(copy.empty() ? nullptr : copy.data(), uint32_t(copy.size()), false, 0);
    VQArchive archive(&file, VQArchive::load);
    if (playback) p.SerializePlayback(archive, true, nullptr);
    else p.Serialize(archive);
}

std::vector<uint8_t> Write(VQPresentation& p, bool playback) {
    VQMemoryFile file(4096);
    {
        VQArchive archive(&file, VQArchive::store);
        if (playback) p.SerializePlayback(archive, true, nullptr);
        else p.Serialize(archive);
        archive.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool playback = (data[0] & 1) != 0;
    const bool studio = !playback && (data[0] & 2) != 0;
    Held first(studio);
    try {
        Read(*first.p, playback, data + 1, size - 1);
    } catch (const VQException&) {
        return 0;
    }
    // The loaded structure is walked and rebuilt like an editor would.
    int points = 0;
    if (first.p->GetHeadPoint()) first.p->GetHeadPoint()->ForEach([&](VQPresentationPlaybackPoint*) { ++points; });
    if (!playback) first.p->RebuildPlaybackChain();
    std::vector<uint8_t> written = Write(*first.p, playback);
    Held second(studio);
    Read(*second.p, playback, written.data(), written.size());
    if (Write(*second.p, playback) != written) std::abort();
    return 0;
}
