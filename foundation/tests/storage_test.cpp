#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQArray.h"
#include "foundation/object/VQNamedObject.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStorageContents.h"
#include "foundation/storage/VQStorageStream.h"
#include "foundation/storage/VQStreamFile.h"
#include "foundation/tests/allocation_probe.h"
#include "foundation/tests/fifo_wait_guard.h"
#include "foundation/tests/small_file_system.h"
#include "foundation/tests/storage_test_util.h"

using namespace storage_test;

namespace {

constexpr size_t kBlock = 4096;
constexpr size_t kPayload = 4056;
constexpr size_t kDirectory = kBlock + 40;  // the directory's payload in a new file

// The bytes of a block header as the format gives them.
std::vector<uint8_t> BlockHeader(uint32_t length, uint32_t id, uint32_t previous, uint32_t self, uint32_t next) {
    std::vector<uint8_t> h(40);
    for (auto [at, v] : std::vector<std::pair<size_t, uint32_t>>{{0, 0x56515354},
                                                                 {4, 0x00010001},
                                                                 {8, 40},
                                                                 {12, length},
                                                                 {16, id},
                                                                 {20, 4096},
                                                                 {24, 4056},
                                                                 {28, previous},
                                                                 {32, self},
                                                                 {36, next}})
        Put32(h, at, v);
    return h;
}

std::vector<uint8_t> Entry(const char16_t* name, uint32_t firstBlock) {
    std::vector<uint8_t> e(148, 0);
    Put32(e, 0, 0x56514345);
    Put32(e, 4, 0x00010001);
    e[8] = 148;
    for (int i = 0; name[i]; ++i) e[10 + 2 * size_t(i)] = uint8_t(name[i]), e[11 + 2 * size_t(i)] = uint8_t(name[i] >> 8);
    Put32(e, 140, firstBlock);
    return e;
}

void Place(std::vector<uint8_t>& file, size_t at, const std::vector<uint8_t>& bytes) {
    ASSERT_LE(at + bytes.size(), file.size());
    std::copy(bytes.begin(), bytes.end(), file.begin() + long(at));
}

std::vector<uint8_t> FileHeaderBlock(uint32_t nextId) {
    std::vector<uint8_t> block(kBlock, 0);
    Put32(block, 0, 0x56515348);
    Put32(block, 4, 0x00010001);
    Put32(block, 8, 24);
    block[12] = 0x00, block[13] = 0x10;
    Put32(block, 16, nextId);
    Put32(block, 20, 1);
    return block;
}

// The block count and free list a storage reports, and the names of its streams.
std::vector<uint32_t> FreeList(VQStorage& storage) {
    std::vector<uint32_t> list;
    for (uint32_t block : storage.GetFreeBlockList()) list.push_back(block);
    return list;
}

class VQStorageTest : public ScratchFolder {};

}  // namespace

// ---- layout ----

TEST_F(VQStorageTest, NewStorageIsTwoBlocksLaidOutByteByByte) {
    VQStorage storage;
    VQFileException error;
    ASSERT_TRUE(storage.Open(Path("new.vqcs"), VQStorage::kOpenCreate, &error)) << error.what();
    storage.Close();

    std::vector<uint8_t> expected(2 * kBlock, 0);
    Place(expected, 0, FileHeaderBlock(1));
    Place(expected, kBlock, BlockHeader(158, 0, 0, 1, 0));
    std::vector<uint8_t> directory(8, 0);
    Put32(directory, 0, 1);
    Put32(directory, 4, 1);
    Place(expected, kDirectory, directory);
    Place(expected, kDirectory + 8, Entry(u"Contents", 1));
    // The free list: an empty count.
    EXPECT_EQ(ReadFile(Native("new.vqcs")), expected);
}

TEST_F(VQStorageTest, StreamsLaidOutByteByByte) {
    const std::vector<uint8_t> a = Pattern(kPayload, 1);  // fills a block: a second, empty one follows
    const std::vector<uint8_t> b = Pattern(10, 2);
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        ASSERT_TRUE(WriteStream(storage, u"A", a));
        ASSERT_TRUE(WriteStream(storage, u"B", b));
        storage.Close();
    }
    std::vector<uint8_t> expected(5 * kBlock, 0);
    Place(expected, 0, FileHeaderBlock(3));
    Place(expected, 1 * kBlock, BlockHeader(8 + 3 * 148 + 2, 0, 0, 1, 0));
    std::vector<uint8_t> head(8, 0);
    Put32(head, 0, 1);
    Put32(head, 4, 3);
    Place(expected, kDirectory, head);
    Place(expected, kDirectory + 8, Entry(u"Contents", 1));
    Place(expected, kDirectory + 8 + 148, Entry(u"A", 2));
    Place(expected, kDirectory + 8 + 296, Entry(u"B", 4));
    Place(expected, 2 * kBlock, BlockHeader(kPayload, 1, 0, 2, 3));
    Place(expected, 2 * kBlock + 40, a);
    Place(expected, 3 * kBlock, BlockHeader(0xFFFFFFFF, 1, 2, 3, 0));
    Place(expected, 4 * kBlock, BlockHeader(10, 2, 0, 4, 0));
    Place(expected, 4 * kBlock + 40, b);
    std::vector<uint8_t> actual = ReadFile(Native("doc.vqcs"));
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t block = 0; block < 5; ++block) {
        SCOPED_TRACE(block);
        EXPECT_TRUE(std::equal(actual.begin() + long(block * kBlock), actual.begin() + long((block + 1) * kBlock),
                               expected.begin() + long(block * kBlock)));
    }
}

TEST_F(VQStorageTest, DeletedBlocksAreReusedFirstBlockFirst) {
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
    ASSERT_TRUE(WriteStream(storage, u"Three", Pattern(2 * kPayload + 10, 3)));  // blocks 2, 3, 4
    ASSERT_TRUE(WriteStream(storage, u"Keep", Pattern(100, 4)));                 // block 5
    VQFileException error;
    ASSERT_TRUE(storage.RemoveStream(VQString(u"Three"), &error)) << error.m_cause;
    EXPECT_EQ(FreeList(storage), (std::vector<uint32_t>{4, 3, 2}));
    ASSERT_TRUE(WriteStream(storage, u"Next", Pattern(10, 5)));
    EXPECT_EQ(storage.GetContents().FindEntry(VQString(u"Next"))->firstBlock, 2u);
    EXPECT_EQ(FreeList(storage), (std::vector<uint32_t>{4, 3}));
    storage.Close();

    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead));
    EXPECT_EQ(FreeList(storage), (std::vector<uint32_t>{4, 3}));
    EXPECT_FALSE(storage.StreamExists(VQString(u"Three")));
    EXPECT_EQ(ReadStream(storage, u"Next"), Pattern(10, 5));
    EXPECT_EQ(ReadStream(storage, u"Keep"), Pattern(100, 4));
    EXPECT_EQ(storage.GetBlockCount(), 6u);
}

// Without the mend, 8,112 bytes of the deleted stream read back from the new one.
TEST_F(VQStorageTest, ANewStreamNeverShowsWhatADeletedStreamLeft) {
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
    ASSERT_TRUE(WriteStream(storage, u"Secret", Pattern(3 * kPayload - 10, 9)));
    ASSERT_TRUE(storage.RemoveStream(VQString(u"Secret")));
    auto writeOneByteAt = [&](const char16_t* name, uint32_t at) {
        VQStreamFile file;
        ASSERT_TRUE(file.Open(&storage, VQString(name), VQStorage::kStreamWrite));
        file.Seek(at, VQFile::begin);
        uint8_t one = 1;
        file.Write(&one, 1);
        file.Close();
    };
    // Over all three freed blocks, the first two only skipped by the seek.
    writeOneByteAt(u"Sparse", 8117);
    // Over blocks appended to the file and skipped.
    writeOneByteAt(u"Appended", 3 * kPayload);
    // A stream rewritten over its own first block.
    ASSERT_TRUE(WriteStream(storage, u"Rewritten", Pattern(1000, 10)));
    writeOneByteAt(u"Rewritten", 500);
    auto expectZerosThenOne = [&](const char16_t* name, size_t at) {
        std::vector<uint8_t> want(at + 1, 0);
        want[at] = 1;
        EXPECT_EQ(ReadStream(storage, name), want) << VQString(name).ToUtf8();
    };
    expectZerosThenOne(u"Sparse", 8117);
    expectZerosThenOne(u"Appended", 3 * kPayload);
    expectZerosThenOne(u"Rewritten", 500);
    storage.Close();

    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead));
    expectZerosThenOne(u"Sparse", 8117);
    expectZerosThenOne(u"Rewritten", 500);
}

// Without the mend, freed blocks kept the deleted bytes and the directory's tail kept the
// deleted name in the saved file.
TEST_F(VQStorageTest, ASavedFileKeepsNothingOfADeletedStream) {
    const std::vector<uint8_t> secret = Pattern(5 * kPayload - 100, 77);
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        ASSERT_TRUE(WriteStream(storage, u"Keep", Pattern(100, 1)));
        ASSERT_TRUE(WriteStream(storage, u"SecretPlansForTheNextQuarter", secret));
        storage.Close();
    }
    // Deleted in a later session, so the bytes were already in the file it starts from.
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenUpdate));
    ASSERT_TRUE(storage.RemoveStream(VQString(u"SecretPlansForTheNextQuarter")));
    ASSERT_TRUE(WriteStream(storage, u"Keep", Pattern(10, 2)));
    storage.Close();

    std::vector<uint8_t> file = ReadFile(Native("doc.vqcs"));
    for (size_t at = 0; at < secret.size(); at += 64) {
        auto piece = secret.begin() + long(at);
        ASSERT_EQ(std::search(file.begin(), file.end(), piece, piece + 16), file.end()) << "secret bytes at " << at;
    }
    const std::u16string name = u"TheNextQuarter";  // the part of the entry a shorter directory leaves
    const auto* nameBytes = reinterpret_cast<const uint8_t*>(name.data());
    EXPECT_EQ(std::search(file.begin(), file.end(), nameBytes, nameBytes + 2 * name.size()), file.end());

    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead));
    EXPECT_EQ(ReadStream(storage, u"Keep"), Pattern(10, 2));
    EXPECT_EQ(FreeList(storage).size(), 5u);
}

// ---- a storage survives its life ----

TEST_F(VQStorageTest, StreamsSurviveRewritesDeletesAndReopening) {
    std::map<std::u16string, std::vector<uint8_t>> streams = {
        {u"Empty", {}},
        {u"One", Pattern(1, 10)},
        {u"AlmostBlock", Pattern(kPayload - 1, 11)},
        {u"Block", Pattern(kPayload, 12)},
        {u"BlockAndOne", Pattern(kPayload + 1, 13)},
        {u"Medium", Pattern(20000, 14)},
        {u"Large", Pattern(150000, 15)},
    };
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        for (const auto& [name, bytes] : streams) ASSERT_TRUE(WriteStream(storage, name.c_str(), bytes));
        storage.Close();
    }
    {
        VQStorage storage;
        VQFileException error;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenUpdate, &error)) << error.what();
        streams[u"Medium"] = Pattern(60000, 20);  // larger
        streams[u"Large"] = Pattern(5000, 21);    // smaller
        ASSERT_TRUE(WriteStream(storage, u"Medium", streams[u"Medium"]));
        ASSERT_TRUE(WriteStream(storage, u"Large", streams[u"Large"]));
        ASSERT_TRUE(storage.RemoveStream(VQString(u"AlmostBlock")));
        streams.erase(u"AlmostBlock");
        // Written in two calls, with a seek back over a block boundary in between.
        VQStreamFile file;
        ASSERT_TRUE(file.Open(&storage, VQString(u"Patched"), VQStorage::kStreamWrite));
        std::vector<uint8_t> patched = Pattern(9000, 22);
        file.Write(patched.data(), 9000);
        file.Seek(4000, 0);
        file.Write(patched.data(), 200);
        std::copy(patched.begin(), patched.begin() + 200, patched.begin() + 4000);
        file.Close();
        streams[u"Patched"] = patched;
        storage.Close();
    }
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead));
    EXPECT_EQ(storage.GetContents().GetEntryCount(), int(streams.size()) + 1);
    for (const auto& [name, bytes] : streams) {
        SCOPED_TRACE(VQString(name.c_str()).ToUtf8());
        EXPECT_EQ(ReadStream(storage, name.c_str()), bytes);
    }
    EXPECT_FALSE(storage.StreamExists(VQString(u"AlmostBlock")));
    // Freed blocks were reused before the file grew: no more blocks than the data needs
    // plus the free ones.
    uint32_t used = 0;
    for (int i = 0; i < storage.GetContents().GetEntryCount(); ++i)
        used += uint32_t(storage.GetContents().GetEntry(i)->stream->GetBlocks().size());
    EXPECT_EQ(1 + used + storage.GetFreeBlockList().GetSize(), storage.GetBlockCount());
}

TEST_F(VQStorageTest, AGrowingDirectoryNeverLeavesItsNewBlockOnTheFreeList) {
    // The directory stream grows (crossing its first block) while blocks are free: the
    // block it takes must not stay on the free list it has already written.
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        ASSERT_TRUE(WriteStream(storage, u"Big", Pattern(30 * kPayload - 100, 1)));
        for (int i = 0; i < 25; ++i)
            ASSERT_TRUE(WriteStream(storage, VQString::Formatted(u"S%02d", i).c_str(), Pattern(10, uint32_t(i))));
        ASSERT_TRUE(storage.RemoveStream(VQString(u"Big")));
        ASSERT_TRUE(WriteStream(storage, u"Z1", Pattern(10, 99)));
        ASSERT_TRUE(WriteStream(storage, u"Z2", Pattern(10, 98)));
        storage.Close();
    }
    VQStorage storage;
    VQFileException error;
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead, &error)) << error.what();
    EXPECT_GT(storage.GetContents().GetEntry(0)->stream->GetBlocks().size(), 1u);
    EXPECT_EQ(ReadStream(storage, u"Z2"), Pattern(10, 98));
}

TEST_F(VQStorageTest, ArchiveReadsAndWritesNamedStreams) {
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        VQArchive archive(&storage, VQArchive::store);
        // Stored paths are relative to the document's folder.
        VQString folder = VQString::FromUtf8(m_dir + "/");
        folder.Replace(u'/', u'\\');
        EXPECT_EQ(archive.GetFolder(), folder);
        ASSERT_TRUE(archive.OpenStream(VQString(u"Document"), VQStorage::kStreamWrite));
        VQNamedObject named;
        named.SetName(VQString(u"first"));
        archive.WriteObject(&named);
        archive << VQString(std::u16string(5000, u'z'));  // spans blocks
        ASSERT_TRUE(archive.OpenStream(VQString(u"Preview"), VQStorage::kStreamWrite));  // closes the first
        archive.WriteU32(0xABCD);
        archive.CloseStream();
        EXPECT_EQ(archive.OpenStream(VQString(u"Missing"), VQStorage::kStreamRead), nullptr);
        storage.Close();
    }
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead));
    VQArchive archive(&storage, VQArchive::load);
    ASSERT_TRUE(archive.OpenStream(VQString(u"Document"), VQStorage::kStreamRead));
    std::unique_ptr<VQNamedObject> named(archive.ReadObjectOf<VQNamedObject>());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->GetName(), u"first");
    EXPECT_EQ(archive.ReadString(), VQString(std::u16string(5000, u'z')));
    // The stream's end is the end of the data.
    EXPECT_THROW(archive.ReadU8(), VQArchiveException);
    ASSERT_TRUE(archive.OpenStream(VQString(u"Preview"), VQStorage::kStreamRead));
    EXPECT_EQ(archive.ReadU32(), 0xABCDu);
    // An archive without a storage opens no stream.
    VQArchive plain(static_cast<VQFile*>(nullptr), VQArchive::load);
    EXPECT_EQ(plain.OpenStream(VQString(u"Document"), VQStorage::kStreamRead), nullptr);
}

TEST_F(VQStorageTest, ClosingTheStorageUnderAnOpenArchiveStreamIsSafe) {
    auto storage = std::make_unique<VQStorage>();
    ASSERT_TRUE(storage->Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
    VQArchive archive(storage.get(), VQArchive::store);
    ASSERT_TRUE(archive.OpenStream(VQString(u"Document"), VQStorage::kStreamWrite));
    archive.WriteU32(1);
    archive.Flush();
    storage->Close();
    storage.reset();
    // The archive's stream was detached: its data cannot go anywhere, which is
    // reported, and the stream file goes all the same.
    archive.WriteU32(2);
    EXPECT_THROW(archive.Flush(), VQFileException);
    EXPECT_THROW(archive.CloseStream(), VQFileException);
    EXPECT_EQ(archive.GetFile(), nullptr);
}

// ---- errors ----

TEST_F(VQStorageTest, StreamErrorsCarryTheirCauses) {
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
    ASSERT_TRUE(WriteStream(storage, u"S", Pattern(100, 1)));

    VQFileException error;
    VQStorageStream* open = storage.OpenStream(VQString(u"S"), VQStorage::kStreamRead, &error);
    ASSERT_TRUE(open);
    EXPECT_EQ(storage.OpenStream(VQString(u"S"), VQStorage::kStreamRead, &error), nullptr);
    EXPECT_EQ(error.m_cause, 18);
    // A failed second open leaves the open stream usable.
    uint8_t byte = 0;
    EXPECT_EQ(open->Read(&byte, 1), 1u);
    EXPECT_FALSE(storage.RemoveStream(VQString(u"S"), &error));
    EXPECT_EQ(error.m_cause, 18);
    open->Close();

    auto expectCause = [](int cause, const std::function<void()>& action) {
        try {
            action();
            ADD_FAILURE() << "no exception for cause " << cause;
        } catch (const VQFileException& e) {
            EXPECT_EQ(e.m_cause, cause);
        }
    };
    VQStreamFile writer;
    ASSERT_TRUE(writer.Open(&storage, VQString(u"S"), VQStorage::kStreamWrite));
    expectCause(19, [&] { writer.Read(&byte, 1); });
    writer.Close();
    VQStreamFile reader;
    ASSERT_TRUE(reader.Open(&storage, VQString(u"S"), VQStorage::kStreamRead));
    expectCause(20, [&] { reader.Write(&byte, 1); });
    reader.Seek(0, 2);
    EXPECT_EQ(reader.Read(&byte, 1), 0u);  // rewritten with nothing: empty
    VQStorageStream* stream = reader.GetStream();
    reader.Close();
    expectCause(22, [&] { stream->Read(&byte, 1); });
    expectCause(22, [&] { stream->Seek(0, 0); });

    // Names: 63 characters are fine, 64 are refused everywhere; the directory is the
    // storage's own.
    const VQString name63(std::u16string(63, u'n'));
    const VQString name64(std::u16string(64, u'n'));
    EXPECT_TRUE(WriteStream(storage, name63.c_str(), Pattern(3, 3)));
    EXPECT_TRUE(storage.StreamExists(name63));
    EXPECT_EQ(storage.OpenStream(name64, VQStorage::kStreamWrite), nullptr);
    EXPECT_FALSE(storage.StreamExists(name64));
    EXPECT_EQ(storage.GetContents().CreateStream(name64, 99, VQStorage::kStreamWrite, nullptr), nullptr);
    EXPECT_EQ(storage.OpenStream(VQString(u"Contents"), VQStorage::kStreamWrite, &error), nullptr);
    EXPECT_EQ(error.m_cause, 18);
    EXPECT_FALSE(storage.RemoveStream(VQString(u"Contents"), &error));
    EXPECT_FALSE(storage.RemoveStream(VQString(u"Nothing"), &error));
    EXPECT_EQ(error.m_cause, 15);
    EXPECT_EQ(storage.OpenStream(VQString(u"Nothing"), VQStorage::kStreamRead, &error), nullptr);
    storage.Close();
    EXPECT_FALSE(storage.RemoveStream(VQString(u"S"), &error));
    EXPECT_EQ(error.m_cause, 21);
}

TEST_F(VQStorageTest, OpeningFilesThatAreNotStoragesFails) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t flags;
        int cause;
    };
    std::vector<uint8_t> text(3 * kBlock, 'x');
    std::vector<Case> cases = {
        {"zero length", {}, VQStorage::kOpenRead, 14},
        {"23 bytes", std::vector<uint8_t>(23, 0), VQStorage::kOpenUpdate, 14},
        {"text", text, VQStorage::kOpenRead, 14},
        {"text for update", text, VQStorage::kOpenUpdate, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Native("bad"), c.bytes);
        VQStorage storage;
        VQFileException error;
        EXPECT_FALSE(storage.Open(Path("bad"), c.flags, &error));
        EXPECT_EQ(error.m_cause, c.cause);
        EXPECT_FALSE(storage.IsOpen());
        EXPECT_EQ(ReadFile(Native("bad")), c.bytes);
        EXPECT_EQ(Files(), std::vector<std::string>{"bad"});
    }
    VQStorage storage;
    VQFileException error;
    EXPECT_FALSE(storage.Open(Path("missing"), VQStorage::kOpenRead, &error));
    EXPECT_EQ(error.m_cause, 2);
    EXPECT_FALSE(storage.Open(Path(""), VQStorage::kOpenRead, &error));
}

// ---- saving never destroys the only copy ----

TEST_F(VQStorageTest, NothingReachesTheFileBeforeClose) {
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        ASSERT_TRUE(WriteStream(storage, u"S", Pattern(9000, 1)));
        storage.Close();
    }
    const std::vector<uint8_t> original = ReadFile(Native("doc.vqcs"));
    {
        // Aborted, and destroyed without Close: the file stays as it was.
        VQStorage aborted;
        ASSERT_TRUE(aborted.Open(Path("doc.vqcs"), VQStorage::kOpenUpdate));
        ASSERT_TRUE(WriteStream(aborted, u"S", Pattern(100, 2)));
        aborted.Abort();
        VQStorage dropped;
        ASSERT_TRUE(dropped.Open(Path("doc.vqcs"), VQStorage::kOpenUpdate));
        ASSERT_TRUE(dropped.RemoveStream(VQString(u"S")));
        EXPECT_EQ(ReadFile(Native("doc.vqcs")), original);
    }
    EXPECT_EQ(ReadFile(Native("doc.vqcs")), original);
    EXPECT_EQ(Files(), std::vector<std::string>{"doc.vqcs"});
    {
        // Replacing an existing file with a new storage keeps the old one until Close.
        VQStorage replacing;
        ASSERT_TRUE(replacing.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        EXPECT_FALSE(replacing.StreamExists(VQString(u"S")));
        EXPECT_EQ(ReadFile(Native("doc.vqcs")), original);
        replacing.Close();
    }
    EXPECT_EQ(ReadFile(Native("doc.vqcs")).size(), 2 * kBlock);
    EXPECT_EQ(Files(), std::vector<std::string>{"doc.vqcs"});
}

TEST_F(VQStorageTest, SavingKeepsTheFileModeAndFollowsLinks) {
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        storage.Close();
    }
    ASSERT_EQ(::chmod(Native("doc.vqcs").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("doc.vqcs", Native("link.vqcs").c_str()), 0);
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path("link.vqcs"), VQStorage::kOpenUpdate));
    ASSERT_TRUE(WriteStream(storage, u"S", Pattern(10, 1)));
    storage.Close();
    struct stat st {};
    ASSERT_EQ(::lstat(Native("link.vqcs").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(Native("doc.vqcs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead));
    EXPECT_EQ(ReadStream(storage, u"S"), Pattern(10, 1));
}

// A save through a link to a file not made yet replaced the link with a file.
TEST_F(VQStorageTest, SavingThroughALinkToAFileNotMadeYetMakesThatFile) {
    ASSERT_EQ(::mkdir(Native("sub").c_str(), 0755), 0);
    struct Case {
        const char* link;
        std::string target;    // as the link holds it
        const char* made;      // the file the save must make
    } cases[] = {
        {"same.vqcs", "made-same.vqcs", "made-same.vqcs"},
        {"sub/up.vqcs", "../made-up.vqcs", "made-up.vqcs"},  // relative to the link's folder
        {"absolute.vqcs", Native("sub/made-absolute.vqcs"), "sub/made-absolute.vqcs"},
        {"chain.vqcs", "same.vqcs", "made-same.vqcs"},  // through another dangling link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        ::unlink(Native(c.made).c_str());
        ASSERT_EQ(::symlink(c.target.c_str(), Native(c.link).c_str()), 0);
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path(c.link), VQStorage::kOpenCreate));
        ASSERT_TRUE(WriteStream(storage, u"S", Pattern(10, 3)));
        storage.Close();
        EXPECT_TRUE(std::filesystem::is_symlink(Native(c.link)));
        VQStorage made;
        ASSERT_TRUE(made.Open(Path(c.made), VQStorage::kOpenRead));
        EXPECT_EQ(ReadStream(made, u"S"), Pattern(10, 3));
    }
    // Links that go round are refused, and leave nothing behind.
    ASSERT_EQ(::symlink("round-b.vqcs", Native("round-a.vqcs").c_str()), 0);
    ASSERT_EQ(::symlink("round-a.vqcs", Native("round-b.vqcs").c_str()), 0);
    const std::vector<std::string> before = Files();
    VQStorage storage;
    VQFileException error;
    EXPECT_FALSE(storage.Open(Path("round-a.vqcs"), VQStorage::kOpenCreate, &error));
    EXPECT_NE(error.m_cause, VQFileException::none);
    EXPECT_EQ(Files(), before);
}

// A FIFO named like a document blocked the open for good.
TEST_F(VQStorageTest, AFifoIsRefusedAtOnceInEveryMode) {
    ASSERT_EQ(::mkfifo(Native("pipe.vqcs").c_str(), 0600), 0);
    for (uint32_t flags : {VQStorage::kOpenRead, VQStorage::kOpenUpdate, VQStorage::kOpenCreate}) {
        SCOPED_TRACE(flags);
        VQFileException error;
        bool opened = true;
        EXPECT_TRUE(ReturnsWithoutWaitingOn(Native("pipe.vqcs"), [&] {
            VQStorage storage;
            opened = storage.Open(Path("pipe.vqcs"), flags, &error);
        }));
        EXPECT_FALSE(opened);
        EXPECT_EQ(error.m_cause, VQFileException::invalidFile);
        EXPECT_EQ(error.m_fileName, Path("pipe.vqcs"));
    }
    struct stat st {};
    ASSERT_EQ(::lstat(Native("pipe.vqcs").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Files(), std::vector<std::string>{"pipe.vqcs"});
}

TEST_F(VQStorageTest, AReadOnlyStorageRefusesWrites) {
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        ASSERT_TRUE(WriteStream(storage, u"S", Pattern(10, 1)));
        storage.Close();
    }
    const std::vector<uint8_t> original = ReadFile(Native("doc.vqcs"));
    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead));
    EXPECT_TRUE(storage.IsReadOnly());
    VQFileException error;
    EXPECT_EQ(storage.OpenStream(VQString(u"S"), VQStorage::kStreamWrite, &error), nullptr);
    EXPECT_EQ(error.m_cause, 5);
    EXPECT_EQ(storage.OpenStream(VQString(u"New"), VQStorage::kStreamWrite, &error), nullptr);
    EXPECT_EQ(error.m_cause, 5);
    EXPECT_FALSE(storage.RemoveStream(VQString(u"S"), &error));
    EXPECT_EQ(error.m_cause, 5);
    uint8_t byte = 0;
    EXPECT_THROW(storage.Write(&byte, 1), VQFileException);
    uint8_t block[kBlock] = {};
    EXPECT_THROW(storage.WriteBlock(block, 1), VQFileException);
    uint16_t size = 0;
    EXPECT_EQ(storage.AllocateBlock(size), 0u);
    EXPECT_EQ(ReadStream(storage, u"S"), Pattern(10, 1));
    storage.Close();
    EXPECT_EQ(ReadFile(Native("doc.vqcs")), original);

    if (::geteuid() != 0) {
        // Without write permission an update opens read-only.
        ASSERT_EQ(::chmod(Native("doc.vqcs").c_str(), 0444), 0);
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenUpdate));
        EXPECT_TRUE(storage.IsReadOnly());
        storage.Close();
    }
}

// Readers share a file whatever share mode they ask for (the Studio and the Designer read
// one theme at once); a writer holds it alone, and whoever comes second is told the file
// is in use (cause 11). Without the mend a reader with the documents' read flags (share
// mode 0x10) locked out a second reader.
TEST_F(VQStorageTest, LocksStandInForShareModes) {
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        storage.Close();
    }
    const uint32_t readDenyWrite = 0x80021;
    const uint32_t readDenyNone = 0x80041;
    struct Case {
        const char* name;
        uint32_t first;
        uint32_t second;
        bool secondOpens;
    };
    for (const Case& c : std::vector<Case>{
             {"writer, then reader", VQStorage::kOpenUpdate, VQStorage::kOpenRead, false},
             {"writer, then deny-none reader", VQStorage::kOpenUpdate, readDenyNone, false},
             {"readers", VQStorage::kOpenRead, VQStorage::kOpenRead, true},
             {"reader, then writer", VQStorage::kOpenRead, VQStorage::kOpenUpdate, false},
             {"reader, then replacing writer", VQStorage::kOpenRead, VQStorage::kOpenCreate, false},
             {"writer, then replacing writer", VQStorage::kOpenUpdate, VQStorage::kOpenCreate, false},
             {"deny-write readers", readDenyWrite, readDenyWrite, true},
             {"deny-write reader, then writer", readDenyWrite, VQStorage::kOpenUpdate, false},
             {"deny-none reader, then deny-write reader", readDenyNone, readDenyWrite, true},
         }) {
        SCOPED_TRACE(c.name);
        VQStorage first;
        VQStorage second;
        ASSERT_TRUE(first.Open(Path("doc.vqcs"), c.first));
        VQFileException error;
        EXPECT_EQ(second.Open(Path("doc.vqcs"), c.second, &error), c.secondOpens);
        if (!c.secondOpens) {
            EXPECT_EQ(error.m_cause, VQFileException::sharingViolation);
        } else {
            // Both read the file at once.
            EXPECT_TRUE(first.StreamExists(VQString(u"Contents")));
            EXPECT_TRUE(second.StreamExists(VQString(u"Contents")));
        }
    }
}

// A save into a full file system fails with the system's error carried up, whether the
// system refuses the new file's first blocks (at Open) or a stream's (at a write): cause
// 13 with the full disk's code 112, so that the report says the disk is full. The old
// file stays and no working file is left. Without the mend the first two failures were
// the generic cause 1, which the Studio tells as "the file may not exist".
TEST_F(VQStorageTest, AFullDiskIsToldAsAFullDiskWhereverTheSystemRefusesTheWrite) {
    const std::string folder = Native("small");
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> old = Pattern(100, 9);
    // Exit statuses of the child: 0 as expected, 1 the save went through, 2 the old file
    // changed or a working file stayed, 3 no small file system, 10 + cause otherwise.
    auto save = [&](bool mounted) {
        if (mounted) WriteFile(folder + "/doc.vqcs", old);
        VQStorage storage;
        VQFileException error;
        const VQString path = VQString::FromUtf8(folder + "/doc.vqcs");
        bool failed = !storage.Open(path, VQStorage::kOpenCreate, &error);
        if (!failed) {
            try {
                WriteStream(storage, u"Big", Pattern(200000, 1));
                storage.Close();
            } catch (const VQFileException& e) {
                error = e;
                failed = true;
            }
        }
        storage.Abort();
        if (!failed) return 1;
        const auto files = std::distance(std::filesystem::directory_iterator(folder), {});
        if (ReadFile(folder + "/doc.vqcs") != old || files != 1) return 2;
        if (error.m_cause != VQFileException::diskFull || error.m_osError != 112) return 10 + error.m_cause;
        return 0;
    };
    // Beside the old file, room for nothing of the new one, for its header only, for its
    // header, directory and one block of the stream.
    for (const char* size : {"4k", "8k", "16k"}) {
        SCOPED_TRACE(size);
        int outcome = small_fs::RunInChild([&] { return small_fs::MountSmallFolder(folder, size) ? save(true) : 3; });
        if (outcome == 3) {
            // No file system of our own: the system refuses writes past a file size.
            outcome = small_fs::RunInChild([&] {
                WriteFile(folder + "/doc.vqcs", old);
                small_fs::LimitFileSize(rlim_t(std::atoi(size)) * 1024);
                return save(false);
            });
            std::filesystem::remove(folder + "/doc.vqcs");
        }
        EXPECT_EQ(outcome, 0);
    }
}

// Several writers' saves are killed at random moments; the file always opens whole,
// with every stream of one and the same save.
TEST_F(VQStorageTest, AWriterKilledMidSaveLeavesAWholeFile) {
    const std::vector<std::pair<const char16_t*, size_t>> layout = {
        {u"Small", 300}, {u"Middle", 30000}, {u"Big", 400000}};
    auto writeGeneration = [&](VQStorage& storage, uint32_t generation) {
        for (auto [name, size] : layout) {
            std::vector<uint8_t> bytes = Pattern(size + generation % 7 * 1000, generation * 10 + uint32_t(size));
            if (!WriteStream(storage, name, bytes)) return false;
        }
        return true;
    };
    auto generationOf = [&](VQStorage& storage) -> int {
        int found = -1;
        for (auto [name, size] : layout) {
            std::vector<uint8_t> bytes = ReadStream(storage, name);
            int match = -1;
            for (uint32_t g = 0; g < 100000 && match < 0; ++g)
                if (bytes.size() == size + g % 7 * 1000 && bytes == Pattern(bytes.size(), g * 10 + uint32_t(size)))
                    match = int(g);
            if (match < 0 || (found >= 0 && match != found)) return -1;
            found = match;
        }
        return found;
    };
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        ASSERT_TRUE(writeGeneration(storage, 0));
        storage.Close();
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The writer never outlives the test.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            bool told = false;
            for (uint32_t generation = 1;; ++generation) {
                VQStorage storage;
                if (!storage.Open(Path("doc.vqcs"), VQStorage::kOpenUpdate)) continue;
                writeGeneration(storage, generation);
                if (!told) {
                    (void)!::write(ready[1], "x", 1);  // saving has begun
                    told = true;
                }
                storage.Close();
            }
        }
        struct KillOnExit {
            pid_t pid;
            int status = 0;
            void Kill() {
                if (pid > 0) ::kill(pid, SIGKILL), ::waitpid(pid, &status, 0);
                pid = 0;
            }
            ~KillOnExit() { Kill(); }
        } writer{child};
        ::close(ready[1]);
        char x;
        ASSERT_EQ(::read(ready[0], &x, 1), 1);
        ::close(ready[0]);
        ::usleep(useconds_t(rng() % 30000));
        writer.Kill();
        ASSERT_TRUE(WIFSIGNALED(writer.status));

        VQStorage storage;
        VQFileException error;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead, &error)) << error.what();
        EXPECT_GE(generationOf(storage), 0);
        storage.Close();
        // The killed writer's working file is the only trace it leaves, and the next
        // writer removes it (without the mend it stayed for ever).
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenUpdate, &error)) << error.what();
        storage.Abort();
        EXPECT_EQ(Files(), std::vector<std::string>{"doc.vqcs"});
    }
}

TEST_F(VQStorageTest, OnlyUnheldWorkingFilesOfTheDocumentAreRemoved) {
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenCreate));
        storage.Close();
    }
    const std::vector<std::string> others = {".doc.vqcs~1234567",  ".doc.vqcs~123456789", ".doc.vqcs~1234567g",
                                             ".other.vqcs~0badf00d", "doc.vqcs~0badf00d",  "stale-link"};
    for (const std::string& name : others) WriteFile(Native(name.c_str()), {1, 2, 3});
    WriteFile(Native(".doc.vqcs~0badf00d"), {1, 2, 3});
    // A link named like a working file is left alone, and what it points at too.
    ASSERT_EQ(::symlink(Native("stale-link").c_str(), Native(".doc.vqcs~cafe0001").c_str()), 0);
    std::vector<std::string> all = others;
    all.insert(all.end(), {".doc.vqcs~0badf00d", ".doc.vqcs~cafe0001", "doc.vqcs"});
    std::sort(all.begin(), all.end());

    VQStorage storage;
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead));
    storage.Close();
    EXPECT_EQ(Files(), all);  // readers remove nothing

    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenUpdate));
    storage.Close();
    std::vector<std::string> kept = others;
    kept.insert(kept.end(), {".doc.vqcs~cafe0001", "doc.vqcs"});
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Files(), kept);
    EXPECT_EQ(ReadFile(Native("stale-link")), (std::vector<uint8_t>{1, 2, 3}));

    // A working file that a live writer holds stays: two writers creating one new file.
    VQStorage first, second;
    ASSERT_TRUE(first.Open(Path("new.vqcs"), VQStorage::kOpenCreate));
    ASSERT_TRUE(WriteStream(first, u"A", Pattern(10, 1)));
    ASSERT_TRUE(second.Open(Path("new.vqcs"), VQStorage::kOpenCreate));
    first.Close();  // its working file is still there to be renamed
    ASSERT_TRUE(first.Open(Path("new.vqcs"), VQStorage::kOpenRead));
    EXPECT_EQ(ReadStream(first, u"A"), Pattern(10, 1));
    first.Close();
    second.Abort();
}

// ---- damaged files ----

// A storage with two streams: "A" over blocks 2 and 3, "B" in block 4.
static void MakeTwoStreamFile(const std::string& path) {
    VQStorage storage;
    ASSERT_TRUE(storage.Open(VQString::FromUtf8(path), VQStorage::kOpenCreate));
    ASSERT_TRUE(WriteStream(storage, u"A", Pattern(5000, 1)));
    ASSERT_TRUE(WriteStream(storage, u"B", Pattern(10, 2)));
    storage.Close();
}

TEST_F(VQStorageTest, DamagedStructuresAreRefusedOnOpenWithoutWriting) {
    MakeTwoStreamFile(Native("good.vqcs"));
    const std::vector<uint8_t> good = ReadFile(Native("good.vqcs"));
    const size_t entries = kDirectory + 8;  // entry i at entries + 148 * i
    const size_t freeList = entries + 3 * 148;
    auto appendFree = [&](std::vector<uint8_t>& f, std::vector<uint32_t> blocks) {
        // The free list is the directory's tail: a u16 count, then the blocks.
        f[freeList] = uint8_t(blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) Put32(f, freeList + 2 + 4 * i, blocks[i]);
        Put32(f, kBlock + 12, uint32_t(freeList + 2 + 4 * blocks.size() - kDirectory));
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        int cause;
    };
    std::vector<Case> cases = {
        {"wrong magic", [](auto& f) { f[0] = 'X'; }, 14},
        {"one block only", [](auto& f) { f.resize(kBlock); }, 14},
        {"block size 0", [](auto& f) { f[12] = f[13] = 0; }, 14},
        {"block size 41", [](auto& f) { f[12] = 41, f[13] = 0; }, 14},
        {"directory block out of range", [](auto& f) { Put32(f, 20, 77); }, 14},
        {"directory block 0", [](auto& f) { Put32(f, 20, 0); }, 14},
        {"directory block without block magic", [](auto& f) { f[kBlock] = 0; }, 14},
        {"directory version 2", [](auto& f) { Put32(f, kDirectory, 2); }, 14},
        {"directory count past its data", [](auto& f) { Put32(f, kDirectory + 4, 0x7FFFFFFF); }, 14},
        {"no entries", [](auto& f) { Put32(f, kDirectory + 4, 0), f[kDirectory + 8] = f[kDirectory + 9] = 0; }, 16},
        {"first entry is not the directory", [](auto& f) { Put32(f, entries + 140, 4); }, 14},
        {"stream's first block out of range", [&](auto& f) { Put32(f, entries + 148 + 140, 999); }, 15},
        {"stream's first block is the header", [&](auto& f) { Put32(f, entries + 148 + 140, 0); }, 15},
        {"chain loops back", [](auto& f) { Put32(f, 3 * kBlock + 36, 2); }, 15},
        {"chain loops on itself", [](auto& f) { Put32(f, 4 * kBlock + 36, 4); }, 15},
        {"chain leaves the file", [](auto& f) { Put32(f, 2 * kBlock + 36, 1000); }, 15},
        {"chain shorter than its length", [](auto& f) { Put32(f, 2 * kBlock + 12, 9000); }, 15},
        {"block header names another block", [](auto& f) { Put32(f, 3 * kBlock + 32, 0); }, 15},
        {"block header with another block size", [](auto& f) { Put32(f, 3 * kBlock + 24, 8000); }, 15},
        {"chain into another stream", [](auto& f) { Put32(f, 3 * kBlock + 36, 4); }, 17},
        {"two streams on one chain", [&](auto& f) { Put32(f, entries + 2 * 148 + 140, 2); }, 17},
        {"free block in use", [&](auto& f) { appendFree(f, {3}); }, 14},
        {"free block 0", [&](auto& f) { appendFree(f, {0}); }, 14},
        {"free block out of range", [&](auto& f) { appendFree(f, {5}); }, 14},
        {"free block twice", [&](auto& f) {
             f.resize(f.size() + kBlock, 0);
             appendFree(f, {5, 5});
         }, 14},
        {"huge free count", [&](auto& f) { f[freeList] = 0xFF, f[freeList + 1] = 0xFF, Put32(f, freeList + 2, 0xFFFFFFF0); }, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        WriteFile(Native("bad.vqcs"), bad);
        for (uint32_t flags : {VQStorage::kOpenRead, VQStorage::kOpenUpdate}) {
            VQStorage storage;
            VQFileException error;
            EXPECT_FALSE(storage.Open(Path("bad.vqcs"), flags, &error));
            EXPECT_EQ(error.m_cause, c.cause);
        }
        EXPECT_EQ(ReadFile(Native("bad.vqcs")), bad);
    }
    // The undamaged file with a valid free block opens.
    std::vector<uint8_t> withFree = good;
    withFree.resize(withFree.size() + kBlock, 0);
    appendFree(withFree, {5});
    WriteFile(Native("free.vqcs"), withFree);
    VQStorage storage;
    VQFileException error;
    ASSERT_TRUE(storage.Open(Path("free.vqcs"), VQStorage::kOpenUpdate, &error)) << error.what();
    EXPECT_EQ(FreeList(storage), std::vector<uint32_t>{5});
    ASSERT_TRUE(WriteStream(storage, u"C", Pattern(10, 3)));
    EXPECT_EQ(storage.GetContents().FindEntry(VQString(u"C"))->firstBlock, 5u);
    storage.Close();
}

// A file whose last block is cut short takes no new block at its end. Creating or
// growing a stream is then an error (cause 13), and no block is written in place of the
// missing one: not the header block, not another stream's.
TEST_F(VQStorageTest, AFailedBlockAllocationIsAnErrorAndOverwritesNothing) {
    MakeTwoStreamFile(Native("doc.vqcs"));
    std::vector<uint8_t> file = ReadFile(Native("doc.vqcs"));
    file.resize(file.size() + 100, 0);
    WriteFile(Native("doc.vqcs"), file);
    const std::vector<uint8_t> more = Pattern(5000, 7);
    {
        VQStorage storage;
        VQFileException error;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenUpdate, &error)) << error.what();
        EXPECT_EQ(storage.OpenStream(VQString(u"New"), VQStorage::kStreamWrite, &error), nullptr);
        EXPECT_EQ(error.m_cause, 13);
        EXPECT_FALSE(storage.StreamExists(VQString(u"New")));
        // "B" fills its one block, then needs a second.
        VQStreamFile grow;
        ASSERT_TRUE(grow.Open(&storage, VQString(u"B"), VQStorage::kStreamWrite));
        try {
            grow.Write(more.data(), uint32_t(more.size()));
            ADD_FAILURE() << "no exception";
        } catch (const VQFileException& e) {
            EXPECT_EQ(e.m_cause, 13);
        }
        grow.Close();
        storage.Close();
    }
    const std::vector<uint8_t> after = ReadFile(Native("doc.vqcs"));
    ASSERT_EQ(after.size(), file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + long(4 * kBlock), after.begin()));  // header, directory, "A"
    VQStorage storage;
    VQFileException error;
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead, &error)) << error.what();
    EXPECT_EQ(ReadStream(storage, u"A"), Pattern(5000, 1));
    // What fitted in the block is there, with the length the block holds.
    EXPECT_EQ(ReadStream(storage, u"B"), std::vector<uint8_t>(more.begin(), more.begin() + long(kPayload)));
}

TEST_F(VQStorageTest, AnEntryWithoutANameIsReusedButNeverTheDirectory) {
    MakeTwoStreamFile(Native("doc.vqcs"));
    std::vector<uint8_t> file = ReadFile(Native("doc.vqcs"));
    // Blank the names of the directory's own entry and of "A".
    const size_t entries = kDirectory + 8;
    for (size_t entry : {size_t(0), size_t(1)}) std::fill_n(file.begin() + long(entries + 148 * entry + 10), 128, 0);
    WriteFile(Native("doc.vqcs"), file);
    {
        VQStorage storage;
        VQFileException error;
        ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenUpdate, &error)) << error.what();
        ASSERT_TRUE(WriteStream(storage, u"New", Pattern(7000, 9)));
        EXPECT_EQ(storage.GetContents().FindEntry(VQString(u"New")), storage.GetContents().GetEntry(1));
        storage.Close();
    }
    VQStorage storage;
    VQFileException error;
    ASSERT_TRUE(storage.Open(Path("doc.vqcs"), VQStorage::kOpenRead, &error)) << error.what();
    EXPECT_EQ(ReadStream(storage, u"New"), Pattern(7000, 9));
    EXPECT_EQ(ReadStream(storage, u"B"), Pattern(10, 2));
}

TEST_F(VQStorageTest, RandomDamageNeverCrashes) {
    MakeTwoStreamFile(Native("good.vqcs"));
    const std::vector<uint8_t> good = ReadFile(Native("good.vqcs"));
    std::mt19937 rng(99);
    size_t largest = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bad;
        if (round % 10 == 0) {
            bad.resize(rng() % (4 * kBlock));
            for (auto& b : bad) b = uint8_t(rng());
        } else {
            bad = good;
            // Damage where the structure lives: headers, links and the directory.
            for (int i = 0, n = 1 + int(rng() % 4); i < n; ++i) {
                size_t block = rng() % (bad.size() / kBlock);
                size_t at = block * kBlock + rng() % 200;
                bad[at] = uint8_t(rng());
            }
            if (round % 7 == 0) bad.resize(rng() % bad.size());
        }
        WriteFile(Native("bad.vqcs"), bad);
        VQStorage storage;
        VQFileException error;
        bool opened = false;
        largest = std::max(largest, allocation_probe::LargestDuring([&] {
            opened = storage.Open(Path("bad.vqcs"), round % 2 ? VQStorage::kOpenUpdate : VQStorage::kOpenRead, &error);
        }));
        if (!opened) {
            EXPECT_GT(error.m_cause, 0);
            continue;
        }
        // What opens reads whole, and a writable one takes a write and reopens.
        try {
            for (int i = 1; i < storage.GetContents().GetEntryCount(); ++i) {
                VQString name = storage.GetContents().GetEntry(i)->GetName();
                if (name.IsEmpty()) continue;
                VQStreamFile file;
                if (!file.Open(&storage, name, VQStorage::kStreamRead)) continue;
                // A stream's length is covered by its checked chain, so inside the file.
                EXPECT_LE(file.GetLength(), int64_t(bad.size()));
                std::vector<uint8_t> bytes(size_t(file.GetLength()));
                EXPECT_EQ(file.Read(bytes.data(), uint32_t(bytes.size())), bytes.size());
            }
            if (!storage.IsReadOnly()) {
                WriteStream(storage, u"New", Pattern(6000, 4));
                storage.Close();
                ASSERT_TRUE(storage.Open(Path("bad.vqcs"), VQStorage::kOpenRead, &error)) << error.what();
                EXPECT_EQ(ReadStream(storage, u"New"), Pattern(6000, 4));
            }
        } catch (const VQException& e) {
            ADD_FAILURE() << "a storage that opened failed later: " << e.what();
        }
    }
    // Opening costs memory in proportion to the file, never to what its fields claim.
    if (allocation_probe::Available()) {
        EXPECT_LT(largest, size_t(1) << 20);
    }
}

// ---- a storage over another byte store ----

namespace {

// Blocks kept in a vector through the byte-store hooks.
class VectorStorage : public VQStorage {
public:
    bool OpenNew() {
        m_open = true;
        SetReadOnly(false);
        CreateNew();
        return true;
    }
    bool OpenBytes(std::vector<uint8_t> bytes, bool writable, VQFileException* out) {
        m_bytes = std::move(bytes);
        m_open = true;
        SetReadOnly(true);
        if (!LoadExisting(out)) return false;
        SetReadOnly(!writable);
        return true;
    }
    void Finish() { CloseContents(!IsReadOnly()); }
    bool IsOpen() const override { return m_open; }
    std::vector<uint8_t> m_bytes;

protected:
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t count) override {
        if (offset >= m_bytes.size()) return 0;
        uint32_t n = uint32_t(std::min<uint64_t>(count, m_bytes.size() - offset));
        std::memcpy(buffer, m_bytes.data() + offset, n);
        return n;
    }
    void WriteAt(uint64_t offset, const void* buffer, uint32_t count) override {
        if (offset + count > m_bytes.size()) m_bytes.resize(offset + count);
        std::memcpy(m_bytes.data() + offset, buffer, count);
    }
    uint64_t GetStoreLength() const override { return m_bytes.size(); }
    void FlushStore() override {}

private:
    bool m_open = false;
};

}  // namespace

TEST_F(VQStorageTest, AnotherByteStoreHoldsTheSameFormat) {
    VectorStorage memory;
    memory.OpenNew();
    ASSERT_TRUE(WriteStream(memory, u"A", Pattern(5000, 1)));
    ASSERT_TRUE(WriteStream(memory, u"B", Pattern(10, 2)));
    memory.Finish();
    MakeTwoStreamFile(Native("disk.vqcs"));
    EXPECT_EQ(memory.m_bytes, ReadFile(Native("disk.vqcs")));

    VectorStorage reread;
    VQFileException error;
    ASSERT_TRUE(reread.OpenBytes(memory.m_bytes, false, &error));
    EXPECT_EQ(ReadStream(reread, u"A"), Pattern(5000, 1));
}
