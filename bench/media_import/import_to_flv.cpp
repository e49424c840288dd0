// Converts a video file with the video converter and writes its pictures, as they are,
// into an FLV file (video only), so that the ffmpeg command can decode them and measure
// them against the source:
//
//   import_to_flv CLIP OUT.flv [QUALITY]     QUALITY 0..4, 2 when not given
//   ffmpeg -i OUT.flv -i CLIP -lavfi "[0:v]setpts=N/(25*TB)[a];[1:v]setpts=N/(25*TB)[b];[a][b]psnr" -f null -
//
// (for a clip of 25 pictures a second: both streams are given the same times, picture by
// picture, whatever their own time bases).
//
// It prints the frames, the bytes of the pictures and the seconds the conversion took.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/text/VQPath.h"
#include "media/import/VQRenderCodecVideoConverter.h"
#include "swf/video/VQRenderVideoFrame.h"
#include "swf/video/VQRenderVideoStreamDef.h"

namespace {
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: import_to_flv CLIP OUT.flv [QUALITY]\n");
        return 2;
    }
    const int quality = argc == 4 ? std::atoi(argv[3]) : 2;
    const auto start = std::chrono::steady_clock::now();
    VQRenderCodecVideoConverter converter;
    converter.SetSource(VQPathFromNative(argv[1]), VQRenderCodecVideoConverter::videoH263, quality,
                        VQRenderCodecVideoConverter::soundMP3, 2);
    converter.SetTarget(nullptr, -1, 1, 2);
    if (!converter.Convert()) {
        std::fprintf(stderr, "the conversion failed: %s\n", converter.GetError().c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The FLV header (video only), then one video tag a picture: Sorenson H.263 (codec 2),
    // a key frame when the picture type (two bits after the 65 of the header) says intra.
    std::vector<uint8_t> out = {'F', 'L', 'V', 1, 1};
    Put(out, 9, 4);
    Put(out, 0, 4);
    const VQRenderVideoStreamDef* video = converter.GetVideo();
    const double rate = converter.GetFrameRate() > 0 ? converter.GetFrameRate() : 25;
    int pictures = 0;
    uint64_t pictureBytes = 0;
    for (int i = 0; i < video->GetFrameCount(); ++i) {
        const VQRenderVideoFrame* frame = video->GetFrame(i);
        if (!frame || frame->GetEncodedSize() < 9) continue;
        const uint8_t* data = frame->GetData();
        const uint32_t size = uint32_t(frame->GetEncodedSize());
        const bool key = ((data[8] >> 5) & 3) == 0;
        const uint32_t time = uint32_t(i * 1000.0 / rate + 0.5);
        out.push_back(9);
        Put(out, size + 1, 3);
        Put(out, time & 0xFFFFFF, 3);
        out.push_back(uint8_t(time >> 24));
        Put(out, 0, 3);
        out.push_back(uint8_t((key ? 1 : 2) << 4 | 2));
        out.insert(out.end(), data, data + size);
        Put(out, size + 12, 4);
        ++pictures;
        pictureBytes += size;
    }
    FILE* file = std::fopen(argv[2], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "%s cannot be written\n", argv[2]);
        return 1;
    }
    std::printf("%d pictures, %llu bytes, in %.2f s\n", pictures, static_cast<unsigned long long>(pictureBytes),
                seconds);
    return 0;
}
