// Reads a viewer file from untrusted bytes. A file that reads is published again from
// what was read; that image must read again, with the same presentation.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "players/viewer/VQViewerFile.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "studio/document/publish/VQPublishImage.h"

namespace {

int CountPoints(VQPresentation* p) {
    int points = 0;
    if (p->GetHeadPoint()) p->GetHeadPoint()->ForEach([&](VQPresentationPlaybackPoint*) { ++points; });
    return points;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VQViewerFile first;
    if (first.Read(data, size, "fuzz.vqcv") != VQViewerFile::Status::ok) {
        if (first.IsLoaded() || first.GetError().empty()) std::abort();
        return 0;
    }
    const VQPublishSource source{first.GetDictionary(), first.GetBackgroundColor(), first.GetFrameRate(),
                                 first.GetPresentation()};
    VQCompressedImage image;
    if (!VQPublisher::CompressPublishImage(source, image)) return 0;
    const std::vector<uint8_t> again = VQPublisher::ViewerFileBytes(image);
    VQViewerFile second;
    if (second.Read(again.data(), again.size(), "again.vqcv") != VQViewerFile::Status::ok) std::abort();
    if (second.GetBackgroundColor() != first.GetBackgroundColor() || second.GetFrameRate() != first.GetFrameRate() ||
        CountPoints(second.GetPresentation()) != CountPoints(first.GetPresentation()))
        std::abort();
    return 0;
}
