// Encodes a clip's pictures with the H.263 encoder as the video import does (quality 2 by
// default), decodes every picture again with FFmpeg's Sorenson decoder and compares,
// picture by picture, the encoder's own reconstruction (its next reference) with what the
// decoder shows. Any difference is drift: the encoder predicts from pictures the decoder
// does not have, and it grows until the next key frame. Also gives the luma PSNR of the
// decoded pictures against the source, the bit rate and the mean quantiser.
//
//   h263_drift CLIP [QUALITY [PICTURES [each]]]
//
// Prints one line for each group of pictures between key frames (with "each", one for
// every picture: its bytes and quantiser), then the totals.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "foundation/io/VQMemoryFile.h"
#include "foundation/text/VQPath.h"
#include "media/h263/VQRenderCodecH263Encoder.h"
#include "media/import/VQMediaSourceReader.h"
#include "media/import/VQRenderCodecVideoConverter.h"

namespace {
// Pools the error of many planes. Add may be called for planes of different sizes and strides, and
// PSNR then weighs every sample alike, so the total is not the mean of the pictures' own PSNRs.
struct Difference {
    double squares = 0;
    int64_t samples = 0;
    int worst = 0;
    int64_t differing = 0;
    void Add(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int width, int height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Widened to int so that the difference keeps its sign: samples 10 and 12 give -2,
                // which adds 4 to squares, raises worst to at least 2 and counts one differing
                // sample.
                const int d = int(a[y * strideA + x]) - int(b[y * strideB + x]);
                squares += double(d * d);
                worst = std::max(worst, std::abs(d));
                differing += d != 0;
            }
        samples += int64_t(width) * height;
    }
    double PSNR() const {
        // Equal planes would divide by zero below, so 99 dB stands for no difference at all. A
        // Difference that was never added to reports it too.
        if (squares == 0) return 99.0;
        // With 100 samples each off by 1, squares and samples are both 100 and the result is 10 *
        // log10(65025), about 48.1 dB.
        return 10.0 * std::log10(255.0 * 255.0 * double(samples) / squares);
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "usage: h263_drift CLIP [QUALITY [PICTURES [each]]]\n");
        return 2;
    }
    // The clamp keeps the index within the five steps 0 to 4 used below. Text that is not a number
    // becomes 0 in atoi and so picks quality 0, not the default.
    const int quality = argc >= 3 ? std::clamp(std::atoi(argv[2]), 0, 4) : 2;
    const int limit = argc >= 4 ? std::atoi(argv[3]) : 1 << 30;
    // The fourth argument's text is not compared: its presence alone turns the line for every
    // picture on.
    const bool each = argc == 5;
    VQMediaSourceReader reader;
    if (!reader.Open(VQPathFromNative(argv[1])) || !reader.HasVideo()) {
        std::fprintf(stderr, "the clip cannot be read: %s\n", reader.GetError().c_str());
        return 1;
    }
    const int width = reader.GetWidth(), height = reader.GetHeight();
    const double rate = reader.GetFrameRate();
    // The encoder takes a whole rate, so 29.97 becomes 30. The bit rates printed below use the
    // unrounded rate.
    VQRenderCodecH263Encoder encoder(int(std::lround(rate)));
    const VQRenderCodecVideoConverter::QualityStep& step = VQRenderCodecVideoConverter::kQualitySteps[quality];
    encoder.SetQuantizer(step.quantizer);
    encoder.SetKeyFrameInterval(step.keyFrameInterval);
    encoder.SetBitRate(step.bitRate);
    encoder.SetSourceSize(width, height);
    if (!encoder.Initialize(VQString())) return 1;
    // Known after Initialize, and then used twice: the reader is told to deliver its planes at the
    // coded size, and the same width is the luma stride of the reader's and the encoder's planes.
    // Chroma strides are half of it.
    const int coded = encoder.GetCodedWidth();
    reader.SetPlanarOutput(coded, encoder.GetCodedHeight());
    reader.SelectStreams(true, false);
    if (!reader.OpenDecoders()) return 1;

    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLV1);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    // With frame threading FFmpeg holds pictures back by some packets. The loop below expects a
    // picture straight after each packet, so the decoder runs on one thread.
    decoder->thread_count = 1;
    if (avcodec_open2(decoder, codec, nullptr) < 0) return 1;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();

    VQMemoryFile output(0x10000);
    // drift and group take all three planes; quality2 and groupQuality take luma against the
    // source. The group pair is cleared at every group end, while the others run to the totals.
    Difference drift, drifted, quality2, group, groupQuality;
    int pictures = 0, groupStart = 0;
    int64_t bytes = 0, groupBytes = 0;
    double quantizers = 0;
    // Prints the group from groupStart to the last finished picture and starts the next one. An
    // empty group is skipped, which covers the call before picture 0. For the bit rate, 81,000
    // bytes over 18 pictures at 25 a second give 900 kbit/s.
    auto endGroup = [&]() {
        if (pictures == groupStart) return;
        std::printf("pictures %4d-%4d  drift PSNR %5.1f dB (worst %3d, %6.3f %% of samples)  source PSNR %5.2f dB  "
                    "%7.0f kbit/s\n",
                    groupStart, pictures - 1, group.PSNR(), group.worst,
                    100.0 * double(group.differing) / double(group.samples), groupQuality.PSNR(),
                    double(groupBytes) * 8.0 * rate / double(pictures - groupStart) / 1000.0);
        group = Difference();
        groupQuality = Difference();
        groupBytes = 0;
        groupStart = pictures;
    };
    for (;;) {
        const VQMediaSourceReader::Event event = reader.ReadNext();
        // The limit is tested after the read, so one event past it is fetched and dropped without
        // being encoded.
        if (event == VQMediaSourceReader::eventEnd || pictures >= limit) break;
        if (event == VQMediaSourceReader::eventError) {
            std::fprintf(stderr, "%s\n", reader.GetError().c_str());
            return 1;
        }
        if (event != VQMediaSourceReader::eventPicture) continue;
        // Must come before this picture is added to the group sums. With an interval of 18 it
        // closes a group ahead of pictures 18, 36 and so on.
        if (pictures % step.keyFrameInterval == 0) endGroup();
        // The same memory file serves every picture. Emptying and rewinding it makes GetLength
        // below the size of this picture alone.
        output.SetLength(0);
        output.Seek(0, 0);
        if (!encoder.EncodePlanes(reader.GetPlane(0), reader.GetPlane(1), reader.GetPlane(2), &output)) return 1;
        bytes += int64_t(output.GetLength());
        groupBytes += int64_t(output.GetLength());
        quantizers += encoder.GetMeanQuantizer();
        if (each)
            std::printf("picture %4d: %6zu bytes, quantiser %2d, mean %5.2f\n", pictures, size_t(output.GetLength()),
                        encoder.GetPictureQuantizer(), encoder.GetMeanQuantizer());
        av_new_packet(packet, int(output.GetLength()));
        std::copy(output.GetData(), output.GetData() + output.GetLength(), packet->data);
        // One packet must yield one picture here; otherwise the reconstruction would be compared
        // with a different picture's output.
        if (avcodec_send_packet(decoder, packet) < 0 || avcodec_receive_frame(decoder, frame) < 0) {
            std::fprintf(stderr, "picture %d does not decode\n", pictures);
            return 1;
        }
        av_packet_unref(packet);
        for (int plane = 0; plane < 3; ++plane) {
            // The picture's size bounds the comparison, not the coded size, so samples outside the
            // picture do not count. At 640 x 480 the planes add 307,200 + 2 * 76,800 = 460,800
            // samples, two thirds of them luma.
            const int w = plane ? width / 2 : width, h = plane ? height / 2 : height, stride = plane ? coded / 2 : coded;
            drift.Add(encoder.GetReconstructedPlane(plane), stride, frame->data[plane], frame->linesize[plane], w, h);
            group.Add(encoder.GetReconstructedPlane(plane), stride, frame->data[plane], frame->linesize[plane], w, h);
        }
        quality2.Add(reader.GetPlane(0), coded, frame->data[0], frame->linesize[0], width, height);
        groupQuality.Add(reader.GetPlane(0), coded, frame->data[0], frame->linesize[0], width, height);
        av_frame_unref(frame);
        ++pictures;
    }
    // The last group has no key frame after it to close it, and may be shorter than the interval.
    endGroup();
    std::printf("%d pictures: drift PSNR %.1f dB (worst %d, %.3f %% of samples), luma PSNR against the source "
                "%.2f dB, %.0f kbit/s, mean quantiser %.2f\n",
                pictures, drift.PSNR(), drift.worst, 100.0 * double(drift.differing) / double(drift.samples),
                quality2.PSNR(), double(bytes) * 8.0 * rate / std::max(pictures, 1) / 1000.0,
                quantizers / std::max(pictures, 1));
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    return 0;
}
