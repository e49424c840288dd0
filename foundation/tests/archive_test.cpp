#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQArray.h"
#include "foundation/collections/VQList.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/object/VQNamedObject.h"
#include "foundation/tests/allocation_probe.h"
#include "foundation/tests/archive_test_util.h"
#include "foundation/uniqueid/VQUniqueID.h"
#include "foundation/uniqueid/VQUniqueIDList.h"

using archive_test::Concat;
using archive_test::Hex;
using archive_test::Load;
using archive_test::Store;

namespace {

constexpr uint32_t kSwf = VQArchive::swfTagMode;

// Writes a version and three words; reads back only the version.
class ArchiveShortReader : public VQObject {
    VQ_DECLARE_CLASS(ArchiveShortReader)
public:
    void Serialize(VQArchive& ar) override {
        if (ar.IsStoring()) {
            for (uint32_t v : {1u, 2u, 3u, 4u}) ar.WriteU32(v);
        } else {
            version = ar.ReadU32();
        }
    }
    uint32_t version = 0;
};

// Reads eight bytes more than it wrote: the reader cuts it back to its tag.
class ArchiveGreedyReader : public VQObject {
    VQ_DECLARE_CLASS(ArchiveGreedyReader)
public:
    void Serialize(VQArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteU32(7);
        } else {
            ar.ReadU32();
            ar.ReadU32();
            ar.ReadU32();
        }
    }
};

// A container of child objects that records the unknown tags met in its body.
class ArchiveContainer : public VQObject {
    VQ_DECLARE_CLASS(ArchiveContainer)
public:
    ~ArchiveContainer() override { children.DeleteAllObjects(); }
    void Serialize(VQArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteU32(uint32_t(children.GetCount()));
            for (VQObject* child : children) ar.WriteObject(child);
            ar.WriteU32(0xC0FFEE);
        } else {
            uint32_t count = ar.ReadU32();
            for (uint32_t i = 0; i < count; ++i)
                if (VQObject* child = ar.ReadObject()) children.AddTail(child);
            trailer = ar.ReadU32();
        }
    }
    void OnUnknownTag(VQArchive& ar, int32_t id, uint32_t length) override {
        unknown.push_back({id, length});
        if (popTagInHandler) ar.SkipToTagEnd();
    }
    VQObList children;
    std::vector<std::pair<int32_t, uint32_t>> unknown;
    uint32_t trailer = 0;
    static inline bool popTagInHandler = false;
};

// Counts its constructions: a typed read must not create a foreign class.
class ArchiveCounted : public VQObject {
    VQ_DECLARE_CLASS(ArchiveCounted)
public:
    ArchiveCounted() {
        ++constructed;
        ++alive;
    }
    ~ArchiveCounted() override { --alive; }
    void Serialize(VQArchive& ar) override {
        if (ar.IsStoring()) ar.WriteU32(1);
        else ar.ReadU32();
    }
    static inline int constructed = 0;
    static inline int alive = 0;
};

// A handler for unknown tags outside any object.
class ArchiveTagHandler : public VQObject {
public:
    void OnUnknownTag(VQArchive&, int32_t id, uint32_t length) override { seen.push_back({id, length}); }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

}  // namespace

VQ_IMPLEMENT_CLASS(ArchiveShortReader, VQObject, 61001, VQSchemaDefault)
VQ_IMPLEMENT_CLASS(ArchiveGreedyReader, VQObject, 61002, VQSchemaDefault)
VQ_IMPLEMENT_CLASS(ArchiveContainer, VQObject, 61003, VQSchemaDefault)
VQ_IMPLEMENT_CLASS(ArchiveCounted, VQObject, 61004, VQSchemaDefault)

// ---- byte layouts ----

static std::vector<uint8_t> Utf16Bytes(char16_t ch, int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), {uint8_t(ch), uint8_t(ch >> 8)});
    return bytes;
}

struct GoldenCase {
    const char* name;
    uint32_t mode;
    bool bigEndian;
    std::function<void(VQArchive&)> write;
    std::vector<uint8_t> bytes;
    std::function<void(VQArchive&)> read;  // checks what it reads back
};

TEST(VQArchive, GoldenBytesBothWays) {
    const std::u16string longText(255, u'x');
    const std::u16string longerText(0x10000, u'y');
    const std::vector<uint8_t> body100(100, 0x5A);
    std::vector<GoldenCase> cases = {
        {"empty string", 0, false, [](VQArchive& a) { a << VQString(); }, Hex("FF FE FF 00"),
         [](VQArchive& a) { EXPECT_TRUE(a.ReadString().IsEmpty()); }},
        {"string of 2", 0, false, [](VQArchive& a) { a << VQString(u"h\u00e9"); }, Hex("FF FE FF 02 68 00 E9 00"),
         [](VQArchive& a) { EXPECT_EQ(a.ReadString(), u"h\u00e9"); }},
        {"string of 255", 0, false, [&](VQArchive& a) { a << VQString(longText); },
         Concat(Hex("FF FE FF FF FF 00"), Utf16Bytes(u'x', 255)),
         [&](VQArchive& a) { EXPECT_EQ(a.ReadString(), VQString(longText)); }},
        {"string of 65536", 0, false, [&](VQArchive& a) { a << VQString(longerText); },
         Concat(Hex("FF FE FF FF FF FF 00 00 01 00"), Utf16Bytes(u'y', 0x10000)),
         [&](VQArchive& a) { EXPECT_EQ(a.ReadString(), VQString(longerText)); }},
        {"count 65534", 0, false, [](VQArchive& a) { a.WriteCount(65534); }, Hex("FE FF"),
         [](VQArchive& a) { EXPECT_EQ(a.ReadCount(), 65534u); }},
        {"count 65535", 0, false, [](VQArchive& a) { a.WriteCount(65535); }, Hex("FF FF FF FF 00 00"),
         [](VQArchive& a) { EXPECT_EQ(a.ReadCount(), 65535u); }},
        {"double 1.0", 0, false, [](VQArchive& a) { a.WriteDouble(1.0); }, Hex("00 00 F0 3F 00 00 00 00"),
         [](VQArchive& a) { EXPECT_EQ(a.ReadDouble(), 1.0); }},
        {"float, u24, u16", 0, false,
         [](VQArchive& a) {
             a.WriteFloat(-2.0f);
             a.WriteU24(0x123456);
             a.WriteU16(0xBEEF);
         },
         Hex("00 00 00 C0 56 34 12 EF BE"),
         [](VQArchive& a) {
             EXPECT_EQ(a.ReadFloat(), -2.0f);
             EXPECT_EQ(a.ReadU24(), 0x123456u);
             EXPECT_EQ(a.ReadU16(), 0xBEEF);
         }},
        {"bits then byte", 0, false,
         [](VQArchive& a) {
             a.WriteBits(5, 3);
             a.WriteBits(1, 1);
             a.WriteU8(0xAA);
         },
         Hex("B0 AA"),
         [](VQArchive& a) {
             EXPECT_EQ(a.ReadUBits(3), 5u);
             EXPECT_EQ(a.ReadUBits(1), 1u);
             EXPECT_EQ(a.ReadU8(), 0xAA);
         }},
        {"signed bits", 0, false,
         [](VQArchive& a) {
             a.WriteBits(-3, 4);
             a.WriteBits(3, 4);
             a.FlushBits();
         },
         Hex("D3"),
         [](VQArchive& a) {
             EXPECT_EQ(a.ReadSBits(4), -3);
             EXPECT_EQ(a.ReadSBits(4), 3);
         }},
        {"colour with alpha", 0, false, [](VQArchive& a) { a.WriteRGBA(0x11223344); }, Hex("11 22 33 44"),
         [](VQArchive& a) { EXPECT_EQ(a.ReadRGBA(), 0x11223344u); }},
        {"colour without alpha", 0, false,
         [](VQArchive& a) {
             a.SetAlpha(false);
             a.WriteRGBA(0x11223344);
         },
         Hex("11 22 33"),
         [](VQArchive& a) {
             a.SetAlpha(false);
             EXPECT_EQ(a.ReadRGBA(), 0x112233FFu);
         }},
        {"C string", 0, false, [](VQArchive& a) { a.WriteCString("ab"); }, Hex("61 62 00"),
         [](VQArchive& a) { EXPECT_EQ(a.ReadCString(), "ab"); }},
        {"SWF short tag 28", kSwf, false,
         [](VQArchive& a) {
             a.BeginWriteTag(28, true);
             a.WriteU16(0x0102);
             a.EndWriteTag();
         },
         Hex("02 07 02 01"),
         [](VQArchive& a) {
             EXPECT_EQ(a.BeginReadTag(), 28);
             EXPECT_EQ(a.GetTagLength(), 2u);
             EXPECT_EQ(a.ReadU16(), 0x0102);
             a.SkipToTagEnd();
         }},
        {"SWF long tag 2", kSwf, false,
         [&](VQArchive& a) {
             a.BeginWriteTag(2);
             a.Write(body100.data(), 100);
             a.EndWriteTag();
         },
         Concat(Hex("BF 00 64 00 00 00"), body100),
         [&](VQArchive& a) {
             EXPECT_EQ(a.BeginReadTag(), 2);
             EXPECT_EQ(a.GetTagLength(), 100u);
             EXPECT_EQ(a.ReadTagRemainder(), body100);
         }},
        {"document null object", 0, false, [](VQArchive& a) { a.WriteObject(nullptr); },
         Hex("FF FF FF FF 00 00 00 00"), [](VQArchive& a) { EXPECT_EQ(a.ReadObject(), nullptr); }},
        {"action records", kSwf, false,
         [](VQArchive& a) {
             a.BeginAction(0x07);
             a.BeginAction(0x96);
             a.WriteU8(0);
             a.WriteU16(0x4241);
             a.EndAction();
         },
         Hex("07 96 03 00 00 41 42"), [](VQArchive& a) { EXPECT_EQ(a.ReadU8(), 0x07); }},
        {"big-endian numbers", 0, true,
         [](VQArchive& a) {
             a.WriteU16(0x1234);
             a.WriteU32(0x01020304);
             a.WriteDouble(1.0);
         },
         Hex("12 34 01 02 03 04 3F F0 00 00 00 00 00 00"),
         [](VQArchive& a) {
             EXPECT_EQ(a.ReadU16(), 0x1234);
             EXPECT_EQ(a.ReadU32(), 0x01020304u);
             EXPECT_EQ(a.ReadDouble(), 1.0);
         }},
        {"big-endian count and string", 0, true,
         [](VQArchive& a) {
             a.WriteCount(65535);
             a << VQString(u"A");
         },
         // The prefix words turn around; the characters stay little-endian.
         Hex("FF FF 00 00 FF FF FF FF FE 01 41 00"),
         [](VQArchive& a) {
             EXPECT_EQ(a.ReadCount(), 65535u);
             EXPECT_EQ(a.ReadString(), u"A");
         }},
        {"big-endian document tag", 0, true,
         [](VQArchive& a) {
             a.BeginWriteTag(0x0102);
             a.WriteU8(9);
             a.EndWriteTag();
         },
         Hex("00 00 01 02 00 00 00 01 09"),
         [](VQArchive& a) {
             EXPECT_EQ(a.BeginReadTag(), 0x0102);
             EXPECT_EQ(a.GetTagLength(), 1u);
         }},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Store(c.write, c.mode, c.bigEndian), c.bytes);
        // A small buffer makes reads cross refills and bypass the buffer.
        for (int bufferSize : {4096, 128}) Load(c.bytes, c.read, c.mode, c.bigEndian, bufferSize);
    }
}

TEST(VQArchive, EightBitStringsAreWindows1252) {
    Load(Hex("03 61 E9 80 FF 04 00 41 42 43 44"), [](VQArchive& a) {
        EXPECT_EQ(a.ReadString(), u"a\u00e9\u20ac");
        EXPECT_EQ(a.ReadString(), u"ABCD");
    });
}

TEST(VQArchive, StoredObjectCarriesClassIdAndLength) {
    VQNamedObject named;
    named.SetName(VQString(u"ab"));
    named.SetValue(0x01020304);
    std::vector<uint8_t> bytes = Store([&](VQArchive& a) { a.WriteObject(&named); });
    // id 2003, length 20: version, name, empty display name, value.
    EXPECT_EQ(bytes, Hex("D3 07 00 00 14 00 00 00 01 00 00 00 FF FE FF 02 61 00 62 00 FF FE FF 00 04 03 02 01"));
    Load(bytes, [](VQArchive& a) {
        std::unique_ptr<VQNamedObject> back(a.ReadObjectOf<VQNamedObject>());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetName(), u"ab");
        EXPECT_EQ(back->GetValue(), 0x01020304u);
    });
}

TEST(VQArchive, NestedTagsGetTheirLengthsPatched) {
    for (uint32_t mode : {0u, kSwf}) {
        SCOPED_TRACE(mode);
        std::vector<uint8_t> bytes = Store(
            [](VQArchive& a) {
                a.BeginWriteTag(40);
                a.WriteU8(1);
                a.BeginWriteTag(41);
                a.WriteU32(2);
                a.EndWriteTag();
                a.WriteU8(3);
                a.EndWriteTag();
                a.WriteU8(4);
            },
            mode, false, 128);
        Load(bytes,
             [](VQArchive& a) {
                 EXPECT_EQ(a.BeginReadTag(), 40);
                 uint32_t outer = a.GetTagLength();
                 EXPECT_EQ(a.ReadU8(), 1);
                 EXPECT_EQ(a.BeginReadTag(), 41);
                 EXPECT_EQ(a.GetTagLength(), 4u);
                 a.SkipToTagEnd();
                 EXPECT_EQ(a.ReadU8(), 3);
                 EXPECT_EQ(a.GetTagBytesLeft(), 0u);
                 a.SkipToTagEnd();
                 EXPECT_EQ(a.ReadU8(), 4);
                 EXPECT_EQ(outer, a.IsSWFTagMode() ? 1u + 6u + 4u + 1u : 1u + 8u + 4u + 1u);
             },
             mode);
    }
}

TEST(VQArchive, SwfTagIdAbove1023IsRefusedBeforeWriting) {
    VQMemoryFile file(4096);
    VQArchive archive(&file, kSwf);
    try {
        archive.BeginWriteTag(1024);
        FAIL() << "no exception";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, 9);
    }
    archive.Close();
    EXPECT_EQ(file.GetLength(), 0);
}

TEST(VQArchive, ShortSwfHeaderRefusesABodyOf63Bytes) {
    VQMemoryFile file(4096);
    VQArchive archive(&file, kSwf);
    archive.BeginWriteTag(1, true);
    for (int i = 0; i < 63; ++i) archive.WriteU8(0);
    EXPECT_THROW(archive.EndWriteTag(), VQArchiveException);
}

TEST(VQArchive, ReadingPastTheEndThrowsCause3) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::function<void(VQArchive&)> read;
    };
    std::vector<Case> cases = {
        {"object from nothing", {}, [](VQArchive& a) { delete a.ReadObject(); }},
        {"u32 from 2 bytes", Hex("01 02"), [](VQArchive& a) { a.ReadU32(); }},
        {"double from 7 bytes", Hex("00 00 00 00 00 00 00"), [](VQArchive& a) { a.ReadDouble(); }},
        {"string longer than the data", Hex("FF FE FF 05 41 00"), [](VQArchive& a) { a.ReadString(); }},
        {"huge string length", Hex("FF FE FF FF FF FF FF FF FF 7F 41 00"), [](VQArchive& a) { a.ReadString(); }},
        {"huge 8-bit length", Hex("FF FF FF FF FF FF 7F 41"), [](VQArchive& a) { a.ReadString(); }},
        {"count past the data", Hex("FF FF"), [](VQArchive& a) { a.ReadCount(); }},
        {"bytes past the data", Hex("01 02 03"), [](VQArchive& a) { a.ReadBytes(0xFFFFFFFF); }},
        {"C string without NUL", Hex("41 42"), [](VQArchive& a) { a.ReadCString(); }},
        {"bits past the data", Hex("FF"), [](VQArchive& a) { a.ReadUBits(9); }},
        {"tag header cut", Hex("01 00 00 00 05"), [](VQArchive& a) { a.BeginReadTag(); }},
        {"object body cut", Hex("D3 07 00 00 18 00 00 00 01 00 00 00 FF FE"), [](VQArchive& a) { delete a.ReadObject(); }},
        {"list with a huge count", Hex("D6 07 00 00 06 00 00 00 FF FF FF FF FF FF"),
         [](VQArchive& a) { delete a.ReadObject(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Load(c.bytes, c.read);
            ADD_FAILURE() << "no exception";
        } catch (const VQArchiveException& e) {
            EXPECT_EQ(e.m_cause, 3) << e.what();
        }
    }
}

// A small document: a list holding named objects, an id list and an array of more.
static std::vector<uint8_t> SampleDocument(bool bigEndian) {
    VQObList list;
    VQObArray array;
    VQUniqueIDList ids;
    std::vector<std::unique_ptr<VQNamedObject>> named;
    for (int i = 0; i < 4; ++i) {
        named.push_back(std::make_unique<VQNamedObject>());
        named.back()->SetName(VQString::Formatted(u"object %d \u00e9", i));
        named.back()->SetValue(uint32_t(i * 1000));
        if (i % 2)
            array.Add(named.back().get());
        else
            list.AddTail(named.back().get());
        ids.AddTail(VQUniqueID());
    }
    list.AddTail(&ids);
    list.AddTail(&array);
    list.AddTail(nullptr);
    return Store([&](VQArchive& a) { a.WriteObject(&list); }, VQArchive::store, bigEndian);
}

// Truncated, random and damaged archives end in the archive's or the file's exception,
// never in a crash or another exception, and cost no more memory than their size.
TEST(VQArchive, DamagedDocumentsFailCleanlyWithinTheirSize) {
    std::mt19937 rng(4321);
    size_t largest = 0;
    int failures = 0;
    for (bool big : {false, true}) {
        const std::vector<uint8_t> good = SampleDocument(big);
        auto readAll = [&](const std::vector<uint8_t>& bytes, int bufferSize) {
            largest = std::max(largest, allocation_probe::LargestDuring([&] {
                try {
                    Load(
                        bytes,
                        [](VQArchive& a) {
                            for (int i = 0; i < 4; ++i) VQDeleteUnownedObject(a.ReadObject());
                        },
                        VQArchive::load, big, bufferSize);
                } catch (const VQException&) {
                    ++failures;
                }
            }));
        };
        // The whole document reads back.
        Load(good, [](VQArchive& a) {
            VQObject* object = a.ReadObject();
            ASSERT_TRUE(VQDynamicCast<VQObList>(object));
            EXPECT_EQ(static_cast<VQObList*>(object)->GetCount(), 5);
            VQDeleteUnownedObject(object);
        }, VQArchive::load, big);
        for (size_t length = 0; length < good.size(); ++length)
            readAll(std::vector<uint8_t>(good.begin(), good.begin() + long(length)), length % 2 ? 128 : 4096);
        for (int round = 0; round < 2000; ++round) {
            std::vector<uint8_t> bad = good;
            if (round % 4 == 0) {
                bad.resize(rng() % 400);
                for (auto& b : bad) b = uint8_t(rng());
            } else {
                for (int i = 0, n = 1 + int(rng() % 4); i < n; ++i) {
                    uint8_t& b = bad[rng() % bad.size()];
                    b = round % 3 ? uint8_t(rng()) : 0xFF;  // 0xFF makes huge counts and lengths
                }
            }
            readAll(bad, round % 2 ? 128 : 4096);
        }
    }
    EXPECT_GT(failures, 0);
    if (!allocation_probe::Available()) GTEST_SKIP() << "allocation sizes are watched in sanitizer builds only";
    EXPECT_LT(largest, size_t(1) << 20);
}

TEST(VQArchive, BodyThatReadsLessOrMoreLeavesTheArchiveAtItsTagEnd) {
    ArchiveShortReader shortOne;
    ArchiveGreedyReader greedy;
    std::vector<uint8_t> bytes = Store([&](VQArchive& a) {
        a.WriteObject(&shortOne);
        a.WriteObject(&greedy);
        a.WriteU32(0xFEEDFACE);
        a.WriteU32(0x12345678);
    });
    Load(bytes, [](VQArchive& a) {
        std::unique_ptr<VQObject> first(a.ReadObject());
        ASSERT_TRUE(VQDynamicCast<ArchiveShortReader>(first.get()));
        EXPECT_EQ(static_cast<ArchiveShortReader*>(first.get())->version, 1u);
        EXPECT_FALSE(a.LastObjectRanPastItsTag());
        std::unique_ptr<VQObject> second(a.ReadObject());
        EXPECT_TRUE(VQDynamicCast<ArchiveGreedyReader>(second.get()));
        EXPECT_TRUE(a.LastObjectRanPastItsTag());
        EXPECT_EQ(a.ReadU32(), 0xFEEDFACEu);
        EXPECT_EQ(a.ReadU32(), 0x12345678u);
        EXPECT_EQ(a.GetTagDepth(), 0);
    });
}

// A stranger's tag inside a body: an object of a class this build lacks.
static std::vector<uint8_t> ContainerWithUnknownChild() {
    return Store([](VQArchive& a) {
        a.BeginWriteTag(61003);  // ArchiveContainer
        a.WriteU32(2);
        a.BeginWriteTag(59999);  // unregistered
        a.WriteU32(0xDEAD);
        a.WriteU16(0xBEEF);
        a.EndWriteTag();
        ArchiveCounted child;
        a.WriteObject(&child);
        a.WriteU32(0xC0FFEE);
        a.EndWriteTag();
        a.WriteU32(0x600D);
    });
}

TEST(VQArchive, UnknownTagInsideABodyReachesItsObjectAndReadingGoesOn) {
    for (bool popInHandler : {false, true}) {
        SCOPED_TRACE(popInHandler);
        // A handler that pops the tag itself must not send the reader back to the start.
        ArchiveContainer::popTagInHandler = popInHandler;
        Load(ContainerWithUnknownChild(), [](VQArchive& a) {
            std::unique_ptr<ArchiveContainer> container(a.ReadObjectOf<ArchiveContainer>());
            ASSERT_TRUE(container);
            ASSERT_EQ(container->unknown.size(), 1u);
            EXPECT_EQ(container->unknown[0], std::make_pair(59999, 6u));
            EXPECT_EQ(container->children.GetCount(), 1);
            EXPECT_EQ(container->trailer, 0xC0FFEEu);
            EXPECT_EQ(a.ReadU32(), 0x600Du);
        });
    }
    ArchiveContainer::popTagInHandler = false;
}

TEST(VQArchive, UnknownTagOutsideObjectsGoesToTheTagHandler) {
    std::vector<uint8_t> bytes = Store([](VQArchive& a) {
        a.BeginWriteTag(59998);
        a.WriteU8(1);
        a.EndWriteTag();
        a.WriteU8(2);
    });
    ArchiveTagHandler handler;
    Load(bytes, [&](VQArchive& a) {
        a.SetTagHandler(&handler);
        EXPECT_EQ(a.ReadObject(), nullptr);
        EXPECT_EQ(a.ReadU8(), 2);
    });
    ASSERT_EQ(handler.seen.size(), 1u);
    EXPECT_EQ(handler.seen[0], std::make_pair(59998, 1u));
}

TEST(VQArchive, TypedReadRefusesAForeignClassWithoutCreatingIt) {
    ArchiveCounted counted;
    std::vector<uint8_t> bytes = Store([&](VQArchive& a) {
        a.WriteObject(&counted);
        a.WriteObject(nullptr);
    });
    int before = ArchiveCounted::constructed;
    Load(bytes, [](VQArchive& a) {
        try {
            delete a.ReadObjectOf<VQNamedObject>();
            FAIL() << "no exception";
        } catch (const VQArchiveException& e) {
            EXPECT_EQ(e.m_cause, 10);
            EXPECT_NE(e.m_detail.Find(u"ArchiveCounted"), -1);
        }
    });
    EXPECT_EQ(ArchiveCounted::constructed, before);
    // The expected class and its base classes accept it; the null object reads as null.
    Load(bytes, [](VQArchive& a) {
        std::unique_ptr<VQObject> any(a.ReadObjectOf<VQObject>());
        EXPECT_TRUE(any);
        EXPECT_EQ(a.ReadObjectOf<VQNamedObject>(), nullptr);
    });
}

TEST(VQArchive, ObjectsOfAFailedContainerLoadAreFreed) {
    // A list of two objects and a nested array whose second element is cut short.
    ArchiveCounted counted;
    std::vector<uint8_t> bytes = Store([&](VQArchive& a) {
        a.BeginWriteTag(2006);  // VQObList
        a.WriteCount(3);
        a.WriteObject(&counted);
        a.WriteObject(&counted);
        a.BeginWriteTag(2005);  // VQObArray
        a.WriteCount(2);
        a.WriteObject(&counted);
        a.BeginWriteTag(61004);
        a.EndWriteTag();
        a.EndWriteTag();
        a.EndWriteTag();
    });
    int alive = ArchiveCounted::alive;
    EXPECT_THROW(Load(bytes, [](VQArchive& a) { delete a.ReadObject(); }), VQArchiveException);
    EXPECT_EQ(ArchiveCounted::alive, alive);
    // A list that already held objects keeps them, without what the failed load added.
    VQObList list;
    list.AddTail(&counted);
    std::vector<uint8_t> body(bytes.begin() + 8, bytes.end());
    EXPECT_THROW(Load(body, [&](VQArchive& a) { list.Serialize(a); }), VQArchiveException);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(ArchiveCounted::alive, alive);
    // A list read whole whose tag claims more than the file can reach.
    std::vector<uint8_t> whole = Store([&](VQArchive& a) {
        a.BeginWriteTag(2006);
        a.WriteCount(1);
        a.WriteObject(&counted);
        a.EndWriteTag();
    });
    whole[4] = whole[5] = whole[6] = whole[7] = 0xFF;
    EXPECT_THROW(Load(whole, [](VQArchive& a) { delete a.ReadObject(); }), VQFileException);
    EXPECT_EQ(ArchiveCounted::alive, alive);
}

TEST(VQArchive, UnknownClassVersionThrowsCause8) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"named object version 2", Hex("D3 07 00 00 04 00 00 00 02 00 00 00")},
        {"unique id version 0", Hex("BF 0B 00 00 04 00 00 00 00 00 00 00")},
        {"unique id list version 9", Hex("E1 07 00 00 04 00 00 00 09 00 00 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Load(c.bytes, [](VQArchive& a) { delete a.ReadObject(); });
            ADD_FAILURE() << "no exception";
        } catch (const VQArchiveException& e) {
            EXPECT_EQ(e.m_cause, 8);
        }
    }
}

TEST(VQArchive, DeepNestingStopsWithAnErrorNotACrash) {
    // 1000 containers, each holding the next.
    std::vector<uint8_t> bytes = Store([](VQArchive& a) {
        for (int i = 0; i < 1000; ++i) {
            a.BeginWriteTag(61003);
            a.WriteU32(1);
        }
        for (int i = 0; i < 1000; ++i) {
            a.WriteU32(0);
            a.EndWriteTag();
        }
    });
    try {
        Load(bytes, [](VQArchive& a) { delete a.ReadObject(); });
        FAIL() << "no exception";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, 11);
    }
}

TEST(VQArchive, RandomValuesRoundTripWithSmallBuffers) {
    // One script of values drives the writer and the checker, in both byte orders and
    // with buffers small enough that values straddle refills and large blocks bypass.
    std::mt19937 rng(1234);
    struct Op {
        int kind;
        uint32_t value;
        int bits;
        std::vector<uint8_t> block;
    };
    std::vector<Op> ops;
    for (int i = 0; i < 3000; ++i) {
        Op op{int(rng() % 9), uint32_t(rng()), int(rng() % 31) + 1, {}};
        if (op.kind == 8) op.block.resize(rng() % 700, uint8_t(rng()));
        ops.push_back(op);
    }
    auto masked = [](const Op& op) { return op.value & (op.bits == 32 ? ~0u : (1u << op.bits) - 1); };
    auto write = [&](VQArchive& a) {
        for (const Op& op : ops) {
            switch (op.kind) {
            case 0: a.WriteU8(uint8_t(op.value)); break;
            case 1: a.WriteU16(uint16_t(op.value)); break;
            case 2: a.WriteU32(op.value); break;
            case 3: a.WriteDouble(double(op.value) / 7.0); break;
            case 4: a.WriteCount(op.value % 3 ? op.value % 70000 : op.value); break;
            case 5: a.WriteUBits(masked(op), op.bits); break;
            case 6: a << VQString::Formatted(u"s%u", op.value); break;
            case 7: a.WriteU24(op.value & 0xFFFFFF); break;
            case 8: a.Write(op.block.data(), uint32_t(op.block.size())); break;
            }
        }
    };
    auto read = [&](VQArchive& a) {
        for (const Op& op : ops) {
            switch (op.kind) {
            case 0: ASSERT_EQ(a.ReadU8(), uint8_t(op.value)); break;
            case 1: ASSERT_EQ(a.ReadU16(), uint16_t(op.value)); break;
            case 2: ASSERT_EQ(a.ReadU32(), op.value); break;
            case 3: ASSERT_EQ(a.ReadDouble(), double(op.value) / 7.0); break;
            case 4: ASSERT_EQ(a.ReadCount(), op.value % 3 ? op.value % 70000 : op.value); break;
            case 5: ASSERT_EQ(a.ReadUBits(op.bits), masked(op)); break;
            case 6: ASSERT_EQ(a.ReadString(), VQString::Formatted(u"s%u", op.value)); break;
            case 7: ASSERT_EQ(a.ReadU24(), op.value & 0xFFFFFF); break;
            case 8: ASSERT_EQ(a.ReadBytes(uint32_t(op.block.size())), op.block); break;
            }
        }
    };
    for (bool big : {false, true}) {
        for (int bufferSize : {128, 200, 4096}) {
            SCOPED_TRACE(testing::Message() << "big-endian " << big << ", buffer " << bufferSize);
            std::vector<uint8_t> bytes = Store(write, 0, big, bufferSize);
            Load(bytes, read, VQArchive::load, big, bufferSize == 200 ? 128 : bufferSize);
        }
    }
}

TEST(VQArchive, BitCounts) {
    struct Case {
        int32_t value;
        int unsignedBits;
        int signedBits;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 1},
                                           {1, 1, 2},
                                           {5, 3, 4},
                                           {-1, 32, 2},
                                           {-2, 32, 2},
                                           {-3, 32, 3},
                                           {-4, 32, 3},
                                           {-5, 32, 4},
                                           {0x7FFFFFFF, 31, 32},
                                           {int32_t(0x80000000), 32, 32}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(VQCountBits(uint32_t(c.value)), c.unsignedBits);
        EXPECT_EQ(VQCountSignedBits(c.value), c.signedBits);
    }
}

TEST(VQArchive, PositionCountsBufferedBytes) {
    VQMemoryFile file(4096);
    VQArchive archive(&file, VQArchive::store);
    archive.WriteU32(1);
    archive.WriteU16(2);
    EXPECT_EQ(archive.GetPosition(), 6);
    EXPECT_EQ(archive.Flush(), 6);
    archive.Close();
    VQArchive reader(&file, VQArchive::load);
    file.Seek(0, 0);
    reader.ReadU16();
    EXPECT_EQ(reader.GetPosition(), 2);
    // Flush puts the file back at the logical position.
    EXPECT_EQ(reader.Flush(), 2);
    EXPECT_EQ(file.GetPosition(), 2);
}

TEST(VQArchive, SeekWithoutAFileIsAnErrorNotACrash) {
    VQArchive archive(static_cast<VQFile*>(nullptr), VQArchive::load);
    EXPECT_THROW(archive.Seek(0, 0), VQFileException);
    EXPECT_THROW(archive.ReadU8(), VQArchiveException);
}
