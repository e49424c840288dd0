/*
 * Storages are built in memory, packed into blobs and opened again, to pin down the header layout
 * and what is refused. MakeBlob writes two streams and detaches the finished image as a blob. The
 * header tests then alter words of that blob with Put32, or cut it, and look at Validate, which
 * judges the header, apart from ToImage, which also inflates the data. The last tests go through
 * SaveToMemory and LoadFromMemory, which hand an open storage to a callback and turn a failure
 * into an empty blob or a LoadResult.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "foundation/storage/VQStreamFile.h"
#include "foundation/tests/allocation_probe.h"
#include "plugin/blob/VQActorBlob.h"
#include "plugin/blob/VQActorImage.h"
#include "plugin/blob/VQMemoryStorage.h"

namespace {

// Stores the low byte first, the order of the header words: 0x01020304 at offset 32 becomes 04 03
// 02 01.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Adding i >> 8 shifts the values by one every 256 bytes, so a misplaced block does not compare
// equal. With seed 1, byte 0 is 1, byte 1 is 8 and byte 256 is 2.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(seed + i * 7 + (i >> 8));
    return bytes;
}

// The ASSERT leaves only this function when the stream cannot be opened; the calling test goes on
// with the failure recorded.
void WriteStream(VQStorage& storage, const char16_t* name, const std::vector<uint8_t>& bytes) {
    VQStreamFile file;
    ASSERT_TRUE(file.Open(&storage, name, VQStorage::kStreamWrite));
    file.Write(bytes.data(), uint32_t(bytes.size()));
    file.Close();
}

// A stream that cannot be opened gives the same empty vector as an empty stream, so callers
// compare the result with a pattern that is not empty.
std::vector<uint8_t> ReadStream(VQStorage& storage, const char16_t* name) {
    VQStreamFile file;
    if (!file.Open(&storage, name, VQStorage::kStreamRead)) return {};
    std::vector<uint8_t> bytes(size_t(file.GetLength()));
    file.Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// A storage with two streams, as the blob the host keeps.
std::vector<uint8_t> MakeBlob() {
    VQMemoryStorage storage;
    EXPECT_TRUE(storage.OpenNew(65536, VQStorage::kOpenCreate));
    WriteStream(storage, u"VQVersion", Pattern(12, 1));
    WriteStream(storage, u"VQPresentation", Pattern(9000, 2));
    storage.FinishImage();
    // DetachImage gives the packed blob with its header, while GetImage gives the plain image that
    // OpenImage takes directly.
    std::vector<uint8_t> blob = storage.DetachImage();
    storage.Close();
    return blob;
}

}  // namespace

TEST(VQActorBlobTest, MemoryStorageRoundTripsThroughABlob) {
    std::vector<uint8_t> blob = MakeBlob();
    // The reads at fixed offsets below rely on a whole header, so a shorter blob ends the test
    // here.
    ASSERT_GE(blob.size(), VQActorBlob::kHeaderSize);
    // The marker: "VQZS" in UTF-16LE and a NUL, zeros up to offset 32.
    const uint8_t marker[10] = {0x56, 0, 0x51, 0, 0x5A, 0, 0x53, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(blob.data(), marker, 10));
    EXPECT_EQ(std::vector<uint8_t>(22, 0), std::vector<uint8_t>(blob.begin() + 10, blob.begin() + 32));
    EXPECT_EQ(VQActorBlob::LengthWord(blob.data()), blob.size());
    uint32_t compressed = 0;
    std::memcpy(&compressed, blob.data() + 36, 4);
    // The word at 36 counts the compressed bytes alone: 1000 of them make a blob of 1048 bytes.
    EXPECT_EQ(compressed + 48, blob.size());
    EXPECT_EQ(VQActorBlob::Check::kOk, VQActorBlob::Validate(blob.data(), blob.size()));

    // Declared before the storage that opens it, so the bytes are destroyed after that storage.
    std::vector<uint8_t> image;
    ASSERT_TRUE(VQMemoryStorage::AttachImage(blob.data(), blob.size(), image));
    VQMemoryStorage storage;
    VQFileException error;
    ASSERT_TRUE(storage.OpenImage(image.data(), uint32_t(image.size()), 0, VQStorage::kOpenRead, &error));
    EXPECT_EQ(Pattern(12, 1), ReadStream(storage, u"VQVersion"));
    EXPECT_EQ(Pattern(9000, 2), ReadStream(storage, u"VQPresentation"));
    storage.Close();
}

TEST(VQActorBlobTest, AnEmptyStorageHoldsTheHeaderAndDirectoryBlocks) {
    VQMemoryStorage storage;
    ASSERT_TRUE(storage.OpenNew(65536, VQStorage::kOpenCreate));
    storage.FinishImage();
    // Even with no stream written, the image takes at least 8192 bytes.
    EXPECT_GE(storage.GetImageLength(), 2u * 4096u);
    EXPECT_FALSE(storage.DetachImage().empty());
}

TEST(VQActorBlobTest, AnImageThatIsNoStorageIsRefused) {
    std::vector<uint8_t> junk = Pattern(size_t(3) * 4096, 9);
    VQMemoryStorage storage;
    VQFileException error;
    EXPECT_FALSE(storage.OpenImage(junk.data(), uint32_t(junk.size()), 0, VQStorage::kOpenRead, &error));
    EXPECT_EQ(14, error.m_cause);
    EXPECT_FALSE(storage.IsOpen());

    // A grow step other than 0 means an image still to be written: it reads as empty.
    VQMemoryStorage source;
    ASSERT_TRUE(source.OpenNew(4096, VQStorage::kOpenCreate));
    source.FinishImage();
    std::vector<uint8_t> image(source.GetImage(), source.GetImage() + source.GetImageLength());
    VQMemoryStorage reader;
    EXPECT_FALSE(reader.OpenImage(image.data(), uint32_t(image.size()), 4096, VQStorage::kOpenRead));
    // The refused open leaves the same reader usable, and only the grow step differs between the
    // two calls.
    EXPECT_TRUE(reader.OpenImage(image.data(), uint32_t(image.size()), 0, VQStorage::kOpenRead));
}

TEST(VQActorBlobTest, OnlyTheFirstTwoMarkerCharactersAreCompared) {
    std::vector<uint8_t> blob = MakeBlob();
    // Each character takes two bytes, so offsets 4 and 6 change the third and fourth characters,
    // and offset 2 the second.
    blob[4] = 'X';
    blob[6] = 'Y';
    std::vector<uint8_t> image;
    EXPECT_TRUE(VQActorBlob::ToImage(blob.data(), blob.size(), image));
    blob[2] = 'R';
    EXPECT_FALSE(VQActorBlob::ToImage(blob.data(), blob.size(), image));
}

// Forged headers: each is refused before anything is read past the bytes or allocated
// for the image it claims.
TEST(VQActorBlobTest, ForgedBlobsAreRefusedWithoutALargeAllocation) {
    const std::vector<uint8_t> good = MakeBlob();
    // A cutTo other than 0 shortens the blob and leaves offset and value unused; with 0 the header
    // word at offset is overwritten.
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        size_t cutTo;
        VQActorBlob::Check expected;
    };
    // Size less 48 is the compressed length. Deflate yields at most about 1032 bytes for each byte
    // of input, so 500 compressed bytes claiming 500 * 1033 = 516500 are refused from the header
    // alone.
    const uint32_t size = uint32_t(good.size());
    const Case cases[] = {
        {"length word past the end", 32, size + 100, 0, VQActorBlob::Check::kLengthMismatch},
        {"length word short of the end", 32, size - 4, 0, VQActorBlob::Check::kLengthMismatch},
        {"compressed size past the end", 36, size, 0, VQActorBlob::Check::kCompressedOutside},
        {"compressed size of 4 GiB", 36, 0xFFFFFFFFu, 0, VQActorBlob::Check::kCompressedOutside},
        {"inflated size of 4 GiB", 40, 0xFFFFFFFFu, 0, VQActorBlob::Check::kImageTooLarge},
        {"inflated size past the deflate ratio", 40, (size - 48) * 1033, 0, VQActorBlob::Check::kImageTooLarge},
        {"cut header", 0, 0, 47, VQActorBlob::Check::kTooShort},
        {"no header", 0, 0, 1, VQActorBlob::Check::kTooShort},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> forged = good;
        if (c.cutTo) {
            forged.resize(c.cutTo);
        } else {
            Put32(forged, c.offset, c.value);
        }
        // The bytes exactly as long as given, so a read past them is a sanitizer error.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[forged.size()]);
        std::memcpy(exact.get(), forged.data(), forged.size());
        EXPECT_EQ(c.expected, VQActorBlob::Validate(exact.get(), forged.size())) << c.what;
        std::vector<uint8_t> image;
        // Only ToImage runs under the probe, so the copies made above do not count against the
        // limit of 1 MiB.
        size_t largest = allocation_probe::LargestDuring(
            [&] { EXPECT_FALSE(VQActorBlob::ToImage(exact.get(), forged.size(), image)) << c.what; });
        EXPECT_LT(largest, size_t(1) << 20) << c.what;
    }
}

TEST(VQActorBlobTest, DataThatInflatesToAnotherSizeIsRefused) {
    std::vector<uint8_t> blob = MakeBlob();
    uint32_t image = 0;
    std::memcpy(&image, blob.data() + 40, 4);
    std::vector<uint8_t> out;
    // One byte too few, one too many and far too few: the claimed size has to equal the inflated
    // length exactly.
    for (uint32_t claimed : {image - 1, image + 1, 1u}) {
        std::vector<uint8_t> forged = blob;
        Put32(forged, 40, claimed);
        EXPECT_FALSE(VQActorBlob::ToImage(forged.data(), forged.size(), out)) << claimed;
    }
    // Cut inside the zlib data (header fields made consistent with the cut).
    std::vector<uint8_t> cut = blob;
    // A blob of 1000 bytes becomes 960, with 912 in the compressed size word. The header then
    // agrees with itself and Validate accepts it; the missing data shows only when ToImage
    // inflates.
    cut.resize(blob.size() - 40);
    Put32(cut, 32, uint32_t(cut.size()));
    Put32(cut, 36, uint32_t(cut.size() - 48));
    EXPECT_EQ(VQActorBlob::Check::kOk, VQActorBlob::Validate(cut.data(), cut.size()));
    EXPECT_FALSE(VQActorBlob::ToImage(cut.data(), cut.size(), out));
}

// ---- saving and loading through a blob ----

TEST(VQActorImageTest, StreamsRoundTripThroughABlob) {
    std::vector<uint8_t> blob = VQActorImage::SaveToMemory([](VQStorage& storage) {
        WriteStream(storage, u"VQVersion", Pattern(8, 1));
        WriteStream(storage, u"VQThemeAsset", Pattern(70000, 2));  // past the 64 KiB grow step
    });
    ASSERT_FALSE(blob.empty());
    std::vector<uint8_t> version, theme;
    // The streams are copied out inside the callback, the only place where the loader's storage is
    // at hand.
    EXPECT_EQ(VQActorImage::LoadResult::kLoaded,
              VQActorImage::LoadFromMemory(blob.data(), blob.size(), [&](VQStorage& s) {
                  version = ReadStream(s, u"VQVersion");
                  theme = ReadStream(s, u"VQThemeAsset");
              }));
    EXPECT_EQ(Pattern(8, 1), version);
    EXPECT_EQ(Pattern(70000, 2), theme);
}

TEST(VQActorImageTest, FailuresAreToldApart) {
    // A writer that throws gives no blob.
    EXPECT_TRUE(
        VQActorImage::SaveToMemory([](VQStorage&) { VQThrowFileException(VQFileException::diskFull); }).empty());

    // This one good blob serves the later loads too, so there only the exception thrown by the
    // reader decides the result.
    std::vector<uint8_t> blob = VQActorImage::SaveToMemory([](VQStorage& s) { WriteStream(s, u"A", Pattern(10, 1)); });
    bool called = false;
    auto reader = [&](VQStorage&) { called = true; };
    // A refused blob is never read.
    std::vector<uint8_t> cut(blob.begin(), blob.end() - 8);
    // The cut blob still carries its old length word, 8 more than the bytes given.
    EXPECT_EQ(VQActorImage::LoadResult::kOpenFailed, VQActorImage::LoadFromMemory(cut.data(), cut.size(), reader));
    // FromImage packs bytes without asking whether they form a storage, so this blob has a proper
    // header and fails only when its image is opened.
    std::vector<uint8_t> notStorage = VQActorBlob::FromImage(Pattern(9000, 3).data(), 9000);
    EXPECT_EQ(VQActorImage::LoadResult::kOpenFailed,
              VQActorImage::LoadFromMemory(notStorage.data(), notStorage.size(), reader));
    EXPECT_FALSE(called);
    // Damaged archive data and other failures of the reader.
    EXPECT_EQ(VQActorImage::LoadResult::kCorrupt,
              VQActorImage::LoadFromMemory(blob.data(), blob.size(), [](VQStorage&) { throw VQArchiveException(8); }));
    EXPECT_EQ(VQActorImage::LoadResult::kReadFailed,
              VQActorImage::LoadFromMemory(blob.data(), blob.size(),
                                           [](VQStorage&) { VQThrowFileException(VQFileException::hardIO); }));
}
