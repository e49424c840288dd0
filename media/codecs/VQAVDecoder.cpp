/*
 * Feeds packets to a libavcodec decoder and hands back its frames. Open creates the context,
 * packet and frame that the other calls share; after each Send the caller repeats Receive until it
 * gives null. The returned frame belongs to this object and is reused.
 */
#include "media/codecs/VQAVDecoder.h"

#include <cstring>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

VQAVDecoder::~VQAVDecoder() { Close(); }

bool VQAVDecoder::Open(int codecId, const Settings& settings) {
    Close();
    // Broken content is expected here; the wrappers report it by their results.
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_decoder(AVCodecID(codecId));
    if (!codec) return false;
    m_context = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_context || !m_packet || !m_frame) {
        Close();
        return false;
    }
    // Stream parameters have to be in the context before avcodec_open2, which reads them while
    // setting up the decoder.
    if (settings.channels > 0) av_channel_layout_default(&m_context->ch_layout, settings.channels);
    if (settings.sampleRate > 0) m_context->sample_rate = settings.sampleRate;
    if (settings.width > 0 && settings.height > 0) {
        m_context->width = settings.width;
        m_context->height = settings.height;
    }
    // Decoding runs on the caller's thread, one frame at a time.
    m_context->thread_count = 1;
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        Close();
        return false;
    }
    return true;
}

// FFmpeg's free functions accept null and reset the pointer, so this also suits a half-finished
// Open and repeated calls.
void VQAVDecoder::Close() {
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_context);
}

void VQAVDecoder::Flush() {
    if (m_context) avcodec_flush_buffers(m_context);
}

bool VQAVDecoder::Send(const uint8_t* data, size_t size) {
    // An empty packet would signal the end of the stream to libavcodec; the upper limit keeps the
    // padded size within an int.
    if (!m_context || !data || size == 0 || size > size_t(std::numeric_limits<int>::max() - AV_INPUT_BUFFER_PADDING_SIZE))
        return false;
    m_padded.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(m_padded.data(), data, size);
    std::memset(m_padded.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    av_packet_unref(m_packet);
    // The packet only borrows m_padded and holds no buffer reference, so unreferencing it never
    // frees the vector's memory.
    m_packet->data = m_padded.data();
    m_packet->size = int(size);
    int result = avcodec_send_packet(m_context, m_packet);
    if (result == AVERROR(EAGAIN)) {
        // A frame was left unread: drop it and try again.
        while (avcodec_receive_frame(m_context, m_frame) == 0) av_frame_unref(m_frame);
        result = avcodec_send_packet(m_context, m_packet);
    }
    return result == 0;
}

AVFrame* VQAVDecoder::Receive() {
    if (!m_context) return nullptr;
    av_frame_unref(m_frame);
    return avcodec_receive_frame(m_context, m_frame) == 0 ? m_frame : nullptr;
}
