#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQFile.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/io/VQStoredPath.h"
#include "foundation/object/VQNamedObject.h"
#include "foundation/tests/fifo_wait_guard.h"
#include "foundation/text/VQPath.h"

namespace {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/vqfileXXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    VQString File(const char* name) const { return VQString::FromUtf8(path_ + "/" + name); }
    std::string Native(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace

TEST(VQFile, OpenModes) {
    TempDir dir;
    WriteAll(dir.Native("a"), "old");
    {
        VQFile f(dir.File("a"), VQFile::modeWrite);  // keeps the contents, starts at the end
        f.Write("+new", 4);
    }
    EXPECT_EQ(ReadAll(dir.Native("a")), "old+new");
    {
        VQFile f(dir.File("missing"), VQFile::modeWrite);  // creates a missing file
        f.Write("x", 1);
    }
    EXPECT_EQ(ReadAll(dir.Native("missing")), "x");
    {
        VQFile f(dir.File("a"), VQFile::modeCreate | VQFile::modeWrite);  // truncates
        f.Write("t", 1);
    }
    EXPECT_EQ(ReadAll(dir.Native("a")), "t");
    {
        VQFile f(dir.File("a"), VQFile::modeCreate | VQFile::modeNoTruncate | VQFile::modeWrite);
        f.Write("k", 1);
    }
    EXPECT_EQ(ReadAll(dir.Native("a")), "tk");
}

TEST(VQFile, WritesInKeepModeCanPatchEarlierBytes) {
    // Archives seek back to patch lengths: an opened-to-append file must not force
    // every write to its end.
    TempDir dir;
    WriteAll(dir.Native("p"), "0123");
    VQFile f(dir.File("p"), VQFile::modeWrite);
    f.Write("45", 2);
    f.Seek(1, VQFile::begin);
    f.Write("X", 1);
    f.Close();
    EXPECT_EQ(ReadAll(dir.Native("p")), "0X2345");
}

TEST(VQFile, FailuresCarryCauses) {
    TempDir dir;
    VQFile f;
    VQFileException error;
    EXPECT_FALSE(f.Open(dir.File("none"), VQFile::modeRead, &error));
    EXPECT_EQ(error.m_osError, 2);
    EXPECT_EQ(error.m_cause, VQFileException::fileNotFound);
    try {
        VQFile g(dir.File("none"), VQFile::modeRead);
        FAIL() << "opened a missing file";
    } catch (const VQFileException& e) {
        EXPECT_EQ(e.m_cause, VQFileException::fileNotFound);
        EXPECT_EQ(e.m_osError, 2);
    }
    EXPECT_FALSE(f.Open(dir.File("no/such/dir/x"), VQFile::modeCreate | VQFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, VQFileException::badPath);
    // A folder is not a file.
    EXPECT_FALSE(f.Open(VQString::FromUtf8("/tmp"), VQFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, VQFileException::accessDenied);
    // Reading from a closed file is an error, not a crash.
    char byte;
    EXPECT_THROW(f.Read(&byte, 1), VQFileException);
}

TEST(VQFile, CauseTable) {
    const std::pair<int, int> cases[] = {{0, 0},  {2, 2},  {3, 3},   {4, 4},    {5, 5},  {6, 2},  {11, 6},
                                         {16, 7}, {62, 8}, {24, 9},  {20, 10},  {32, 11}, {33, 12},
                                         {39, 13}, {112, 13}, {38, 23}, {9999, 1}, {-1, 1}};
    for (auto [os, cause] : cases) EXPECT_EQ(VQFileException::OsErrorToCause(os), cause) << os;
}

TEST(VQFile, ReadLineAcrossStepsAndEnds) {
    TempDir dir;
    std::string longLine(300, 'q');
    WriteAll(dir.Native("t"), longLine + "\nshort\r\n\nlast");
    VQFile f(dir.File("t"), VQFile::modeRead);
    VQString line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line.GetLength(), 300);
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, u"short");  // text mode drops the CR of CR LF
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, u"");
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, u"last");
    EXPECT_FALSE(f.ReadLine(line));
    EXPECT_EQ(line, u"");
}

TEST(VQFile, TextEncodings) {
    TempDir dir;
    // UTF-8 reads as UTF-8; a lone Windows-1252 byte reads as its character.
    WriteAll(dir.Native("enc"), "caf\xc3\xa9 \x80\n");
    VQFile f(dir.File("enc"), VQFile::modeRead);
    VQString line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, u"café €");
    f.Close();

    {
        VQFile w(dir.File("u16"), VQFile::modeCreate | VQFile::modeWrite | VQFile::typeBinaryUnicode);
        w.WriteFormat(u"%s=%d\n", u"é", 5);
    }
    EXPECT_EQ(ReadAll(dir.Native("u16")), std::string("\xe9\0=\0" "5\0\n\0", 8));
    VQFile r(dir.File("u16"), VQFile::modeRead | VQFile::typeBinaryUnicode);
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, u"é=5");
    {
        VQFile w(dir.File("u8"), VQFile::modeCreate | VQFile::modeWrite | VQFile::typeBinaryUtf8);
        w.WriteFormat(u"%s", u"é");
    }
    EXPECT_EQ(ReadAll(dir.Native("u8")), "\xc3\xa9");
    char16_t buffer[4];
    VQFile s(dir.File("t8"), VQFile::modeCreate | VQFile::modeWrite);
    s.WriteString(u"ab\ncd");
    s.Seek(0, VQFile::begin);
    s.Close();
    VQFile s2(dir.File("t8"), VQFile::modeRead);
    ASSERT_NE(s2.ReadString(buffer, 4), nullptr);
    EXPECT_EQ(std::u16string(buffer), u"ab\n");
    ASSERT_NE(s2.ReadString(buffer, 4), nullptr);
    EXPECT_EQ(std::u16string(buffer), u"cd");
    EXPECT_EQ(s2.ReadString(buffer, 4), nullptr);
}

TEST(VQFile, LengthAndPosition) {
    TempDir dir;
    VQFile f(dir.File("l"), VQFile::modeCreate | VQFile::modeReadWrite);
    f.Write("abcdef", 6);
    f.Seek(2, VQFile::begin);
    EXPECT_EQ(f.GetLength(), 6);
    EXPECT_EQ(f.GetPosition(), 2);
    char buffer[10];
    EXPECT_EQ(f.Read(buffer, 10), 4u);
    EXPECT_EQ(f.Read(buffer, 0), 0u);
    EXPECT_THROW(f.Seek(-10, VQFile::begin), VQFileException);
}

TEST(VQMemoryFile, GrowsInSteps) {
    VQMemoryFile f(4096);
    f.Write("a", 1);
    EXPECT_EQ(f.GetAllocatedSize(), 4096u);
    std::string more(5000, 'b');
    f.Write(more.data(), uint32_t(more.size()));
    EXPECT_EQ(f.GetAllocatedSize(), 8192u);
    EXPECT_EQ(f.GetLength(), 5001);
    f.Seek(0, VQFile::begin);
    char c;
    EXPECT_EQ(f.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'a');
    // Beyond the length is allowed; reading there gives nothing.
    EXPECT_EQ(f.Seek(10, VQFile::end), 5011);
    EXPECT_EQ(f.Read(&c, 1), 0u);
    EXPECT_EQ(f.Seek(0, 7), -1);
    EXPECT_THROW(f.Seek(-1, VQFile::begin), VQFileException);
}

TEST(VQMemoryFile, FixedBufferCannotGrow) {
    char buffer[4] = {1, 2, 3, 4};
    VQMemoryFile f(buffer, 4, false);
    EXPECT_EQ(f.GetLength(), 4);
    f.Seek(2, VQFile::begin);
    EXPECT_THROW(f.Write("xyz", 3), VQMemoryException);
    f.Seek(0, VQFile::begin);
    f.Write("z", 1);
    EXPECT_EQ(buffer[0], 'z');
}

TEST(VQMemoryFile, DirectBufferAccess) {
    VQMemoryFile f(16);
    EXPECT_EQ(f.GetBufferPtr(VQFile::bufferCheck, 0, nullptr, nullptr), 1u);
    void *start = nullptr, *end = nullptr;
    EXPECT_EQ(f.GetBufferPtr(VQFile::bufferWrite, 5, &start, &end), 5u);
    std::memcpy(start, "hello", 5);
    f.GetBufferPtr(VQFile::bufferCommit, 5, nullptr, nullptr);
    EXPECT_EQ(f.GetLength(), 5);
    f.Seek(1, VQFile::begin);
    EXPECT_EQ(f.GetBufferPtr(VQFile::bufferRead, 100, &start, &end), 4u);
    EXPECT_EQ(std::string(static_cast<char*>(start), 4), "ello");
    EXPECT_EQ(f.GetPosition(), 5);
}

TEST(VQException, SharedAndOwnedExceptions) {
    try {
        VQThrowMemoryException();
    } catch (const VQException& e) {
        char16_t buffer[8] = u"x";
        uint32_t help = 9;
        EXPECT_FALSE(e.GetErrorMessage(buffer, 8, &help));
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(help, 0u);
        EXPECT_TRUE(e.IsKindOf(VQ_RUNTIME_CLASS(VQMemoryException)));
    }
    try {
        VQThrowArchiveException(VQArchiveException::badSchema);
    } catch (const VQException& e) {
        uint32_t help = 0;
        EXPECT_TRUE(e.GetErrorMessage(nullptr, 0, &help));
        EXPECT_EQ(help, 8u);
        EXPECT_STREQ(e.what(), "archive error, cause 8");
    }
}

// ---- Line reading across 128-character boundaries (lines of every length near them) ----

TEST(VQFile, ReadLineAtEveryStepBoundary) {
    TempDir dir;
    const int lengths[] = {0, 1, 126, 127, 128, 129, 255, 256, 257, 384, 1000};
    std::string bytes;
    for (int n : lengths) bytes += std::string(size_t(n), 'x') + "\n";
    // CR LF in text mode is one newline, also where the CR ends the 128th character.
    bytes += std::string(127, 'c') + "\r\n" + std::string(128, 'd') + "\r\n";
    WriteAll(dir.Native("steps"), bytes);
    VQFile f(dir.File("steps"), VQFile::modeRead);
    VQString line;
    for (int n : lengths) {
        ASSERT_TRUE(f.ReadLine(line)) << n;
        EXPECT_EQ(line.GetLength(), n);
        EXPECT_EQ(line.Find(u'\n'), -1);
    }
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, VQString(u'c', 127));
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, VQString(u'd', 128));
    EXPECT_FALSE(f.ReadLine(line));
    EXPECT_TRUE(line.IsEmpty());
}

TEST(VQFile, ReadLineLastLineWithoutNewline) {
    TempDir dir;
    // A last line of 129 characters without a newline comes back whole, with true.
    WriteAll(dir.Native("l129"), std::string(129, 'a'));
    VQFile f(dir.File("l129"), VQFile::modeRead);
    VQString line;
    EXPECT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line.GetLength(), 129);
    EXPECT_FALSE(f.ReadLine(line));
    EXPECT_TRUE(line.IsEmpty());

    // Exactly one step of 128 characters and no newline: the next step finds the end
    // without delivering anything, yet the line was read, so the result is true (a
    // false here would make a reading loop drop the file's last line).
    WriteAll(dir.Native("l128"), std::string(128, 'b'));
    VQFile g(dir.File("l128"), VQFile::modeRead);
    EXPECT_TRUE(g.ReadLine(line));
    EXPECT_EQ(line, VQString(u'b', 128));
    EXPECT_FALSE(g.ReadLine(line));
    EXPECT_TRUE(line.IsEmpty());
}

TEST(VQFile, ReadLineAcrossTheStreamBuffer) {
    // Multi-byte characters that straddle the C runtime's 4096-byte buffer, a character
    // beyond U+FFFF (a surrogate pair) and a broken sequence at the buffer's edge.
    TempDir dir;
    std::string bytes = std::string(4095, 'a') + "\xc3\xa9" + "\n";  // é over the edge
    bytes += std::string(4096 + 4094 - bytes.size() % 4096, 'b');
    bytes += "\xf0\x9f\x98\x80\n";                                // U+1F600 over the edge
    bytes += std::string(100, 'c') + "\xc3" + "x\n";                // lone lead byte: Ã
    WriteAll(dir.Native("edge"), bytes);
    VQFile f(dir.File("edge"), VQFile::modeRead);
    VQString line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line.GetLength(), 4096);
    EXPECT_EQ(line[4095], u'\u00e9');
    ASSERT_TRUE(f.ReadLine(line));
    ASSERT_GE(line.GetLength(), 2);
    EXPECT_EQ(line.Right(2), u"\U0001F600");
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, VQString(u'c', 100) + u"\u00c3x");
    EXPECT_FALSE(f.ReadLine(line));
}

TEST(VQFile, ReadLineOfUtf16Files) {
    TempDir dir;
    std::u16string text = std::u16string(200, u'\u4e2d') + u"\n" + u"\U0001F600" + u"\r\n";
    WriteAll(dir.Native("u16"), std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
    VQFile f(dir.File("u16"), VQFile::modeRead | VQFile::typeBinaryUnicode);
    VQString line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, VQString(u'\u4e2d', 200));
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, u"\U0001F600\r");  // a binary stream keeps the CR
    EXPECT_FALSE(f.ReadLine(line));
}

// ---- Open modes ----

namespace {

struct ModeCase {
    uint32_t flags;
    bool createsMissing;  // opens a missing file (creating it)
    bool truncates;
    bool canRead;
    bool canWrite;
    bool startsAtEnd;
};

}  // namespace

TEST(VQFile, EveryOpenModeAndNeverAppend) {
    const ModeCase cases[] = {
        {VQFile::modeRead, false, false, true, false, false},                     // r
        {0, false, false, true, false, false},                                    // r
        {VQFile::modeReadWrite, false, false, true, true, false},                 // r+
        {VQFile::modeWrite, true, false, false, true, true},                      // a
        // A read bit with write reads too (without the mend, 0x3 and 0x6 opened write-only).
        {VQFile::modeRead | VQFile::modeWrite, true, false, true, true, true},       // a+
        {VQFile::modeWrite | VQFile::modeReadWrite, true, false, true, true, true},  // a+
        {VQFile::modeCreate | VQFile::modeRead | VQFile::modeWrite, true, true, true, true, false},  // w+
        {VQFile::modeCreate, true, true, true, true, false},                      // w+
        {VQFile::modeCreate | VQFile::modeReadWrite, true, true, true, true, false},  // w+
        {VQFile::modeCreate | VQFile::modeWrite, true, true, false, true, false},  // w
        {VQFile::modeCreate | VQFile::modeNoTruncate, true, false, true, true, true},  // a+
        {VQFile::modeCreate | VQFile::modeNoTruncate | VQFile::modeWrite, true, false, false, true, true},  // a
        {VQFile::modeCreate | VQFile::modeWrite | VQFile::typeBinaryUtf8, true, true, false, true, false},  // wb
    };
    TempDir dir;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        // A missing file.
        std::filesystem::remove(dir.Native("m"));
        VQFile missing;
        VQFileException error;
        EXPECT_EQ(missing.Open(dir.File("m"), c.flags, &error), c.createsMissing);
        if (!c.createsMissing) {
            EXPECT_EQ(error.m_cause, VQFileException::fileNotFound);
        }
        missing.Abort();

        // An existing file of six bytes.
        WriteAll(dir.Native("e"), "012345");
        VQFile f(dir.File("e"), c.flags);
        int flags = fcntl(f.GetDescriptor(), F_GETFL);
        ASSERT_GE(flags, 0);
        // Never append mode: the archive seeks back to patch lengths.
        EXPECT_EQ(flags & O_APPEND, 0);
        EXPECT_EQ(f.GetLength(), c.truncates ? 0 : 6);
        EXPECT_EQ(f.GetPosition(), c.startsAtEnd ? 6 : 0);
        char byte = 0;
        f.Seek(0, VQFile::begin);
        if (c.canRead) {
            EXPECT_EQ(f.Read(&byte, 1), c.truncates ? 0u : 1u);
        } else {
            EXPECT_THROW(f.Read(&byte, 1), VQFileException);
        }
        f.Seek(1, VQFile::begin);
        if (c.canWrite) {
            f.Write("W", 1);
            f.Close();
            std::string expected = c.truncates ? std::string("\0W", 2) : "0W2345";
            EXPECT_EQ(ReadAll(dir.Native("e")), expected);
        } else {
            try {
                f.Write("W", 1);
                f.Flush();
                ADD_FAILURE() << "wrote to a file opened for reading";
            } catch (const VQFileException& e) {
                EXPECT_TRUE(e.m_cause == VQFileException::genericException ||
                            e.m_cause == VQFileException::diskFull)
                    << e.m_cause;
            }
            f.Abort();
            EXPECT_EQ(ReadAll(dir.Native("e")), "012345");
        }
    }
}

// ---- Failures carry their cause codes; nothing crashes ----

TEST(VQFile, ReadAndWriteFailuresCarryCauses) {
    TempDir dir;
    WriteAll(dir.Native("r"), "data");
    {
        // Reading a stream opened for writing only: cause 1 with the OS error, and the
        // stream's error state is cleared so the file can go on.
        VQFile f(dir.File("r"), VQFile::modeWrite);
        f.Seek(0, VQFile::begin);
        char buffer[4];
        try {
            f.Read(buffer, 4);
            FAIL() << "read from a write-only file";
        } catch (const VQFileException& e) {
            EXPECT_EQ(e.m_cause, VQFileException::genericException);
            EXPECT_EQ(e.m_osError, 6);  // invalid handle
            EXPECT_EQ(e.m_fileName, dir.File("r"));
        }
        f.Write("D", 1);
    }
    EXPECT_EQ(ReadAll(dir.Native("r")), "Data");
    {
        // A full disk surfaces when the stream's buffer goes out: flush and close report
        // cause 13. A file size limit stands in for the full disk (devices such as
        // /dev/full are no files to open).
        WriteAll(dir.Native("full"), std::string(4096, 'f'));
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit limited = saved;
        limited.rlim_cur = 4096;
        void (*savedSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        VQFile full(dir.File("full"), VQFile::modeWrite);
        full.Write("x", 1);
        try {
            full.Flush();
            ADD_FAILURE() << "flushed to a full disk";
        } catch (const VQFileException& e) {
            EXPECT_EQ(e.m_cause, VQFileException::diskFull);
            EXPECT_EQ(e.m_osError, 112);
        }
        full.Abort();
        VQFile big(dir.File("full"), VQFile::modeWrite);
        std::string lots(1 << 16, 'z');
        try {
            big.Write(lots.data(), uint32_t(lots.size()));
            big.Close();
            ADD_FAILURE() << "wrote to a full disk";
        } catch (const VQFileException& e) {
            EXPECT_TRUE(e.m_cause == VQFileException::genericException || e.m_cause == VQFileException::diskFull);
        }
        big.Abort();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedSignal);
    }
    // Operations on a closed file throw instead of crashing.
    VQFile closed;
    VQString line;
    EXPECT_THROW(closed.Write("x", 1), VQFileException);
    EXPECT_THROW(closed.Seek(0, VQFile::begin), VQFileException);
    EXPECT_THROW(closed.GetPosition(), VQFileException);
    EXPECT_THROW(closed.GetLength(), VQFileException);
    EXPECT_THROW(closed.ReadLine(line), VQFileException);
    closed.Flush();
    closed.Close();
    closed.Abort();
}

TEST(VQFile, EmptyAndTruncatedFilesNeverCrash) {
    TempDir dir;
    WriteAll(dir.Native("empty"), "");
    {
        VQFile f(dir.File("empty"), VQFile::modeRead);
        char buffer[16];
        EXPECT_EQ(f.GetLength(), 0);
        EXPECT_EQ(f.Read(buffer, sizeof buffer), 0u);
        VQString line(u"old");
        EXPECT_FALSE(f.ReadLine(line));
        EXPECT_TRUE(line.IsEmpty());
        char16_t text[8];
        EXPECT_EQ(f.ReadString(text, 8), nullptr);
        // Reading an object from an empty file: the archive's end of data (cause 3).
        f.Seek(0, VQFile::begin);
        VQArchive ar(&f, VQArchive::load);
        try {
            delete ar.ReadObject();
            FAIL() << "read an object from an empty file";
        } catch (const VQArchiveException& e) {
            EXPECT_EQ(e.m_cause, VQArchiveException::endOfFile);
        }
    }
    // A stored named object cut short at every length.
    VQNamedObject named;
    named.SetName(u"a name");
    named.SetDisplayName(u"shown");
    named.SetValue(5);
    {
        VQFile out(dir.File("whole"), VQFile::modeCreate | VQFile::modeWrite | VQFile::typeBinaryUtf8);
        VQArchive ar(&out, VQArchive::store);
        ar.WriteObject(&named);
        ar.Close();
        out.Close();
    }
    std::string whole = ReadAll(dir.Native("whole"));
    ASSERT_GT(whole.size(), 20u);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        WriteAll(dir.Native("cut"), whole.substr(0, cut));
        VQFile f(dir.File("cut"), VQFile::modeRead | VQFile::typeBinaryUtf8);
        EXPECT_EQ(f.GetLength(), int64_t(cut));
        VQArchive ar(&f, VQArchive::load);
        try {
            delete ar.ReadObject();
            ADD_FAILURE() << "read a whole object from " << cut << " bytes";
        } catch (const VQArchiveException& e) {
            EXPECT_EQ(e.m_cause, VQArchiveException::endOfFile) << cut;
        }
    }
    WriteAll(dir.Native("cut"), whole);
    VQFile f(dir.File("cut"), VQFile::modeRead | VQFile::typeBinaryUtf8);
    VQArchive ar(&f, VQArchive::load);
    VQObject* object = ar.ReadObject();
    auto* loaded = VQDynamicCast<VQNamedObject>(object);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetName(), u"a name");
    delete object;
}

TEST(VQFile, MissingFilesAndFoldersGiveTheirCauses) {
    TempDir dir;
    VQFileException error;
    VQFile f;
    // Every mode that does not create: a missing file is cause 2, OS error 2.
    for (uint32_t flags : {0u, uint32_t(VQFile::modeRead), uint32_t(VQFile::modeReadWrite),
                           uint32_t(VQFile::modeRead | VQFile::typeBinaryUnicode)}) {
        error = VQFileException();
        EXPECT_FALSE(f.Open(dir.File("none"), flags, &error)) << flags;
        EXPECT_EQ(error.m_cause, VQFileException::fileNotFound);
        EXPECT_EQ(error.m_osError, 2);
        EXPECT_FALSE(f.IsOpen());
    }
    // A missing folder is a bad path (cause 3, OS error 3), whatever the mode.
    for (uint32_t flags : {uint32_t(VQFile::modeRead), uint32_t(VQFile::modeWrite),
                           uint32_t(VQFile::modeCreate | VQFile::modeWrite)}) {
        error = VQFileException();
        EXPECT_FALSE(f.Open(dir.File("gone/x.bin"), flags, &error)) << flags;
        EXPECT_EQ(error.m_cause, VQFileException::badPath);
        EXPECT_EQ(error.m_osError, 3);
    }
    // The throwing constructor carries the cause and OS error, and no file name.
    try {
        VQFile g(dir.File("gone/x.bin"), VQFile::modeRead);
        FAIL() << "opened a file in a missing folder";
    } catch (const VQFileException& e) {
        EXPECT_EQ(e.m_cause, VQFileException::badPath);
        EXPECT_EQ(e.m_osError, 3);
        EXPECT_TRUE(e.m_fileName.IsEmpty());
    }
    // Stored (Windows-form) paths open through the conversion at the file edge.
    WriteAll(dir.Native("stored.txt"), "ok\n");
    VQString stored = VQPathFromNative(dir.Native("stored.txt"));
    EXPECT_EQ(stored.Find(u'/'), -1);
    VQFile h(stored, VQFile::modeRead);
    VQString line;
    EXPECT_TRUE(h.ReadLine(line));
    EXPECT_EQ(line, u"ok");
}

// A FIFO or a device named like a file blocked the open, or gave bytes without end.
TEST(VQFile, OnlyRegularFilesOpenAndAFifoNeverBlocks) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.Native("pipe").c_str(), 0600), 0);
    for (uint32_t flags : {uint32_t(VQFile::modeRead), uint32_t(VQFile::modeWrite),
                           uint32_t(VQFile::modeCreate | VQFile::modeWrite), uint32_t(VQFile::modeReadWrite)}) {
        SCOPED_TRACE(flags);
        VQFileException error;
        bool opened = true;
        EXPECT_TRUE(ReturnsWithoutWaitingOn(dir.Native("pipe"), [&] {
            VQFile f;
            opened = f.Open(dir.File("pipe"), flags, &error);
        }));
        EXPECT_FALSE(opened);
        EXPECT_EQ(error.m_cause, VQFileException::invalidFile);
        EXPECT_EQ(error.m_fileName, dir.File("pipe"));
    }
    VQFileException error;
    VQFile device;
    EXPECT_FALSE(device.Open(VQString(u"/dev/zero"), VQFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, VQFileException::invalidFile);
    EXPECT_FALSE(device.Open(VQString(u"/tmp"), VQFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, VQFileException::accessDenied);
    // A regular file opened this way reads and writes as before: the descriptor blocks.
    WriteAll(dir.Native("plain"), "abc");
    VQFile plain(dir.File("plain"), VQFile::modeReadWrite);
    EXPECT_EQ(::fcntl(plain.GetDescriptor(), F_GETFL) & O_NONBLOCK, 0);
    char bytes[4] = {};
    EXPECT_EQ(plain.Read(bytes, 4), 3u);
    EXPECT_STREQ(bytes, "abc");
}

TEST(VQFile, ReadLineOfWindows1252Text) {
    // Bytes that do not form UTF-8 read as Windows-1252 characters, one each, and
    // reading goes on right after them.
    TempDir dir;
    WriteAll(dir.Native("ansi"),
             "caf\xe9 na\xefve \x93q\x94 \xe9\xa9x \xc0\xaf \xed\xa0\x80|\xf4\x90\x80\x80|\xe9\n"
             "\xe9");
    VQFile f(dir.File("ansi"), VQFile::modeRead);
    VQString line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, u"caf\u00e9 na\u00efve \u201cq\u201d \u00e9\u00a9x \u00c0\u00af \u00ed\u00a0\u20ac|"
                    u"\u00f4\u0090\u20ac\u20ac|\u00e9");
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, u"\u00e9");  // a high byte at the very end
    EXPECT_FALSE(f.ReadLine(line));
}

// Without the mend, the gaps held whatever the heap held (4,984 bytes of an old pattern).
TEST(VQMemoryFile, BytesSkippedByLengtheningReadAsZeros) {
    // Memory that held other bytes before the file took it.
    struct Recycled : VQMemoryFile {
        using VQMemoryFile::VQMemoryFile;
        uint8_t* Alloc(uint32_t size) override {
            auto* block = VQMemoryFile::Alloc(size);
            std::memset(block, 0xA5, size);
            return block;
        }
        uint8_t* Realloc(uint8_t* block, uint32_t size) override {
            uint32_t old = GetAllocatedSize();
            block = VQMemoryFile::Realloc(block, size);
            if (size > old) std::memset(block + old, 0xA5, size - old);
            return block;
        }
    };
    auto contents = [](VQMemoryFile& f) {
        std::string bytes(size_t(f.GetLength()), '?');
        f.Seek(0, VQFile::begin);
        EXPECT_EQ(f.Read(bytes.data(), uint32_t(bytes.size())), bytes.size());
        return bytes;
    };
    {
        Recycled f(4096);
        f.Write("ab", 2);
        f.Seek(5000, VQFile::begin);
        f.Write("z", 1);
        EXPECT_EQ(contents(f), "ab" + std::string(4998, '\0') + "z");
    }
    {
        // A shorter length and a longer one again: the cut bytes do not come back.
        Recycled f(64);
        f.Write("abcdef", 6);
        f.SetLength(2);
        f.SetLength(300);
        EXPECT_EQ(contents(f), "ab" + std::string(298, '\0'));
        f.SetLength(1);
        f.Seek(4, VQFile::begin);
        f.Write("x", 1);
        EXPECT_EQ(contents(f), std::string("a\0\0\0x", 5));
    }
    {
        // Direct writes past the end.
        Recycled f(64);
        f.Write("ab", 2);
        f.Seek(10, VQFile::begin);
        void *start = nullptr, *end = nullptr;
        ASSERT_EQ(f.GetBufferPtr(VQFile::bufferWrite, 1, &start, &end), 1u);
        *static_cast<char*>(start) = 'q';
        f.GetBufferPtr(VQFile::bufferCommit, 1, nullptr, nullptr);
        EXPECT_EQ(contents(f), std::string("ab\0\0\0\0\0\0\0\0q", 11));
    }
}

// Without the mend, "..\\" steps and absolute references led anywhere (the folder
// "Z:\\home\\me\\lib" with "..\\..\\..\\etc\\passwd" gave "/etc/passwd").
TEST(VQStoredPath, ReferencesResolveInsideTheirFolderOnly) {
    TempDir dir;
    std::filesystem::create_directories(dir.Native("lib/sub"));
    const std::string lib = dir.Native("lib");
    const VQString folder = VQPathFromNative(lib);
    struct Case {
        VQString reference;
        const char* resolved;  // below the folder; null: refused
    } cases[] = {
        {u"a.png", "a.png"},
        {u".\\a.png", "a.png"},
        {u"sub\\b.png", "sub/b.png"},
        {u"sub/b.png", "sub/b.png"},
        {u"sub\\..\\a.png", "a.png"},
        {u".\\.\\sub\\\\b.png", "sub/b.png"},
        {VQPathFromNative(lib + "/sub/b.png"), "sub/b.png"},
        {u"..\\a.png", nullptr},
        {u"sub\\..\\..\\a.png", nullptr},
        {u"../a.png", nullptr},
        {u"..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd", nullptr},
        {u"\\etc\\passwd", nullptr},
        {u"/etc/passwd", nullptr},
        {u"Z:\\etc\\passwd", nullptr},
        {u"C:\\lib\\a.png", nullptr},
        {VQPathFromNative(lib + "rary/a.png"), nullptr},  // a folder whose name begins alike
        {VQPathFromNative(lib), nullptr},
        {u".", nullptr},
        {u"sub\\..", nullptr},
        {u"", nullptr},
        {VQString(u"a.png\0/../../x", 15), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference.ToUtf8());
        std::string native = "untouched";
        bool resolved = VQResolveStoredPath(folder, c.reference, native);
        EXPECT_EQ(resolved, c.resolved != nullptr);
        EXPECT_EQ(native, c.resolved ? lib + "/" + c.resolved : "untouched");
    }
}

TEST(VQStoredPath, NamesMadeOnWindowsFindTheirFileInAnotherCase) {
    TempDir dir;
    std::filesystem::create_directories(dir.Native("lib/Media"));
    for (const char* name : {"lib/Media/Logo.PNG", "lib/dup.png", "lib/DUP.png", "lib/exact.png", "lib/EXACT.png"})
        WriteAll(dir.Native(name), "x");
    const std::string lib = dir.Native("lib");
    const VQString folder = VQPathFromNative(lib);
    struct Case {
        const char16_t* reference;
        const char* resolved;
    } cases[] = {
        {u"media\\logo.png", "Media/Logo.PNG"},  // every step in another case
        {u"Media\\LOGO.png", "Media/Logo.PNG"},
        {u"exact.png", "exact.png"},              // the exact name wins
        {u"Exact.png", "Exact.png"},              // two other spellings: none is taken
        {u"Dup.png", "Dup.png"},
        {u"media\\missing.png", "Media/missing.png"},
        {u"other\\logo.png", "other/logo.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VQString(c.reference).ToUtf8());
        std::string native;
        ASSERT_TRUE(VQResolveStoredPath(folder, VQString(c.reference), native));
        EXPECT_EQ(native, lib + "/" + c.resolved);
    }
}
