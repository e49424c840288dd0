/*
 * Decodes a media file's best video and sound streams through FFmpeg into BGR pictures or YUV
 * planes and 16-bit PCM. Open picks the streams and checks them against the import limits;
 * CountPackets may then run through the whole file once and reopens it; ReadNext gives one picture
 * or one run of samples per call. Stream selection and output settings belong before the first
 * ReadNext, which opens the decoders. m_cutShort is shared by all passes: once it is set, a read
 * error ends the file instead of failing. Errors are left as text by Fail.
 */
#include "media/import/VQMediaSourceReader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/import/VQMediaContainerCheck.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {
// The JPEG forms of the YUV formats are their plain forms in full range.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange) {
    // fullRange is only ever raised here, never cleared, so a range the caller has already read
    // from the frame survives a format that says nothing about it.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return format;
    }
}

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Where a packet ends, in seconds from its stream's start; negative when unknown.
double PacketEnd(const AVStream* stream, const AVPacket* packet) {
    // The presentation time is preferred; the decoding time stands in for containers that store
    // nothing else.
    int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (at == AV_NOPTS_VALUE) return -1;
    // Streams need not start at 0. With a time base of 1/90000, a start of 3000, a pts of 93000
    // and a duration of 3000, the packet ends at (90000 + 3000) / 90000, about 1.03 seconds.
    if (stream->start_time != AV_NOPTS_VALUE) at -= stream->start_time;
    return double(at + packet->duration) * av_q2d(stream->time_base);
}

// The length the stream's header declares, in seconds; negative when the length is
// only guessed from the bit rate or not known. The whole file's length stands for the
// stream's only where asked (a sound beside a video may well end before it).
double DeclaredSeconds(const AVFormatContext* container, const AVStream* stream, bool fileLength) {
    if (container->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return -1;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return double(stream->duration) * av_q2d(stream->time_base);
    if (fileLength && container->duration != AV_NOPTS_VALUE && container->duration > 0)
        return double(container->duration) / AV_TIME_BASE;
    return -1;
}

// A read that stops this far short of the declared length is a truncated file.
bool FallsShort(double read, double declared, double slack) {
    // The tolerance is the larger of the slack and 5 percent. With a slack of 0.25, a declared 100
    // seconds may lack 5 and a declared 2 seconds may lack 0.25. An unknown length (negative)
    // never counts as short.
    return declared > 0 && read < declared - std::max(slack, declared * 0.05);
}
}  // namespace

VQMediaSourceReader::VQMediaSourceReader() {
    // Every failure is reported through GetError; the libraries' own messages would
    // only repeat it on the terminal.
    av_log_set_level(AV_LOG_QUIET);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    // A second frame, because ConvertPlanes may hand out a picture's own planes, which have to
    // outlive m_frame's reuse for the next one.
    m_decoded = av_frame_alloc();
}

VQMediaSourceReader::~VQMediaSourceReader() {
    Close();
    av_frame_free(&m_frame);
    av_frame_free(&m_decoded);
    av_packet_free(&m_packet);
}

// Returns false so that a caller can record the error and leave in one statement.
bool VQMediaSourceReader::Fail(const std::string& error) {
    m_error = error;
    return false;
}

// Puts the state of one decoding pass back to its start. The stream indices, the output settings
// and m_cutShort are left alone, because CountPackets reopens the file through here and they must
// still hold afterwards.
void VQMediaSourceReader::CloseDecoders() {
    m_soundDropped = false;
    av_frame_unref(m_decoded);
    avcodec_free_context(&m_videoDecoder);
    avcodec_free_context(&m_soundDecoder);
    sws_freeContext(m_scaler);
    // sws_freeContext takes the pointer by value and cannot null it, unlike the avcodec and swr
    // calls here. A stale pointer would later be handed to sws_getCachedContext.
    m_scaler = nullptr;
    sws_freeContext(m_planarScaler);
    m_planarScaler = nullptr;
    swr_free(&m_resampler);
    av_channel_layout_uninit(&m_resamplerLayout);
    m_videoPending = m_soundPending = m_endOfFile = m_soundFlushed = false;
    m_soundPacketsRead = 0;
    m_soundBytes = 0;
}

void VQMediaSourceReader::Close() {
    CloseDecoders();
    VQRenderCodecWMVStream::CloseContainer(m_container);
    // The container was opened on m_stream, so the stream is closed after it.
    m_stream.Close();
}

// Opens m_path from its first byte, whatever was open before, so it also serves as the rewind. The
// length checks work on the raw stream and have to come before the container takes it over.
bool VQMediaSourceReader::OpenContainer() {
    Close();
    int opened = m_stream.Open(m_path);
    // The stream reports failure as a negated errno, which is turned positive again for AVERROR.
    if (opened != 0) return Fail("the file cannot be opened: " + ErrorText(AVERROR(-opened)));
    // The header's own length first: a container reader takes a file cut short quietly.
    std::vector<uint8_t> header(VQMediaContainerCheck::kHeaderBytes);
    // A small file fills only part of the buffer; the check is given the count actually read, not
    // the buffer's size.
    int64_t got = m_stream.Read(header.data(), uint32_t(header.size()));
    int64_t length = m_stream.GetSize();
    if (got < 0 || length < 0 || m_stream.Seek(0, VQRenderCodecWMVStream::seekSet) != 0)
        return Fail("the file cannot be read");
    auto readAt = [this](uint64_t offset, uint8_t* bytes, size_t count) -> size_t {
        // A failed seek or read counts as no bytes. The box walk takes that as "not such a file"
        // at the first box and as a cut at any later one.
        if (m_stream.Seek(int64_t(offset), VQRenderCodecWMVStream::seekSet) != int64_t(offset)) return 0;
        const int64_t read = m_stream.Read(bytes, uint32_t(count));
        return read > 0 ? size_t(read) : 0;
    };
    if (VQMediaContainerCheck::IsTruncated(header.data(), size_t(got), uint64_t(length)) ||
        VQMediaContainerCheck::IsQuickTimeTruncated(readAt, uint64_t(length))) {
        // When cut files are kept, the flag makes CountPackets and ReadNext treat a later read
        // error as the end of the file.
        if (!m_keepCutShort) return Fail("the file is shorter than its header says: it is truncated");
        m_cutShort = true;
    }
    // The box walk leaves the stream wherever its last header lay, and the container has to be
    // read from the start.
    if (m_stream.Seek(0, VQRenderCodecWMVStream::seekSet) != 0) return Fail("the file cannot be read");
    std::string error;
    m_container = m_stream.OpenContainer(error);
    if (!m_container) return Fail(error);
    // Reads ahead to fill in what the header leaves out, such as frame rates. The packets it takes
    // are buffered and still come out of av_read_frame.
    int found = avformat_find_stream_info(m_container, nullptr);
    if (found < 0) return Fail("the file cannot be read: " + ErrorText(found));
    return true;
}

bool VQMediaSourceReader::Open(const VQString& path) {
    m_error.clear();
    // Cleared here and not in OpenContainer, so that a cut found by CountPackets is still known
    // after it reopens the file.
    m_cutShort = false;
    m_path = path;
    m_videoStream = m_soundStream = -1;
    m_width = m_height = m_sourceWidth = m_sourceHeight = m_sourceChannels = 0;
    m_frameRate = 0;
    if (!OpenContainer()) return false;

    m_videoStream = av_find_best_stream(m_container, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_soundStream = av_find_best_stream(m_container, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A missing stream comes back as a negative error code. It is levelled to -1, which matches no
    // packet's stream index.
    if (m_videoStream < 0) m_videoStream = -1;
    if (m_soundStream < 0) m_soundStream = -1;
    // A still image attached to a sound file (cover art) is no video.
    if (m_videoStream >= 0 && (m_container->streams[m_videoStream]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        m_videoStream = -1;
    if (m_videoStream < 0 && m_soundStream < 0) return Fail("the file holds neither video nor sound");

    if (m_videoStream >= 0) {
        const AVStream* video = m_container->streams[m_videoStream];
        m_sourceWidth = video->codecpar->width;
        m_sourceHeight = video->codecpar->height;
        if (m_sourceWidth <= 0 || m_sourceHeight <= 0) return Fail("the video has no picture size");
        if (m_sourceWidth > kMaxSourceWidth || m_sourceHeight > kMaxSourceHeight)
            return Fail("the video's pictures (" + std::to_string(m_sourceWidth) + " x " +
                        std::to_string(m_sourceHeight) + ") are too large to import");
        // The source size is kept apart from the fitted one: pictures are decoded at the first and
        // converted to the second.
        FitPictureSize(m_sourceWidth, m_sourceHeight, m_width, m_height);
        // The average rate is preferred; when the container leaves it unset, the rate guessed from
        // the timestamps is used.
        AVRational rate = video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0 ? video->avg_frame_rate
                                                                                         : video->r_frame_rate;
        // A rate still unknown becomes 0, which the range test below turns down.
        m_frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        // SWF frame rates are 8.8 fixed point.
        if (!(m_frameRate >= 1.0 / 256 && m_frameRate < 256))
            return Fail("the video's frame rate cannot be played in a SWF movie");
    }
    if (m_soundStream >= 0) {
        const AVCodecParameters* sound = m_container->streams[m_soundStream]->codecpar;
        // A sound with no known channel count is taken as mono.
        m_sourceChannels = std::max(sound->ch_layout.nb_channels, 1);
        if (sound->sample_rate < kMinSampleRate || sound->sample_rate > kMaxSampleRate)
            return Fail("the sound's sample rate (" + std::to_string(sound->sample_rate) + " Hz) cannot be imported");
    }
    return true;
}

// Only ever shrinks: a picture within both limits keeps its size, and a larger one keeps its
// proportions up to rounding.
void VQMediaSourceReader::FitPictureSize(int width, int height, int& fitWidth, int& fitHeight) {
    fitWidth = width;
    fitHeight = height;
    if (width <= kMaxWidth && height <= kMaxHeight) return;
    // The side that overshoots most decides the scale; the other follows, rounded.
    if (int64_t(width) * kMaxHeight >= int64_t(height) * kMaxWidth) {
        fitWidth = kMaxWidth;
        fitHeight = int((int64_t(height) * kMaxWidth + width / 2) / width);
    } else {
        fitHeight = kMaxHeight;
        fitWidth = int((int64_t(width) * kMaxHeight + height / 2) / height);
    }
    // A very flat picture can round to nothing: at a width limit of 1000, 8000 x 3 gives a height
    // of 7000 / 8000 = 0, which is raised to 1.
    fitWidth = std::clamp(fitWidth, 1, kMaxWidth);
    fitHeight = std::clamp(fitHeight, 1, kMaxHeight);
}

// Turns a timestamp of the video stream into seconds from that stream's start, with -1 for a time
// that is unknown or unusable.
double VQMediaSourceReader::PictureTime(int64_t timestamp) const {
    if (!m_container || m_videoStream < 0 || timestamp == AV_NOPTS_VALUE) return -1;
    const AVStream* video = m_container->streams[m_videoStream];
    if (video->start_time != AV_NOPTS_VALUE) timestamp -= video->start_time;
    const double seconds = double(timestamp) * av_q2d(video->time_base);
    // Before the stream's start (a picture only decoded for those after it) or absurd.
    return seconds >= 0 && seconds < 1e7 ? seconds : -1;
}

int64_t VQMediaSourceReader::GetDeclaredFrames() const {
    if (!m_container || m_videoStream < 0) return 0;
    const AVStream* video = m_container->streams[m_videoStream];
    int64_t declared = video->nb_frames;
    // A file cut short whose header gives no frame count still gives its length.
    if (declared <= 0 && m_cutShort) {
        const double seconds = DeclaredSeconds(m_container, video, true);
        // A declared 4 seconds at 25 frames a second stand for 100 frames. With no declared length
        // either, the count stays unknown and is returned as 0.
        if (seconds > 0 && m_frameRate > 0) declared = int64_t(std::llround(seconds * m_frameRate));
    }
    return std::clamp<int64_t>(declared, 0, kMaxFrames);
}

// Reads every packet without decoding it, to learn the counts, the last picture's time and whether
// the file stops early. As it ends by reopening the file, it belongs before the first ReadNext; a
// decoding pass already begun would start over.
bool VQMediaSourceReader::CountPackets(int64_t& videoPackets, int64_t& soundPackets) {
    videoPackets = soundPackets = 0;
    if (!m_container) return Fail("the file is not open");
    double videoEnd = 0, soundEnd = 0;
    m_lastPictureTime = -1;
    bool timed = true;
    for (;;) {
        int read = av_read_frame(m_container, m_packet);
        // In a file known to be cut short, a read error marks the place of the cut, so the packets
        // counted up to there stand.
        if (read == AVERROR_EOF || (read < 0 && m_cutShort)) break;
        if (read < 0) return Fail("the file cannot be read: " + ErrorText(read));
        const AVStream* stream = m_container->streams[m_packet->stream_index];
        if (m_packet->stream_index == m_videoStream) {
            ++videoPackets;
            videoEnd = std::max(videoEnd, PacketEnd(stream, m_packet));
            const int64_t stamp = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
            if (stamp == AV_NOPTS_VALUE) timed = false;
            // Packets come in decoding order, so where pictures are reordered the last packet need
            // not carry the latest time; hence the maximum.
            m_lastPictureTime = std::max(m_lastPictureTime, PictureTime(stamp));
        } else if (m_packet->stream_index == m_soundStream) {
            ++soundPackets;
            soundEnd = std::max(soundEnd, PacketEnd(stream, m_packet));
        }
        // Each packet read holds a reference of its own, which must be dropped before m_packet is
        // used again.
        av_packet_unref(m_packet);
        // Tested inside the loop, so an overlong video is refused without reading the rest of it.
        if (videoPackets > kMaxFrames)
            return Fail("the video has more than " + std::to_string(kMaxFrames) + " frames");
    }
    // One picture without a timestamp makes the latest time unreliable, so none is given at all.
    if (!timed) m_lastPictureTime = -1;
    if (m_videoStream >= 0) {
        const AVStream* video = m_container->streams[m_videoStream];
        // A header's frame count may be slightly off, so 5 percent may be missing, but at least 2
        // frames: of 1000 declared, fewer than 950 is a cut; of 10, fewer than 8. Without a count,
        // the end time is compared with the declared length.
        bool truncated = video->nb_frames > 0
                             ? videoPackets < video->nb_frames - std::max<int64_t>(2, video->nb_frames / 20)
                             : FallsShort(videoEnd, DeclaredSeconds(m_container, video, true), 0.25);
        if (truncated && !m_keepCutShort)
            return Fail("the file ends before the end of its video: it is truncated or damaged");
        m_cutShort = m_cutShort || truncated;
    }
    if (m_soundStream >= 0 &&
        FallsShort(soundEnd, DeclaredSeconds(m_container, m_container->streams[m_soundStream], m_videoStream < 0),
                   0.25)) {
        if (!m_keepCutShort) return Fail("the file ends before the end of its sound: it is truncated or damaged");
        m_cutShort = true;
    }
    // The container stands at its end now; reopening brings ReadNext back to the first packet.
    return OpenContainer();
}

// Takes effect when decoders are opened. Deselecting a stream does not close a decoder that is
// already open.
void VQMediaSourceReader::SelectStreams(bool video, bool sound) {
    m_decodeVideo = video;
    m_decodeSound = sound;
}

// Has to be called before the first sound is decoded: the resampler is built with these values,
// and Resample sizes its buffer by m_outputChannels, so the two must agree. Output is mono or
// stereo, whatever count is asked for.
void VQMediaSourceReader::SetSoundOutput(int rate, int channels) {
    m_outputRate = rate;
    m_outputChannels = std::clamp(channels, 1, 2);
}

bool VQMediaSourceReader::OpenDecoder(int stream, AVCodecContext*& decoder) {
    const AVCodecParameters* parameters = m_container->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return Fail(std::string("the file's ") + (stream == m_videoStream ? "video" : "sound") +
                            " format cannot be decoded (" + avcodec_get_name(parameters->codec_id) + ")");
    decoder = avcodec_alloc_context3(codec);
    if (decoder) {
        // Damaged data is an error, not something to paper over.
        decoder->err_recognition |= AV_EF_EXPLODE;
    }
    // The stream's parameters go into the context before it is opened, because decoders set
    // themselves up from them.
    if (!decoder || avcodec_parameters_to_context(decoder, parameters) < 0 || avcodec_open2(decoder, codec, nullptr) < 0)
        return Fail(std::string("the ") + (stream == m_videoStream ? "video" : "sound") + " decoder cannot be opened");
    return true;
}

// Converts m_frame into the planes, the BGR picture or both. In planar mode the picture is made
// only when m_pictureWanted asks for it.
bool VQMediaSourceReader::ConvertPicture() {
    // Each frame carries its own size, which can differ from the header's that Open checked, so
    // the limits are applied again.
    if (m_frame->width <= 0 || m_frame->height <= 0 || m_frame->width > kMaxSourceWidth ||
        m_frame->height > kMaxSourceHeight)
        return Fail("a video frame has a size that cannot be imported");
    // Pictures are scaled to the size the encoder takes, and a picture whose size changes
    // midway to the stream's size.
    bool fullRange = m_frame->color_range == AVCOL_RANGE_JPEG;
    AVPixelFormat format = PlainFormat(AVPixelFormat(m_frame->format), fullRange);
    if (m_planar && !ConvertPlanes(format, fullRange)) return false;
    if (m_planar && !m_pictureWanted) return true;
    if (!m_picture.IsValid() || m_picture.GetWidth() != m_width || m_picture.GetHeight() != m_height) {
        if (!m_picture.Create(m_width, m_height, 24)) return Fail("out of memory");
    }
    // Gives the same context back while size and format stay the same, and otherwise frees it and
    // makes another, so the result must always replace the old pointer.
    m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, format, m_width, m_height,
                                    AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler) return Fail("a video frame's pixel format cannot be converted");
    const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    // Set for every frame, since the context may be new. The destination is full range, as RGB is,
    // and 1 << 16 is 1.0 in 16.16 fixed point: contrast and saturation are unchanged.
    sws_setColorspaceDetails(m_scaler, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    // The image's rows lie bottom-up: the top row is written first, walking backwards.
    uint8_t* out[1] = {m_picture.GetRow(0)};
    // With a stride of 960 bytes, the second row goes 960 bytes before the first.
    int outStride[1] = {-m_picture.GetStride()};
    if (sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, out, outStride) != m_height)
        return Fail("a video frame cannot be converted");
    return true;
}

// The planes may be larger than the picture. The sizes are checked only when a picture is
// converted, in ConvertPlanes.
void VQMediaSourceReader::SetPlanarOutput(int planeWidth, int planeHeight) {
    m_planar = true;
    m_planeWidth = planeWidth;
    m_planeHeight = planeHeight;
}

// Leaves the result in m_planePointers, which point into m_decoded or m_planes and hold good only
// until the next picture is converted.
bool VQMediaSourceReader::ConvertPlanes(int format, bool fullRange) {
    // In 4:2:0 each colour plane has half the width and half the height, so both plane sizes must
    // be even, and the picture has to fit inside them.
    if (m_planeWidth < m_width || m_planeHeight < m_height || m_planeWidth % 2 || m_planeHeight % 2)
        return Fail("a video frame cannot be converted");
    av_frame_unref(m_decoded);
    // A decoded picture that is already what the encoder takes (studio-range YUV 4:2:0
    // of the plane size, rows at the plane strides) is handed on where it lies, without
    // a copy: the decoder's picture is kept until the next.
    if (format == AV_PIX_FMT_YUV420P && !fullRange && m_frame->width == m_planeWidth &&
        m_frame->height == m_planeHeight && m_width == m_planeWidth && m_height == m_planeHeight &&
        m_frame->linesize[0] == m_planeWidth && m_frame->linesize[1] == m_planeWidth / 2 &&
        m_frame->linesize[2] == m_planeWidth / 2 && av_frame_ref(m_decoded, m_frame) == 0) {
        // The frame reference is the last part of the test, so it is taken only on a full match,
        // and if it fails the conversion below does the work. It keeps the planes alive after
        // Drain lets go of m_frame.
        for (int plane = 0; plane < 3; ++plane) m_planePointers[plane] = m_decoded->data[plane];
        return true;
    }
    const size_t lumaSize = size_t(m_planeWidth) * size_t(m_planeHeight);
    // Filled only when the size changes: the scaler writes the picture's area alone, so the black
    // around it lasts from frame to frame. For 640 x 480 planes, luma takes 307200 bytes and each
    // colour plane 76800.
    if (m_planes[0].size() != lumaSize) {
        // Black beyond the picture: studio-range luma 16, no colour.
        m_planes[0].assign(lumaSize, 16);
        m_planes[1].assign(lumaSize / 4, 128);
        m_planes[2].assign(lumaSize / 4, 128);
    }
    m_planarScaler = sws_getCachedContext(m_planarScaler, m_frame->width, m_frame->height, AVPixelFormat(format),
                                          m_width, m_height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                          nullptr);
    if (!m_planarScaler) return Fail("a video frame's pixel format cannot be converted");
    const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    // Here the destination range is 0, studio range, unlike the full-range picture in
    // ConvertPicture.
    sws_setColorspaceDetails(m_planarScaler, coefficients, fullRange ? 1 : 0, coefficients, 0, 0, 1 << 16, 1 << 16);
    for (int plane = 0; plane < 3; ++plane) m_planePointers[plane] = m_planes[plane].data();
    uint8_t* out[3] = {m_planes[0].data(), m_planes[1].data(), m_planes[2].data()};
    // The strides are those of the planes, not of the picture, which therefore lies at the top
    // left.
    int outStride[3] = {m_planeWidth, m_planeWidth / 2, m_planeWidth / 2};
    if (sws_scale(m_planarScaler, m_frame->data, m_frame->linesize, 0, m_frame->height, out, outStride) != m_height)
        return Fail("a video frame cannot be converted");
    return true;
}

// Works from the decoded frame's own rate, format and channels, which may differ from what the
// header gave.
bool VQMediaSourceReader::StartResampler(const AVFrame* frame) {
    if (frame->sample_rate < kMinSampleRate || frame->sample_rate > kMaxSampleRate)
        return Fail("the sound's sample rate (" + std::to_string(frame->sample_rate) + " Hz) cannot be imported");
    AVChannelLayout in;
    // A layout of unspecified order knows its channel count but not which speakers they are, so
    // the usual layout for that count is used, such as stereo for 2.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&in, std::max(frame->ch_layout.nb_channels, 1));
    else
        av_channel_layout_copy(&in, &frame->ch_layout);
    AVChannelLayout out;
    av_channel_layout_default(&out, m_outputChannels);
    int made = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, m_outputRate, &in,
                                   AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (made < 0 || swr_init(m_resampler) < 0) return Fail("the sound cannot be converted to PCM");
    m_resamplerRate = frame->sample_rate;
    m_resamplerFormat = frame->format;
    av_channel_layout_uninit(&m_resamplerLayout);
    // Keeps the frame's own layout, not the default that may have replaced it. ConvertSound
    // compares the next frame with this, and an unspecified order would otherwise look like a
    // change every time.
    av_channel_layout_copy(&m_resamplerLayout, &frame->ch_layout);
    return true;
}

// Appends to m_sound. A null frame feeds nothing in and draws out what the resampler still holds.
bool VQMediaSourceReader::Resample(const AVFrame* frame) {
    int inSamples = frame ? frame->nb_samples : 0;
    // An upper bound in samples per channel, counting those held back from earlier calls. The
    // buffer is grown to it and then trimmed to what was really made.
    int64_t room = swr_get_out_samples(m_resampler, inSamples);
    if (room < 0) return Fail("the sound cannot be converted to PCM");
    size_t start = m_sound.size();
    m_sound.resize(start + size_t(room) * size_t(m_outputChannels));
    // Taken after the resize, which may move the buffer.
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m_sound.data() + start)};
    int made = swr_convert(m_resampler, out, int(room),
                           frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
    if (made < 0) return Fail("the sound cannot be converted to PCM");
    m_sound.resize(start + size_t(made) * size_t(m_outputChannels));
    // Two bytes a sample: 940 stereo samples add 3760. The sum runs over the whole pass, so the
    // limit holds for the sound as a whole and not for one frame.
    m_soundBytes += uint64_t(made) * uint64_t(m_outputChannels) * 2;
    if (m_soundBytes > kMaxSoundBytes) return Fail("the sound is too long to import");
    return true;
}

bool VQMediaSourceReader::ConvertSound(const AVFrame* frame) {
    // Each call starts with an empty buffer, so the caller has to take the samples before it reads
    // on.
    m_sound.clear();
    // A sound whose rate, sample format or channels change midway gets a new resampler,
    // after the old one has given what it holds.
    if (frame && m_resampler &&
        (frame->sample_rate != m_resamplerRate || frame->format != m_resamplerFormat ||
         av_channel_layout_compare(&frame->ch_layout, &m_resamplerLayout) != 0)) {
        // The old resampler's tail goes into m_sound first and the new frame's samples follow it,
        // which keeps them in playing order.
        if (!Resample(nullptr)) return false;
        swr_free(&m_resampler);
    }
    if (frame && !m_resampler && !StartResampler(frame)) return false;
    // With neither a frame nor a resampler, as when no sound was decoded, this succeeds and leaves
    // m_sound empty.
    return !m_resampler || Resample(frame);
}

// Takes at most one frame from a decoder. pending stays set after a frame, because one packet can
// yield several, and is cleared once the decoder has no more. eventEnd here speaks of this
// decoder, not of the file.
VQMediaSourceReader::Event VQMediaSourceReader::Drain(AVCodecContext* decoder, bool& pending, bool video) {
    int received = avcodec_receive_frame(decoder, m_frame);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
        pending = false;
        return eventEnd;  // nothing more from this decoder for now
    }
    if (received < 0) {
        Fail(std::string("the file's ") + (video ? "video" : "sound") + " data is damaged: " + ErrorText(received));
        return eventError;
    }
    // Read before the frame is let go below, which clears its timestamp.
    if (video) m_pictureTime = PictureTime(m_frame->best_effort_timestamp);
    bool converted = video ? ConvertPicture() : ConvertSound(m_frame);
    av_frame_unref(m_frame);
    if (!converted) return eventError;
    return video ? eventPicture : eventSound;
}

// Opens decoders only for streams that are both selected and present, and leaves those already
// open as they are.
bool VQMediaSourceReader::OpenDecoders() {
    if (!m_container) return Fail("the file is not open");
    m_soundDropped = false;
    bool video = m_decodeVideo && m_videoStream >= 0, sound = m_decodeSound && m_soundStream >= 0;
    if (video && !m_videoDecoder && !OpenDecoder(m_videoStream, m_videoDecoder)) return false;
    if (sound && !m_soundDecoder && !OpenDecoder(m_soundStream, m_soundDecoder)) {
        if (!video) return false;
        m_soundDropped = true;
        m_error.clear();
    }
    return true;
}

// A null packet tells a decoder that no more will follow, so it releases the frames it held back
// for reordering. m_endOfFile keeps ReadNext from reading any further packets.
void VQMediaSourceReader::FlushAtEnd() {
    m_endOfFile = true;
    // Flush the decoders: they give what they still hold.
    if (m_videoDecoder) m_videoPending = avcodec_send_packet(m_videoDecoder, nullptr) == 0;
    if (m_soundDecoder) m_soundPending = avcodec_send_packet(m_soundDecoder, nullptr) == 0;
}

// Each round first empties the decoders, then, at the end of the file, the resampler, and only
// then reads another packet. The order matters: a decoder whose frames have not been taken can
// refuse the next packet.
VQMediaSourceReader::Event VQMediaSourceReader::ReadNext() {
    if (!m_videoDecoder && !m_soundDecoder && !OpenDecoders()) return eventError;
    for (;;) {
        if (m_videoPending) {
            Event event = Drain(m_videoDecoder, m_videoPending, true);
            if (event != eventEnd) return event;
        }
        if (m_soundPending) {
            Event event = Drain(m_soundDecoder, m_soundPending, false);
            if (event != eventEnd) return event;
        }
        if (m_endOfFile) {
            // The resampler may still hold the last samples.
            if (m_resampler && !m_soundFlushed) {
                // Set before converting, so the resampler is flushed once and later calls go
                // straight to eventEnd.
                m_soundFlushed = true;
                if (!ConvertSound(nullptr)) return eventError;
                if (!m_sound.empty()) return eventSound;
            }
            return eventEnd;
        }
        int read = av_read_frame(m_container, m_packet);
        if (read == AVERROR_EOF) {
            FlushAtEnd();
            // Back to the top, where the frames released by the flush are drained before the end
            // is reported.
            continue;
        }
        if (read < 0 && m_cutShort) {
            // The packet the file ends in: what came before it is all there is.
            FlushAtEnd();
            continue;
        }
        if (read < 0) {
            Fail("the file cannot be read: " + ErrorText(read));
            return eventError;
        }
        // Both stay null for a packet of a stream that is not being decoded; such a packet is
        // dropped and the loop reads on.
        AVCodecContext* decoder = nullptr;
        bool* pending = nullptr;
        if (m_packet->stream_index == m_videoStream && m_videoDecoder) {
            decoder = m_videoDecoder;
            pending = &m_videoPending;
        } else if (m_packet->stream_index == m_soundStream && m_soundDecoder) {
            decoder = m_soundDecoder;
            pending = &m_soundPending;
            ++m_soundPacketsRead;
        }
        int sent = decoder ? avcodec_send_packet(decoder, m_packet) : 0;
        // The packet still belongs to this reader after sending, and the decoder keeps its own
        // reference to what it needs, so it is released whether or not the sending worked.
        av_packet_unref(m_packet);
        if (sent < 0 && m_cutShort) {
            // In a file cut short the packet the cut went through is damaged: the reading
            // ends there, with what the decoders already hold.
            FlushAtEnd();
            continue;
        }
        if (sent < 0) {
            Fail(std::string("the file's ") + (decoder == m_videoDecoder ? "video" : "sound") +
                 " data is damaged: " + ErrorText(sent));
            return eventError;
        }
        // Makes the next round drain the decoder that was just fed. A packet that completes no
        // frame simply leads on to the next read.
        if (pending) *pending = true;
    }
}
