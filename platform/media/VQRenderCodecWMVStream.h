#pragma once
// VQRenderCodecWMVStream: a read-only stream over one regular file, through which the
// media import hands a source to the container reader (libavformat). Only regular
// files are taken: a pipe, a device or a directory is refused before anything is
// read, since a reader pulling from a FIFO or a terminal could block for ever.
//
// The container is opened on this stream alone: the reader may not open any other
// file or url (a playlist, an external reference of a QuickTime movie), and only the
// container formats that the import knows are probed.

#include <cstdint>
#include <string>

struct AVFormatContext;
class VQString;

class VQRenderCodecWMVStream {
public:
    enum SeekOrigin { seekSet = 0, seekCurrent = 1, seekEnd = 2 };

    VQRenderCodecWMVStream() = default;
    ~VQRenderCodecWMVStream();
    VQRenderCodecWMVStream(const VQRenderCodecWMVStream&) = delete;
    VQRenderCodecWMVStream& operator=(const VQRenderCodecWMVStream&) = delete;

    // 0, or a negative errno code: that of the failed open, -EINVAL for a path that is
    // not a regular file (nothing stays open then). An open stream is closed first.
    int Open(const VQString& path);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // The bytes read at the current position (0 at or past the end), or a negative
    // errno code.
    int64_t Read(void* buffer, uint32_t count);
    // Moves by a 64-bit offset from the origin and gives the new position; an unknown
    // origin gives -EINVAL and does not move.
    int64_t Seek(int64_t offset, int origin);
    // The file's length in bytes, or a negative errno code.
    int64_t GetSize() const;

    // Opens the container on this stream; the stream must outlive the context, which is
    // closed with CloseContainer. Null, with the reason in error, when it cannot be read.
    AVFormatContext* OpenContainer(std::string& error);
    static void CloseContainer(AVFormatContext*& context);

    // The container formats the import takes (libavformat demuxer names), and the same
    // in words for messages.
    static const char* AcceptedFormats();
    static const char* AcceptedFormatsText();
    // The name of a container format the file is in but the import does not take (WebM,
    // Matroska, Ogg, ...); empty when it is none of those or cannot be told.
    std::string NameRefusedFormat();

private:
    int m_fd = -1;
};
