// Importing a video through the video source: the conversion runs on its worker and
// the result is swapped into the library by draining the hand-over, as the Studio
// does. A tool, so that farm-bench can time it side by side with the ffmpeg command
// converting the same clip to the same codecs (Sorenson H.263 at the source's default
// quality: a key frame every 18 pictures at 900 kbit/s; MP3 sound at 22050 Hz):
//
//   bench_av_import make DIR       makes DIR/clip.mp4: 60 s of 1280 x 720 at 25 fps with a tone
//   bench_av_import import CLIP    imports CLIP and prints its frames and seconds
//
//   farm-bench -n 3 --timeout 900 -- build-rel/bench/bench_av_import import DIR/clip.mp4
//     --vs "ffmpeg -nostdin -v error -y -threads 1 -i DIR/clip.mp4 -c:v flv -g 18 -b:v 900k
//           -c:a libmp3lame -ar 22050 -f flv DIR/out.flv"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/conversion/VQConversionHandOver.h"
#include "assets/source/VQCAssetSourceVideo.h"
#include "foundation/text/VQPath.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoStreamDef.h"

namespace {

int Make(const std::string& folder) {
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=60 "
                                "-f lavfi -i sine=frequency=440:duration=60:sample_rate=44100 -c:v mpeg4 -q:v 3 "
                                "-c:a aac '" + folder + "/clip.mp4'";
    return std::system(command.c_str()) == 0 ? 0 : 1;
}

int Import(const std::string& clip) {
    const auto start = std::chrono::steady_clock::now();
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* source = new VQCAssetSourceVideo;
    source->SetRefCounted();
    source->AddRef();
    source->SetSourceId(0x10000000);
    int frames = -1;
    if (source->ImportFile(VQPathFromNative(clip), dictionary, 1)) {
        VQConversionHandOver& handOver = VQGetConversionHandOver();
        while (source->IsImporting()) {
            handOver.WaitForTask(std::chrono::milliseconds(100));
            handOver.Drain();
        }
        auto* sprite = dynamic_cast<VQRenderSpriteDef*>(dictionary->FindByName(source->GetName()));
        VQRenderVideoStreamDef* video = sprite ? sprite->GetSingleVideo() : nullptr;
        if (video && video->GetFrame(video->GetFrameCount() - 1)) frames = video->GetFrameCount();
    }
    source->Release();
    dictionary->Release();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d frames in %.2f s\n", frames, seconds);
    return frames > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode == "make") return Make(argv[2]);
    if (mode == "import") return Import(argv[2]);
    std::fprintf(stderr, "usage: bench_av_import make DIR | import CLIP\n");
    return 2;
}
