/*
 * Checks a file stream and the media container opened on top of it, using real files in a
 * temporary folder. Plain reads and seeks come first, then paths that must be refused with a
 * negative errno value. The last test feeds the stream to the libavformat reader, which has to
 * accept a small WAV built by hand and turn down playlists and plain text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "foundation/text/VQPath.h"
#include "platform/media/VQRenderCodecWMVStream.h"

namespace {
// A folder of its own under the temporary folder, removed with its files.
struct TempFolder {
    TempFolder() {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vq_platform_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string file = path + "/" + name;
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string path;
};

VQString Stored(const std::string& native) { return VQPathFromNative(native); }
}  // namespace

TEST(VQRenderCodecWMVStream, ReadsSeeksAndSizesARegularFile) {
    TempFolder folder;
    std::string bytes(100, '\0');
    for (int i = 0; i < 100; ++i) bytes[size_t(i)] = char(i);
    VQRenderCodecWMVStream stream;
    ASSERT_EQ(stream.Open(Stored(folder.Write("data.bin", bytes))), 0);
    EXPECT_EQ(stream.GetSize(), 100);
    // Seeking past the end is allowed: 100 + 5 gives 105.
    EXPECT_EQ(stream.Seek(5, VQRenderCodecWMVStream::seekEnd), 105);
    uint8_t buffer[16];
    EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0);  // past the end: nothing, no error
    EXPECT_EQ(stream.Seek(10, VQRenderCodecWMVStream::seekSet), 10);
    EXPECT_EQ(stream.Seek(-4, VQRenderCodecWMVStream::seekCurrent), 6);
    ASSERT_EQ(stream.Read(buffer, 3), 3);
    EXPECT_EQ(buffer[0], 6);
    EXPECT_EQ(buffer[2], 8);
    // An unknown origin is refused and leaves the position.
    EXPECT_EQ(stream.Seek(0, 3), -EINVAL);
    // The position was 6 and three bytes were read, so it is still 9 after the refused seek.
    EXPECT_EQ(stream.Seek(0, VQRenderCodecWMVStream::seekCurrent), 9);
}

TEST(VQRenderCodecWMVStream, RefusesWhatIsNotARegularFile) {
    TempFolder folder;
    std::string fifo = folder.path + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        int expected;
    } cases[] = {
        {fifo, -EINVAL},  // a pipe without a writer must not block the open
        {"/dev/null", -EINVAL},
        {folder.path, -EINVAL},
        {folder.path + "/missing", -ENOENT},
    };
    for (const Case& c : cases) {
        VQRenderCodecWMVStream stream;
        EXPECT_EQ(stream.Open(Stored(c.path)), c.expected) << c.path;
        EXPECT_FALSE(stream.IsOpen()) << c.path;
        // Even a read of zero bytes must report an error when the open failed, rather than look
        // like the end of a file.
        EXPECT_LT(stream.Read(nullptr, 0), 0) << c.path;
    }
}

TEST(VQRenderCodecWMVStream, ContainerOpensOnlyImportFormats) {
    TempFolder folder;
    // A minimal WAV: 16-bit mono PCM, 8 samples.
    std::string wav = "RIFF";
    // WAV numbers are little-endian, so the lowest byte is appended first.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
    };
    auto u16 = [](std::string& s, uint16_t v) { s += char(v), s += char(v >> 8); };
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36, plus 16 bytes of samples.
    u32(wav, 36 + 16);
    wav += "WAVEfmt ";
    u32(wav, 16);
    // PCM, one channel, 11025 samples a second; at 2 bytes a sample that is 22050 bytes a second.
    u16(wav, 1), u16(wav, 1), u32(wav, 11025), u32(wav, 22050), u16(wav, 2), u16(wav, 16);
    wav += "data";
    u32(wav, 16);
    wav += std::string(16, '\0');

    VQRenderCodecWMVStream stream;
    ASSERT_EQ(stream.Open(Stored(folder.Write("tone.wav", wav))), 0);
    std::string error;
    AVFormatContext* context = stream.OpenContainer(error);
    ASSERT_NE(context, nullptr) << error;
    EXPECT_STREQ(context->iformat->name, "wav");
    // The pointer is passed by reference and comes back null.
    VQRenderCodecWMVStream::CloseContainer(context);
    EXPECT_EQ(context, nullptr);

    // A playlist would make the reader open the files it names: it is not probed at all.
    const std::string refused[] = {
        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n/etc/passwd\n#EXT-X-ENDLIST\n",
        "ffconcat version 1.0\nfile '/etc/passwd'\n",
        "plain text that is no media at all",
    };
    for (const std::string& bytes : refused) {
        // The same stream object is opened again for each text, and the file is overwritten under
        // the same name.
        ASSERT_EQ(stream.Open(Stored(folder.Write("list.m3u8", bytes))), 0);
        // Cleared so that a message left by an earlier round cannot satisfy the check below.
        error.clear();
        EXPECT_EQ(stream.OpenContainer(error), nullptr) << bytes;
        EXPECT_FALSE(error.empty());
    }
}
