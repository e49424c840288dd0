/*
 * Lets FFmpeg read a media file through this class's own descriptor and explains why a file is
 * refused. Open sets m_fd, which Read, Seek and GetSize use and which FFmpeg reaches through
 * ReadPacket and SeekPacket. The methods report errors as negative errno values, and OpenContainer
 * turns failures into text. A container from OpenContainer keeps a pointer to the stream, so it
 * must be closed with CloseContainer before the stream is closed or destroyed.
 */
#include "platform/media/VQRenderCodecWMVStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "foundation/io/VQFileAccess.h"
#include "foundation/text/VQCharType.h"
#include "foundation/text/VQPath.h"
#include "foundation/text/VQString.h"

namespace {
constexpr int kIOBufferSize = 64 * 1024;

// FFmpeg does not accept 0 from a read callback as the end of the data, so it becomes AVERROR_EOF.
int ReadPacket(void* opaque, uint8_t* buffer, int size) {
    int64_t got = static_cast<VQRenderCodecWMVStream*>(opaque)->Read(buffer, uint32_t(size > 0 ? size : 0));
    if (got < 0) return AVERROR(int(-got));
    return got == 0 ? AVERROR_EOF : int(got);
}

int64_t SeekPacket(void* opaque, int64_t offset, int whence) {
    auto* stream = static_cast<VQRenderCodecWMVStream*>(opaque);
    // AVSEEK_SIZE asks for the size without moving. AVSEEK_FORCE is only a hint and is masked off;
    // what remains goes to Seek as the origin, so seekSet, seekCurrent and seekEnd must have the
    // values of SEEK_SET, SEEK_CUR and SEEK_END.
    if (whence & AVSEEK_SIZE) return stream->GetSize();
    int64_t position = stream->Seek(offset, whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(int(-position)) : position;
}

// The container may not reach any file or url beyond its own stream.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void FreeIOContext(AVIOContext*& io) {
    if (!io) return;
    // The buffer is taken from the context, because FFmpeg may have exchanged the one it was
    // given, and avio_context_free does not free it.
    av_freep(&io->buffer);
    avio_context_free(&io);
}

// Whether the bytes hold the text, ignoring case.
bool HoldsWord(const uint8_t* bytes, size_t size, const char* word) {
    const size_t length = std::strlen(word);
    // Written as a sum because size - length would wrap around when the bytes are fewer than the
    // word. The word itself must be in lower case, as only the bytes are lowered.
    for (size_t i = 0; i + length <= size; ++i) {
        size_t k = 0;
        while (k < length && VQToLowerAscii(bytes[i + k]) == char16_t(word[k])) ++k;
        if (k == length) return true;
    }
    return false;
}
}  // namespace

VQRenderCodecWMVStream::~VQRenderCodecWMVStream() { Close(); }

int VQRenderCodecWMVStream::Open(const VQString& path) {
    Close();
    std::string native = VQPathToNative(path);
    // A FIFO without a writer would hang the open.
    const int fd = VQOpenRegularFile(native, O_RDONLY);
    // Folders and other files that are not regular become -EINVAL; other failures keep their own
    // errno. Success is 0.
    if (fd < 0) return errno == EISDIR || errno == kVQNotRegularFileErrno ? -EINVAL : -errno;
    m_fd = fd;
    return 0;
}

void VQRenderCodecWMVStream::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

int64_t VQRenderCodecWMVStream::Read(void* buffer, uint32_t count) {
    if (m_fd < 0) return -EBADF;
    // Only an interrupted read is repeated. A short read is returned as it is, and 0 means the end
    // of the file.
    for (;;) {
        ssize_t got = ::read(m_fd, buffer, count);
        if (got >= 0) return got;
        if (errno != EINTR) return -errno;
    }
}

int64_t VQRenderCodecWMVStream::Seek(int64_t offset, int origin) {
    if (m_fd < 0) return -EBADF;
    // An unknown origin becomes -1 and is refused before lseek sees it.
    int whence = origin == seekSet ? SEEK_SET : origin == seekCurrent ? SEEK_CUR : origin == seekEnd ? SEEK_END : -1;
    if (whence < 0) return -EINVAL;
    off_t position = ::lseek(m_fd, off_t(offset), whence);
    return position < 0 ? -errno : int64_t(position);
}

int64_t VQRenderCodecWMVStream::GetSize() const {
    if (m_fd < 0) return -EBADF;
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) return -errno;
    return int64_t(info.st_size);
}

// These are FFmpeg's reader names, and "mov" to "mj2" all belong to one reader. The list serves
// both the whitelist in OpenContainer and the test in NameRefusedFormat; AcceptedFormatsText must
// be kept in step by hand.
const char* VQRenderCodecWMVStream::AcceptedFormats() { return "avi,asf,mp3,wav,mov,mp4,m4a,3gp,3g2,mj2"; }

const char* VQRenderCodecWMVStream::AcceptedFormatsText() {
    return "AVI, WAV, Windows Media (WMV, WMA, ASF), MP3 and QuickTime or MP4 files";
}

std::string VQRenderCodecWMVStream::NameRefusedFormat() {
    if (m_fd < 0) return {};
    // What the container readers would take the file for, had every one been allowed.
    constexpr size_t kProbeBytes = 64 * 1024;
    // FFmpeg's probing may read past the data's end, so zeroed padding follows it.
    std::vector<uint8_t> bytes(kProbeBytes + AVPROBE_PADDING_SIZE, 0);
    // pread leaves the file position where it was.
    ssize_t got = ::pread(m_fd, bytes.data(), kProbeBytes, 0);
    if (got <= 0) return {};
    AVProbeData probe{};
    probe.filename = "";
    probe.buf = bytes.data();
    probe.buf_size = int(got);
    // Only a confident guess names a format.
    int score = AVPROBE_SCORE_RETRY;
    // score goes in as the mark to beat: a guess that does not exceed AVPROBE_SCORE_RETRY gives
    // null.
    const AVInputFormat* format = av_probe_input_format2(&probe, 1, &score);
    // An accepted format yields an empty name: such a file failed for another reason, and
    // OpenContainer then reports the reader's error instead.
    if (!format || av_match_list(format->name, AcceptedFormats(), ',') > 0) return {};
    const std::string name = format->name;
    // Matroska's reader takes WebM too; a WebM file says so in its header.
    if (name.rfind("matroska", 0) == 0) return HoldsWord(bytes.data(), size_t(got), "webm") ? "WebM" : "Matroska";
    if (name == "ogg") return "Ogg";
    if (name == "flv") return "Flash Video (FLV)";
    return format->long_name && *format->long_name ? format->long_name : name;
}

AVFormatContext* VQRenderCodecWMVStream::OpenContainer(std::string& error) {
    if (m_fd < 0) {
        error = "the file is not open";
        return nullptr;
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIOBufferSize));
    // The 0 makes the context read-only, and "this" is the opaque pointer that both callbacks cast
    // back.
    AVIOContext* io = buffer ? avio_alloc_context(buffer, kIOBufferSize, 0, this, ReadPacket, nullptr, SeekPacket)
                             : nullptr;
    AVFormatContext* context = io ? avformat_alloc_context() : nullptr;
    if (!context || !io || !buffer) {
        // Once io exists the buffer belongs to it and is freed with it; before that the buffer is
        // freed alone. avformat_free_context accepts null.
        if (io) FreeIOContext(io);
        else av_free(buffer);
        avformat_free_context(context);
        error = "out of memory";
        return nullptr;
    }
    context->pb = io;
    // Tells FFmpeg that pb is the caller's, so closing the container does not free it.
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->io_open = RefuseNestedOpen;
    // A copy from FFmpeg's allocator is needed, since the context frees this string itself.
    context->format_whitelist = av_strdup(AcceptedFormats());
    context->protocol_whitelist = av_strdup("");
    // Damaged data is reported by the readers that can tell, not skipped.
    context->error_recognition = AV_EF_EXPLODE | AV_EF_CRCCHECK;
    int result = avformat_open_input(&context, nullptr, nullptr, nullptr);
    if (result < 0) {
        // The context is gone; the stream's own I/O context is ours to free.
        FreeIOContext(io);
        const std::string refused = NameRefusedFormat();
        if (!refused.empty())
            error = "the file's format, " + refused + ", cannot be imported; the import takes " +
                    AcceptedFormatsText();
        else if (result == AVERROR_INVALIDDATA)
            error = std::string("the file is not a video or sound file that can be imported; the import takes ") +
                    AcceptedFormatsText();
        else
            error = "the file cannot be read: " + ErrorText(result);
        return nullptr;
    }
    return context;
}

void VQRenderCodecWMVStream::CloseContainer(AVFormatContext*& context) {
    if (!context) return;
    // Fetched first, because avformat_close_input frees the context and sets the caller's pointer
    // to null; a second call then does nothing.
    AVIOContext* io = context->pb;
    avformat_close_input(&context);
    FreeIOContext(io);
}
