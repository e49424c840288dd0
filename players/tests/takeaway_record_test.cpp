// The take-away record's stored form: a record written by hand reads field by field,
// the writer gives the same bytes, and damaged or cut records are refused without
// touching the record they were read into.
#include <gtest/gtest.h>
#include <zlib.h>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "players/takeaway/VQTakeAwayRecord.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "takeaway_test_support.h"

using namespace takeaway_test;
using R = VQTakeAwayImage::Result;

namespace {

// The inner record of the hand-made fixture: every field spelled out.
Bytes HandInner(int flags = 0x1E) {
    // Items 1 to 6 have fixed lengths: marker 0 to 11, presentation id from 12, flags at 40, RECT
    // at 44, colour at 53, frame rate at 57, dictionary at 61. The damage test patches bytes at 12
    // and 61 and cuts at 67, so a field added or resized here moves its targets.
    Bytes b;
    PutString(b, "vqce");                                          // 1 marker
    Put32(b, 1);                                                   // 2 presentation id: version,
    // Sixteen different, rising bytes, 0x10 to 0x1F, so that checking the first and last after
    // reading shows both the order and the extent of the node.
    for (int i = 0; i < 16; ++i) b.push_back(uint8_t(0x10 + i));   //   node,
    Put32(b, 0x11223344);                                          //   counter low,
    Put32(b, 0x55667788);                                          //   counter high
    Put32(b, uint32_t(flags));                                     // 3 flags
    // The first five bits, 10000, give n = 16, and four 16-bit fields follow: 5 + 64 = 69 bits,
    // padded to 9 bytes. The colour after it starts on a whole byte again.
    PutBytes(b, {0x80, 0x00, 0x02, 0xEE, 0x00, 0x00, 0x02, 0x32, 0x80});  // 4 RECT 0 24000 0 18000, n = 16
    Put32(b, 0x336699FF);                                          // 5 background colour
    // Frame rates are fixed point with eight fraction bits, so 30.0 is stored as 0x1E00.
    Put32(b, 30 << 8);                                             // 6 frame rate 30.0
    Put32(b, 1);                                                   // 7 dictionary: version,
    PutString(b, "");                                              //   source name,
    Put32(b, 1);                                                   //   id map version,
    PutBytes(b, {0, 0});                                           //   no definitions
    Put32(b, 1107);                                                // 8 playback chain record:
    Put32(b, 3);                                                   //   class, length, body
    PutBytes(b, {0xAA, 0xBB, 0xCC});
    Put32(b, 0xFFFFFFFFu);                                         // 9 the null record
    Put32(b, 0);
    return b;
}

// Wraps an inner record in the 24-byte header: 12 bytes of marker, then version, raw size and
// stored size. The stored size is measured, but the raw size and the marker are whatever the
// caller claims, which lets the damage test make headers that contradict their data.
Bytes Outer(const Bytes& stored, uint32_t rawSize, const char* magic = "vqce") {
    Bytes b;
    PutString(b, magic);
    Put32(b, 1);
    Put32(b, rawSize);
    Put32(b, uint32_t(stored.size()));
    PutBytes(b, stored);
    return b;
}

// compress() takes the buffer's capacity in size and leaves the length used there, so the
// worst-case buffer is trimmed afterwards. The check is an EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value.
Bytes Deflate(const Bytes& raw) {
    Bytes z(compressBound(uLong(raw.size())));
    uLongf size = uLongf(z.size());
    EXPECT_EQ(compress(z.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
    z.resize(size);
    return z;
}

// The count is compared as well as the result code: a stream that inflates to fewer than rawSize
// bytes still returns Z_OK, and only n shows the shortfall.
Bytes Inflate(const uint8_t* z, size_t size, size_t rawSize) {
    Bytes raw(rawSize);
    uLongf n = uLongf(rawSize);
    EXPECT_EQ(uncompress(raw.data(), &n, z, uLong(size)), Z_OK);
    EXPECT_EQ(n, rawSize);
    return raw;
}

// Reads a little-endian number. Each byte is widened to uint32_t before shifting, so a top byte of
// 0x80 or more does not run into the sign bit of an int. Nothing checks the range: at + 4 must not
// exceed b.size().
uint32_t At32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

TEST(TakeAwayRecord, AHandWrittenRecordReadsFieldByField) {
    Bytes inner = HandInner();
    Bytes image = Outer(inner, uint32_t(inner.size()));  // stored raw: read without zlib
    VQTakeAwayRecord record;
    ASSERT_EQ(VQTakeAwayImage::Read(image.data(), image.size(), record), R::ok);
    // Sixteen node bytes and two 4-byte counter halves make the 24.
    uint8_t id[24];
    record.presentationId.GetBytes(id, 24);
    EXPECT_EQ(id[0], 0x10);
    EXPECT_EQ(id[15], 0x1F);
    EXPECT_EQ(record.presentationId.GetCounterLow(), 0x11223344u);
    EXPECT_EQ(record.presentationId.GetCounterHigh(), 0x55667788u);
    // Live and following are cleared on reading, whatever was saved.
    EXPECT_EQ(record.flags, 0x18);
    EXPECT_EQ(record.movieBounds, VQRect(0, 0, 24000, 18000));
    EXPECT_EQ(record.backgroundColor, 0x336699FFu);
    EXPECT_EQ(record.frameRate, 30 << 8);
    ASSERT_NE(record.GetDictionary(), nullptr);
    EXPECT_EQ(record.GetDictionary()->GetDefinitionCount(), 0);
    EXPECT_EQ(record.playbackChain, (VQTakeAwayObjectRecord{1107, {0xAA, 0xBB, 0xCC}}));
    EXPECT_TRUE(record.snapshotChain.IsNull());

    // The same record compressed reads the same, and a trailer after item 9 (the empty
    // id list the Studio adds) is ignored.
    Bytes withTrailer = inner;
    // The trailer goes in before compression and counts in the raw size, so the sizes agree and
    // only the surplus after item 9 is being tried.
    PutBytes(withTrailer, {1, 0, 0, 0, 0, 0});
    Bytes compressed = Outer(Deflate(withTrailer), uint32_t(withTrailer.size()));
    VQTakeAwayRecord again;
    ASSERT_EQ(VQTakeAwayImage::Read(compressed.data(), compressed.size(), again), R::ok);
    EXPECT_EQ(again.presentationId, record.presentationId);
    EXPECT_EQ(again.playbackChain, record.playbackChain);
}

TEST(TakeAwayRecord, TheWriterGivesTheHandWrittenBytes) {
    // The flags are 0x18 rather than the default 0x1E because reading clears bits 0x06; with the
    // default, the bytes written back could not equal the fixture. The raw size may come from a
    // default HandInner(), as the flags take four bytes whatever their value.
    Bytes image = Outer(HandInner(0x18), uint32_t(HandInner().size()));
    VQTakeAwayRecord record;
    ASSERT_EQ(VQTakeAwayImage::Read(image.data(), image.size(), record), R::ok);
    Bytes written;
    ASSERT_EQ(VQTakeAwayImage::Write(record, written), R::ok);
    // Header: FF FE FF 04 "vqce" in UTF-16LE, version 1, raw size, stored size.
    ASSERT_GE(written.size(), 24u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 12),
              (Bytes{0xFF, 0xFE, 0xFF, 4, 'v', 0, 'q', 0, 'c', 0, 'e', 0}));
    EXPECT_EQ(At32(written, 12), 1u);
    const uint32_t rawSize = At32(written, 16);
    const uint32_t storedSize = At32(written, 20);
    EXPECT_EQ(rawSize, HandInner().size());
    // An exact match: nothing may follow the stored bytes.
    ASSERT_EQ(written.size(), 24u + storedSize);
    // Equal sizes mean the record was stored raw, otherwise it is a zlib stream. Comparing the
    // inner bytes leaves the writer free to choose either form.
    Bytes inner = storedSize == rawSize ? Bytes(written.begin() + 24, written.end())
                                        : Inflate(written.data() + 24, storedSize, rawSize);
    EXPECT_EQ(inner, HandInner(0x18));
}

TEST(TakeAwayRecord, ARecordWithDefinitionsAndSnapshotsRoundTrips) {
    VQTakeAwayRecord record = MakeSmallRecord(7);
    // Three hundred equal bytes make sure that compression pays, which the size comparison below
    // relies on.
    record.snapshotChain = {1107, Bytes(300, 0x5A)};
    record.flags = VQTakeAwayRecord::kFlagLive | VQTakeAwayRecord::kFlagHistory;
    Bytes written;
    ASSERT_EQ(VQTakeAwayImage::Write(record, written), R::ok);
    EXPECT_LT(At32(written, 20), At32(written, 16));  // compressible: stored as zlib

    VQTakeAwayRecord back;
    ASSERT_EQ(VQTakeAwayImage::Read(written.data(), written.size(), back), R::ok);
    EXPECT_EQ(back.presentationId, record.presentationId);
    EXPECT_EQ(back.flags, VQTakeAwayRecord::kFlagHistory);
    EXPECT_EQ(back.movieBounds, record.movieBounds);
    EXPECT_EQ(back.playbackChain, record.playbackChain);
    EXPECT_EQ(back.snapshotChain, record.snapshotChain);
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(back.GetDictionary()->GetDefinition(5));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetFrameCount(), 2);
    EXPECT_EQ(sprite->GetFrameRate(), 12 << 8);
}

TEST(TakeAwayRecord, ARecordWithoutDictionaryOrChainIsNotWritten) {
    // Writing used to give an empty record when there was nothing to write; now it
    // fails and gives no bytes.
    VQTakeAwayRecord empty;
    // Starts with one byte in it, so that finding it empty shows that the failed write cleared it.
    Bytes written = {1};
    EXPECT_EQ(VQTakeAwayImage::Write(empty, written), R::incomplete);
    EXPECT_TRUE(written.empty());
    VQTakeAwayRecord noChain = MakeSmallRecord();
    // Only the chain is removed; the dictionary stays, so the refusal is due to the chain alone.
    noChain.playbackChain = {};
    EXPECT_EQ(VQTakeAwayImage::Write(noChain, written), R::incomplete);
}

TEST(TakeAwayRecord, DamagedRecordsAreRefusedAndLeaveTheRecordAlone) {
    const Bytes inner = HandInner();
    const uint32_t n = uint32_t(inner.size());
    // Both helpers take their bytes by value, so every case damages a copy and the shared inner
    // record and z stay whole.
    auto cut = [](Bytes b, size_t size) {
        b.resize(size);
        return b;
    };
    auto replaced = [](Bytes b, size_t at, std::initializer_list<int> bytes) {
        for (int v : bytes) b[at++] = uint8_t(v);
        return b;
    };
    Bytes otherMagic = inner;
    // Offset 4 is the low byte of the first letter, after the four-byte string prefix. The outer
    // marker stays right, so the fault shows only once the data is inflated.
    otherMagic[4] = 'x';
    // The null record at the end takes 8 bytes, and the chain's record 4 + 4 + 3 = 11, so its
    // class is at chainAt and its length at chainAt + 4.
    const size_t chainAt = inner.size() - 8 - 11;  // the playback chain's record
    Bytes z = Deflate(inner);

    // The expected result also pins the stage that refuses. A header cut at 16 ends after marker
    // and version. Four stored bytes claiming 0x100000 raw ones would need a ratio of 262144 to 1,
    // far beyond deflate's roughly 1032 to 1, so the sizes are refused before inflating; n + 1 is
    // plausible and fails only as badData. Bytes 0x4C 0x04 make class 1100 instead of 1107.
    struct Case {
        const char* what;
        Bytes image;
        R expected;
    } cases[] = {
        {"empty", {}, R::cutShort},
        {"eight zero bytes (an unwritable record)", Bytes(8, 0), R::badMagic},
        {"a viewer file's marker", Outer(inner, n, "vqcv"), R::badMagic},
        {"an 8-bit marker of another text", Bytes{4, 'v', 'q', 'c', 'x'}, R::badMagic},
        {"header cut after the version", cut(Outer(inner, n), 16), R::cutShort},
        {"stored bytes cut", cut(Outer(inner, n), 24 + n - 1), R::cutShort},
        {"raw size over the cap", Outer(z, 0x20000000u), R::badSizes},
        {"raw size beyond zlib's ratio", Outer(Bytes{0x78, 0x9C, 3, 0}, 0x100000), R::badSizes},
        {"raw size wrong for the stream", Outer(z, n + 1), R::badData},
        {"stream damaged", Outer(replaced(z, z.size() / 2, {0xFF, 0xFF, 0xFF}), n), R::badData},
        {"inner marker differs after a good inflation", Outer(Deflate(otherMagic), n), R::badInner},
        {"inner record cut in the dictionary", Outer(cut(inner, 67), 67), R::badInner},
        {"unique id of version 2", Outer(replaced(inner, 12, {2}), n), R::badInner},
        {"dictionary of version 2", Outer(replaced(inner, 61, {2}), n), R::badInner},
        {"chain record of another class", Outer(replaced(inner, chainAt, {0x4C, 0x04}), n), R::badInner},
        {"chain record longer than the data", Outer(replaced(inner, chainAt + 4, {0xFF, 0xFF, 0xFF, 0x7F}), n),
         R::badInner},
        {"null record with a body", Outer(replaced(inner, inner.size() - 4, {1}), n), R::badInner},
        {"snapshot record missing", Outer(cut(inner, inner.size() - 8), n - 8), R::badInner},
    };
    for (const Case& c : cases) {
        // A filled record, made afresh for each case, so that a partial overwrite would show and
        // cannot carry over into the next case.
        VQTakeAwayRecord record = MakeSmallRecord(3);
        const VQUniqueID id = record.presentationId;
        VQRenderDictionary* dictionary = record.GetDictionary();
        EXPECT_EQ(VQTakeAwayImage::Read(c.image.data(), c.image.size(), record), c.expected) << c.what;
        EXPECT_EQ(record.presentationId, id) << c.what;
        // Compares the pointer, not the contents: a refused read must leave the very same
        // dictionary object in place.
        EXPECT_EQ(record.GetDictionary(), dictionary) << c.what;
    }
    // The fixture itself is good, so each case fails for its own damage.
    VQTakeAwayRecord record;
    Bytes good = Outer(inner, n);
    EXPECT_EQ(VQTakeAwayImage::Read(good.data(), good.size(), record), R::ok);
}
