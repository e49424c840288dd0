// vqimport video IN OUT.swf [--quality N]
// vqimport audio IN OUT.swf [--adpcm] [--quality N]
//
// Runs an import converter without a window and writes a movie that holds what it made:
// for a video, the wrapper sprite with its video stream and streaming sound is the
// movie's own timeline (so any player, and any SWF reader that looks only at the top
// timeline, shows it); for a sound, its definition and a start of it in the first
// frame. Progress shows as a percentage on one line; Ctrl-C cancels. Nothing is written
// unless the import succeeds.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/text/VQPath.h"
#include "media/import/VQRenderCodecAudioConverter.h"
#include "media/import/VQRenderCodecVideoConverter.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/sound/VQRenderStartSound.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoStreamDef.h"

namespace {
std::atomic<bool> g_interrupted{false};

void OnInterrupt(int) { g_interrupted = true; }

int ShowProgress(void*, int percent) {
    std::fprintf(stderr, "\rimporting: %3d%%", percent);
    std::fflush(stderr);
    return g_interrupted ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: vqimport video IN OUT.swf [--quality N]\n"
                 "       vqimport audio IN OUT.swf [--adpcm] [--quality N]\n"
                 "  --quality N  video: 0 (smallest) to 4 (best), default 2;\n"
                 "               audio: the rate, 0 5512, 1 11025, 2 22050 (default), 3 44100 Hz;\n"
                 "               4 asks for 8000 Hz, which SWF lacks, and gets 5512 Hz\n"
                 "  --adpcm      store the sound as SWF ADPCM, not MP3\n");
    return 2;
}

int Failed(const std::string& error) {
    std::fprintf(stderr, "\nvqimport: %s\n", error.c_str());
    return 1;
}

// A dictionary whose root timeline the caller fills.
VQRenderDictionary* NewDictionary() {
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    return dictionary;
}

bool Save(VQRenderDictionary* dictionary, const std::string& out, int width, int height) {
    VQRenderSWFFilter writer;
    return writer.SaveFile(VQPathFromNative(out), dictionary, 0xFFFFFFFF, VQRect(0, 0, width * 20, height * 20), false,
                           false);
}

int ImportVideo(const std::string& in, const std::string& out, int quality) {
    VQRenderDictionary* dictionary = NewDictionary();
    VQRenderCodecVideoConverter converter;
    converter.SetSource(VQPathFromNative(in), VQRenderCodecVideoConverter::videoH263, quality,
                        VQRenderCodecVideoConverter::soundMP3, 2);
    // The wrapper sprite becomes the root timeline (id -1); the video is character 1.
    converter.SetTarget(dictionary, -1, 1, -1);
    converter.SetProgressCallback(ShowProgress, nullptr);
    bool ok = converter.Convert();
    int result = 0;
    if (!ok) {
        result = Failed(converter.GetError());
    } else {
        VQRenderVideoStreamDef* video = converter.GetVideo();
        if (!Save(dictionary, out, video->GetWidth(), video->GetHeight())) {
            result = Failed("cannot write " + out);
        } else {
            std::fprintf(stderr, "\n");
            std::printf("%s: %d frames at %.3g fps, %d x %d, Sorenson H.263", out.c_str(), converter.GetFrameCount(),
                        converter.GetFrameRate(), video->GetWidth(), video->GetHeight());
            if (converter.GetSprite()->GetSoundStreamBlock(0))
                std::printf(", sound %s at %d Hz",
                            converter.GetSoundCodec() == VQRenderCodecVideoConverter::soundMP3 ? "MP3" : "ADPCM",
                            kImportSoundRates[converter.GetSoundRateIndex()]);
            if (converter.GetMissingFrames()) std::printf(", missing frames: %d", converter.GetMissingFrames());
            if (converter.IsSoundIncomplete()) std::printf(", the sound could not be decoded");
            std::printf("\n");
        }
    }
    dictionary->Release();
    return result;
}

int ImportAudio(const std::string& in, const std::string& out, int quality, bool adpcm) {
    VQRenderDictionary* dictionary = NewDictionary();
    auto* root = new VQRenderSpriteDef(-1, 1, dictionary);
    root->SetRefCounted();
    root->SetFrameRate(12 * 256);
    dictionary->SetDefinition(-1, root);
    VQRenderCodecAudioConverter converter;
    converter.SetSource(VQPathFromNative(in), adpcm, quality);
    converter.SetTarget(dictionary, 1, nullptr);
    converter.SetProgressCallback(ShowProgress, nullptr);
    int result = 0;
    if (!converter.Convert()) {
        result = Failed(converter.GetError());
    } else {
        auto* start = new VQRenderStartSound(converter.GetCharacterId(), 0);
        start->SetRefCounted();
        root->SetCurrentFrame(0);
        root->AddControlTag(start);
        if (!Save(dictionary, out, 100, 100)) {
            result = Failed("cannot write " + out);
        } else {
            VQRenderSoundDef* sound = converter.GetSound();
            std::fprintf(stderr, "\n");
            std::printf("%s: %u samples at %d Hz, %s, %s\n", out.c_str(), sound->GetSampleCount(),
                        converter.GetFormat().Rate(), converter.GetFormat().channels == 2 ? "stereo" : "mono",
                        sound->IsMP3() ? "MP3" : "ADPCM");
        }
    }
    dictionary->Release();
    return result;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    std::string kind = argv[1], in = argv[2], out = argv[3];
    int quality = -1;
    bool adpcm = false;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quality") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long value = std::strtol(argv[++i], &end, 10);
            if (*end || value < 0 || value > 4) return Usage();
            quality = int(value);
        } else if (std::strcmp(argv[i], "--adpcm") == 0 && kind == "audio") {
            adpcm = true;
        } else {
            return Usage();
        }
    }
    std::signal(SIGINT, OnInterrupt);
    if (kind == "video") return ImportVideo(in, out, quality < 0 ? 2 : quality);
    if (kind == "audio") return ImportAudio(in, out, quality, adpcm);
    return Usage();
}
