// The bytecode writer of published presentations: value encodings, the constant pool
// with one- and two-byte references, UTF-8 texts, and the limits of the 16-bit fields.

#include <stdexcept>
#include <string>

#include "foundation/errors/VQException.h"
#include "presentation/publish/VQPresentationDefinition.h"
#include "publish_test_support.h"

using namespace publish_test;
using Def = VQPresentationDefinition;
using PV = VQPushValue;

// Each value goes into a Push record of its own: 0x96, a two-byte length with the low byte first,
// then the entry, made of a type byte and its payload. A double is stored as two 32-bit words,
// high word first, each little-endian: 4294967295.0 is 0x41EFFFFFFFE00000, so its entry reads FF
// FF EF 41 and then 00 00 E0 FF.
TEST(PublishCodeWriter, EveryPushValueKindIsEncodedAsAPlayerReadsIt) {
    struct Case {
        const char* what;
        PV value;
        const char* entry;
    } cases[] = {
        {"delay -1 as unsigned", PV::Double(4294967295.0), "06 FF FF EF 41 00 00 E0 FF"},
        {"zero double", PV::Double(0.0), "06 00 00 00 00 00 00 00 00"},
        {"half", PV::Double(0.5), "06 00 00 E0 3F 00 00 00 00"},
        {"integer", PV::Int(-2), "07 FE FF FF FF"},
        {"float", PV::Float(1.5f), "01 00 00 C0 3F"},
        {"boolean", PV::Bool(true), "05 01"},
        {"null", PV::Null(), "02"},
        {"undefined", PV::Undefined(), "03"},
        {"register", PV::Register(5), "04 05"},
        {"inline UTF-8 text", PV::String(VQString(u"\u00e9\u20ac")), "00 C3 A9 E2 82 AC 00"},
        {"pool name", PV::Constant(VQString(u"mX")), "08 00"},
    };
    for (const Case& c : cases) {
        Def def;
        def.AddName(VQString(u"mX"));
        const Bytes bytes = Write(def, [&](Def& d) { d.Push({c.value}); });
        const Bytes entry = Hex(c.entry);
        // The high length byte is fixed at 0, so an added case must keep its entry under 256
        // bytes.
        EXPECT_EQ(bytes, Cat({Hex("96"), {uint8_t(entry.size()), 0}, entry})) << c.what << ": " << HexText(bytes);
    }
}

TEST(PublishCodeWriter, ThePoolRecordListsUtf8NamesInIndexOrder) {
    Def def;
    def.AddName(VQString(u"_global"));
    def.AddName(VQString(u"\u00dcber"));
    def.AddName(VQString(u"_global"));  // already there
    const Bytes bytes = Write(def, [](Def& d) {
        d.WriteConstantPool();
        d.PushConstant(VQString(u"\u00dcber"), true, true);
    });
    // The record length 0x10 is 16: two bytes of count, eight for _global with its closing zero,
    // and six for the other name, whose first letter takes two bytes in UTF-8. The repeated
    // AddName leaves the count at 2 and the second name at index 1.
    EXPECT_EQ(bytes, Hex("88 10 00 02 00 5F 67 6C 6F 62 61 6C 00 C3 9C 62 65 72 00  96 02 00 08 01"))
        << HexText(bytes);
}

TEST(PublishCodeWriter, MoreThan256NamesSwitchToTwoByteReferences) {
    Def def;
    for (int i = 0; i < 300; ++i) def.AddName(VQString::FromUtf8(std::string("n").append(std::to_string(i))));
    const Bytes bytes = Write(def, [](Def& d) {
        d.WriteConstantPool();
        // Index 255 is the last that fits type 08 with its single byte. 256 needs type 09 and a
        // little-endian word, 00 01, and 299 is 0x012B, written 2B 01. Both forms can share a
        // record, here of 2 + 2 + 3 + 3 = 10 bytes.
        d.Push({PV::Constant(VQString(u"n0")), PV::Constant(VQString(u"n255")), PV::Constant(VQString(u"n256")),
                PV::Constant(VQString(u"n299"))});
    });
    const size_t poolLength = size_t(bytes[1] | bytes[2] << 8);
    EXPECT_EQ(bytes[3] | bytes[4] << 8, 300);
    const Bytes code(bytes.begin() + 3 + long(poolLength), bytes.end());
    EXPECT_EQ(code, Hex("96 0A 00  08 00  08 FF  09 00 01  09 2B 01")) << HexText(code);
}

TEST(PublishCodeWriter, ANameMissingFromThePoolFailsLoudly) {
    Def def;
    def.AddName(VQString(u"known"));
    EXPECT_THROW(Write(def, [](Def& d) { d.PushConstant(VQString(u"unknown"), true, true); }), std::logic_error);
    // A member name is looked up like a pushed constant. The next case has a known member name, so
    // there it must be the value's lookup that throws.
    EXPECT_THROW(Write(def, [](Def& d) { d.SetMemberOfRegister(1, VQString(u"unknown"), PV::Int(1)); }),
                 std::logic_error);
    EXPECT_THROW(Write(def, [](Def& d) { d.SetMemberOfRegister(1, VQString(u"known"), PV::Constant(VQString(u"x"))); }),
                 std::logic_error);
}

TEST(PublishCodeWriter, NamesBeyondTheRoomOfThePoolRecordArePushedInline) {
    Def def;
    // 1000-byte names: 65 fill the record (65,067 bytes), the 66th would pass 65,535.
    for (int i = 0; i < 70; ++i) def.AddName(VQString::FromUtf8(std::string(997, 'a') + std::to_string(100 + i)));
    const VQString late = VQString::FromUtf8(std::string(997, 'a') + "169");
    const VQString early = VQString::FromUtf8(std::string(997, 'a') + "100");
    const Bytes bytes = Write(def, [&](Def& d) {
        d.WriteConstantPool();
        d.Push({PV::Constant(early), PV::Constant(late)});
    });
    ASSERT_GT(bytes.size(), 5u);
    const size_t poolLength = size_t(bytes[1] | bytes[2] << 8);
    EXPECT_EQ(def.GetWrittenPoolCount(), 65u);
    EXPECT_EQ(bytes[3] | bytes[4] << 8, 65);
    EXPECT_EQ(poolLength, 2u + 65u * 1001u);
    const Bytes code(bytes.begin() + 3 + long(poolLength), bytes.end());
    // 0x03EC is 1,004: two bytes for the early name's reference 08 00, then the type byte 00,
    // 1,000 bytes of text and a closing zero for the late name.
    Bytes expected = Hex("96 EC 03 08 00 00");
    const std::string text = late.ToUtf8();
    expected.insert(expected.end(), text.begin(), text.end());
    expected.push_back(0);
    EXPECT_EQ(code, expected);
}

TEST(PublishCodeWriter, FieldsThatWouldOverflowAreReportedNotWritten) {
    Def def;
    def.AddName(VQString(u"x"));
    // A function body of 65,536 bytes.
    EXPECT_THROW(Write(def,
                       [](Def& d) {
                           d.BeginFunction(2, Def::kDefinitionFunctionFlags);
                           for (int i = 0; i < 65536; ++i) d.Action(Def::kPop);
                           d.EndFunction();
                       }),
                 VQArchiveException);
    // A branch over 32,768 bytes; 32,767 still fits.
    EXPECT_THROW(Write(def,
                       [](Def& d) {
                           // The branch offset is a signed 16-bit field, so its reach ends at
                           // 0x7FFF, while the function's size field above is unsigned and goes up
                           // to 65,535. A Pop is one byte, so the loop counts are the sizes in
                           // bytes.
                           const int64_t mark = d.BeginIf();
                           for (int i = 0; i < 32768; ++i) d.Action(Def::kPop);
                           d.EndIf(mark);
                       }),
                 VQArchiveException);
    const Bytes fits = Write(def, [](Def& d) {
        const int64_t mark = d.BeginIf();
        for (int i = 0; i < 32767; ++i) d.Action(Def::kPop);
        d.EndIf(mark);
    });
    EXPECT_EQ(Bytes(fits.begin(), fits.begin() + 5), Hex("9D 02 00 FF 7F"));
    // A Push record over 65,535 bytes.
    const VQString huge = VQString::FromUtf8(std::string(70000, 'b'));
    EXPECT_THROW(Write(def, [&](Def& d) { d.Push({PV::String(huge)}); }), VQArchiveException);
}

TEST(PublishCodeWriter, FunctionsIfsAndRegistersHaveTheirRecordLayouts) {
    Def def;
    def.AddName(VQString(u"x"));
    const Bytes bytes = Write(def, [](Def& d) {
        const int64_t mark = d.BeginIf();
        d.BeginFunction(7, Def::kSceneConstructorFlags);
        d.SetMemberOfRegister(1, VQString(u"x"), PV::Bool(false));
        d.EndFunction();
        d.StoreRegister(1, false);
        d.ClearRegister(4, PV::kNull);
        d.EndIf(mark);
        d.Action(Def::kEnd);
    });
    // The offset 0x22 is 34, counted from the end of the If record: 11 bytes of function header,
    // 10 of body, 4 for StoreRegister and 9 for ClearRegister, which pushes null, stores it and
    // pops it again. The header's own length, 8, leaves out the body, whose size 0A 00 is its last
    // field. The final 00 lies outside the branch.
    EXPECT_EQ(bytes, Hex("9D 02 00 22 00  8E 08 00 00 00 00 07 19 00 0A 00  96 06 00 04 01 08 00 05 00 4F"
                         "  87 01 00 01  96 01 00 02 87 01 00 04 17  00"))
        << HexText(bytes);
}
