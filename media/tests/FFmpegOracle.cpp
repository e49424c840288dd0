/*
 * Runs encoded sound and video through libavcodec and returns plain samples or planes that tests
 * can compare. The two sound functions take a complete stream and build and free their decoder
 * within the call. SorensonDecoder instead keeps one decoder open across calls, because predicted
 * frames build on the pictures before them, so frames must be passed in stream order. PlanePSNR
 * reduces the difference of two planes to one number.
 */
#include "media/tests/FFmpegOracle.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

// The whole stream goes in as a single packet. A missing decoder or a refused packet gives an
// empty result, not an error.
std::vector<int16_t> DecodeSwfADPCM(const std::vector<uint8_t>& data, int channels, int rate) {
    std::vector<int16_t> samples;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_SWF);
    if (!codec) return samples;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    av_channel_layout_default(&context->ch_layout, channels);
    context->sample_rate = rate;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // av_new_packet allocates the padding that FFmpeg's readers need past the data, which is why
    // the bytes are copied and not just pointed to.
    if (avcodec_open2(context, codec, nullptr) == 0 && av_new_packet(packet, int(data.size())) == 0) {
        std::memcpy(packet->data, data.data(), data.size());
        if (avcodec_send_packet(context, packet) == 0) {
            while (avcodec_receive_frame(context, frame) == 0) {
                const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
                // nb_samples counts samples per channel, so an interleaved frame holds that many
                // times channels.
                samples.insert(samples.end(), s, s + size_t(frame->nb_samples) * size_t(channels));
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return samples;
}

std::vector<int16_t> DecodeMP3(const std::vector<uint8_t>& data, int& channels, int& rate) {
    std::vector<int16_t> samples;
    // Both stay 0 when no frame decodes; otherwise they end up with the values of the last decoded
    // frame.
    channels = rate = 0;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MP3);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_MP3);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            channels = frame->ch_layout.nb_channels;
            rate = frame->sample_rate;
            // The decoder gives planar floats.
            for (int i = 0; i < frame->nb_samples; ++i)
                for (int c = 0; c < channels; ++c) {
                    float v = reinterpret_cast<const float*>(frame->extended_data[c])[i];
                    // Full scale 1.0 would become 32768, one more than int16_t holds, so it is
                    // limited to 32767 before the cast.
                    samples.push_back(int16_t(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v * 32768.0)))));
                }
        }
    };
    if (parser && avcodec_open2(context, codec, nullptr) == 0) {
        std::vector<uint8_t> padded(data);
        // FFmpeg may read a little beyond the end of its input, so zeros follow the data; left
        // still counts the real bytes only.
        padded.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        const uint8_t* at = padded.data();
        int left = int(data.size());
        while (left >= 0) {
            uint8_t* out = nullptr;
            int outSize = 0;
            // The parser cuts the byte stream into frames and may hold bytes back until it sees
            // more. Once the input is used up, a null pointer with size 0 makes it release what it
            // holds, and the loop ends when such a turn gives nothing.
            int used = av_parser_parse2(parser, context, &out, &outSize, left ? at : nullptr, left, AV_NOPTS_VALUE,
                                        AV_NOPTS_VALUE, 0);
            at += used;
            left -= used;
            if (outSize > 0) {
                // The packet only borrows these bytes, which belong to the parser or to padded.
                packet->data = out;
                packet->size = outSize;
                if (avcodec_send_packet(context, packet) == 0) drain();
            } else if (left == 0 && used == 0) {
                break;
            }
        }
        // A null packet marks the end of the stream, so the decoder hands out frames it has
        // delayed.
        avcodec_send_packet(context, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    av_parser_close(parser);
    avcodec_free_context(&context);
    return samples;
}

// Defined here so that the header needs no FFmpeg types.
struct SorensonDecoder::Context {
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
};

SorensonDecoder::SorensonDecoder() : m_context(new Context) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLV1);
    m_context->codec = avcodec_alloc_context3(codec);
    // Freeing also sets the pointer to null, which Decode tests, so a decoder that cannot open
    // makes every Decode return false.
    if (avcodec_open2(m_context->codec, codec, nullptr) != 0) avcodec_free_context(&m_context->codec);
    m_context->packet = av_packet_alloc();
    m_context->frame = av_frame_alloc();
}

SorensonDecoder::~SorensonDecoder() {
    av_frame_free(&m_context->frame);
    av_packet_free(&m_context->packet);
    avcodec_free_context(&m_context->codec);
    delete m_context;
}

// Sends one packet and takes at most one picture. On false, out keeps its former contents.
bool SorensonDecoder::Decode(const uint8_t* data, size_t size, DecodedPicture& out) {
    if (!m_context->codec || av_new_packet(m_context->packet, int(size)) != 0) return false;
    std::memcpy(m_context->packet->data, data, size);
    int sent = avcodec_send_packet(m_context->codec, m_context->packet);
    // Released before the result is tested, so that the early return does not leave the packet's
    // buffer behind.
    av_packet_unref(m_context->packet);
    if (sent != 0 || avcodec_receive_frame(m_context->codec, m_context->frame) != 0) return false;
    const AVFrame* f = m_context->frame;
    out.width = f->width;
    out.height = f->height;
    // Rows are copied one by one because linesize may exceed the visible width; the result is
    // packed without gaps.
    auto plane = [&](int index, int w, int h, std::vector<uint8_t>& to) {
        to.resize(size_t(w) * size_t(h));
        for (int row = 0; row < h; ++row)
            std::memcpy(&to[size_t(row) * size_t(w)], f->data[index] + ptrdiff_t(row) * f->linesize[index], size_t(w));
    };
    plane(0, f->width, f->height, out.y);
    // Chroma has half the size, rounded up: a width of 175 gives 88 samples a row.
    plane(1, (f->width + 1) / 2, (f->height + 1) / 2, out.cb);
    plane(2, (f->width + 1) / 2, (f->height + 1) / 2, out.cr);
    av_frame_unref(m_context->frame);
    return true;
}

// Planes that are empty or differ in size score 0. If every sample is off by 1, the mean square
// error is 1 and the result is about 48.13 dB.
double PlanePSNR(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0.0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    // Equal planes would divide by zero, so 99 stands for a perfect match.
    if (sum == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}
