#include <gtest/gtest.h>

#include <memory>

#include "swf/tests/SwfTestDoubles.h"
#include "swf/tests/SwfTestSupport.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderRemoveObject.h"

namespace {

std::unique_ptr<VQRenderPlaceObject> Read(int code, const Bytes& body, uint16_t version = 8) {
    return std::unique_ptr<VQRenderPlaceObject>(ReadTagAs<VQRenderPlaceObject>(code, body, version));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

TEST(VQRenderPlaceObject, MoveOnly) {
    auto p = Read(26, {0x01, 0x05, 0x00});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetDepth(), 5);
    EXPECT_EQ(p->GetPlaceFlags(), 0x01u);
    EXPECT_EQ(p->GetCharacterId(), VQRenderPlaceObject::kNoCharacter);
    EXPECT_EQ(WrittenBody(*p), (Bytes{0x01, 0x05, 0x00}));
    TestDisplayObject target;
    p->Execute(&target, 0, 0);
    EXPECT_EQ(target.log, std::vector<std::string>{"place 5"});
}

TEST(VQRenderPlaceObject, InstanceNameFlag) {
    auto empty = Read(26, {0x20, 0x01, 0x00, 0x00});
    EXPECT_TRUE(empty->GetPlaceFlags() & VQRenderPlaceObject::flagUnnamed);
    auto named = Read(26, {0x20, 0x01, 0x00, 'b', 'o', 'x', '1', 0x00});
    EXPECT_FALSE(named->GetPlaceFlags() & VQRenderPlaceObject::flagUnnamed);
    EXPECT_EQ(named->GetInstanceName(), u"box1");
    // A name without NUL ends at the tag's end.
    auto unterminated = Read(26, {0x20, 0x01, 0x00, 'a', 'b'});
    EXPECT_EQ(unterminated->GetInstanceName(), u"ab");
}

// Texts of version 5 movies are Windows-1252, of later ones UTF-8.
TEST(VQRenderPlaceObject, InstanceNamesAreDecodedByTheVersion) {
    EXPECT_EQ(Read(26, {0x20, 0x01, 0x00, 'b', 0xE9, 0x80, 0x00}, 5)->GetInstanceName(), u"b\u00e9\u20ac");
    EXPECT_EQ(Read(26, {0x20, 0x01, 0x00, 'b', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x00}, 6)->GetInstanceName(),
              u"b\u00e9\u20ac");
}

TEST(VQRenderPlaceObject, ClipActionEventWordsFollowTheVersion) {
    // One load handler of 3 action bytes.
    const Bytes actions = {0x06, 0x07, 0x00};
    Bytes v5 = {0x80, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00};
    v5.insert(v5.end(), actions.begin(), actions.end());
    v5.insert(v5.end(), {0x00, 0x00});
    auto p5 = Read(26, v5, 5);
    ASSERT_TRUE(p5->GetClipAction(0));
    EXPECT_EQ(p5->GetClipAction(0)->GetLength(), 3);
    EXPECT_EQ(WrittenBody(*p5, 5), v5);

    Bytes v6 = {0x80, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};
    v6.insert(v6.end(), actions.begin(), actions.end());
    v6.insert(v6.end(), {0x00, 0x00, 0x00, 0x00});
    auto p6 = Read(26, v6, 6);
    ASSERT_TRUE(p6->GetClipAction(0));
    EXPECT_EQ(WrittenBody(*p6, 6), v6);
}

TEST(VQRenderPlaceObject, KeyPressActions) {
    Bytes ten(10, 0x07);
    ten.back() = 0x00;
    Bytes body = {0x80, 0x01, 0x00, 0x00, 0x00};
    PutU32(body, 0x20000);
    PutU32(body, 0x20000);
    PutU32(body, 11);
    body.push_back(13);
    body.insert(body.end(), ten.begin(), ten.end());
    PutU32(body, 0);
    auto p = Read(26, body, 8);
    ASSERT_TRUE(p->GetKeyActions());
    ASSERT_EQ(p->GetKeyActions()->count(13), 1u);
    EXPECT_EQ(p->GetKeyActions()->at(13)->GetLength(), 10);
    EXPECT_EQ(WrittenBody(*p, 8), body);
}

TEST(VQRenderPlaceObject, ARecordForSeveralEventsServesEachOfThem) {
    // Mouse down and mouse up (bits 4 and 5) in one record, as compilers write them.
    Bytes body = {0x80, 0x01, 0x00, 0x00, 0x00};
    PutU32(body, 0x30);
    PutU32(body, 0x30);
    PutU32(body, 2);
    body.insert(body.end(), {0x07, 0x00});
    PutU32(body, 0);
    auto p = Read(26, body, 8);
    ASSERT_TRUE(p->GetClipAction(4));
    ASSERT_TRUE(p->GetClipAction(5));
    EXPECT_EQ(p->GetClipAction(4)->GetLength(), 2);
    EXPECT_EQ(p->GetClipAction(0), nullptr);
}

// The all-events word decides which events fire: a record's events outside it are
// dropped, and a word of 0 leaves the placement without clip actions.
TEST(VQRenderPlaceObject, TheAllEventsWordMasksTheRecords) {
    struct Case {
        uint32_t all;
        bool load, enterFrame, keyPress;
    };
    const Case cases[] = {{0x20003, true, true, true}, {0x00001, true, false, false}, {0, false, false, false}};
    for (const Case& c : cases) {
        Bytes body = {0x80, 0x01, 0x00, 0x00, 0x00};
        PutU32(body, c.all);
        PutU32(body, 0x03);  // load and enterFrame in one record
        PutU32(body, 2);
        body.insert(body.end(), {0x07, 0x00});
        PutU32(body, 0x20000);  // a key press: its key code is read whatever the mask
        PutU32(body, 3);
        body.insert(body.end(), {13, 0x06, 0x00});
        PutU32(body, 0x02);  // enterFrame alone
        PutU32(body, 2);
        body.insert(body.end(), {0x09, 0x00});
        PutU32(body, 0);
        auto p = Read(26, body, 8);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetClipAction(0) != nullptr, c.load) << c.all;
        ASSERT_EQ(p->GetClipAction(1) != nullptr, c.enterFrame) << c.all;
        if (c.enterFrame) {
            // Both records, each a block of its own (each may carry its own constant pool),
            // and so again after writing.
            auto again = Read(26, WrittenBody(*p, 8), 8);
            for (const VQRenderPlaceObject* placement : {p.get(), again.get()}) {
                const VQRenderDoAction* first = placement->GetClipAction(1);
                ASSERT_TRUE(first && first->GetNextBlock());
                EXPECT_EQ(first->GetActionBytes()[0], 0x07);
                EXPECT_EQ(first->GetNextBlock()->GetActionBytes()[0], 0x09);
                EXPECT_EQ(first->GetNextBlock()->GetNextBlock(), nullptr);
            }
        }
        EXPECT_EQ(p->GetKeyActions() && p->GetKeyActions()->count(13) == 1, c.keyPress) << c.all;
    }
}

TEST(VQRenderPlaceObject, ClipActionsRunningPastTheTagStop) {
    Bytes body = {0x80, 0x01, 0x00, 0x00, 0x00};
    PutU32(body, 0x01);
    PutU32(body, 0x01);
    PutU32(body, 0x7FFFFFFF);  // far more than the tag holds
    body.insert(body.end(), {0x07, 0x00});
    auto p = Read(26, body, 8);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetClipAction(0), nullptr);
}

TEST(VQRenderPlaceObject, PlaceObject3BlendModeAndFilters) {
    // Flags: character (0x02) | filters (0x100) | blend mode (0x200); depth 2; char 7;
    // one blur filter (id 1, 9 bytes) and one of an unknown id; blend mode 1 (normal).
    Bytes blur = {1, 0, 0, 0, 1, 0, 0, 0, 0x20};
    // An unknown filter id leaves an empty entry and reads nothing more for it.
    Bytes body = Concat({{0x02, 0x03, 0x02, 0x00, 0x07, 0x00, 0x02, 0x01}, blur, {0x09, 0x05}});
    auto p = Read(70, body);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->GetFilters().size(), 2u);
    EXPECT_TRUE(p->GetFilters()[0].present);
    EXPECT_EQ(p->GetFilters()[0].bytes, blur);
    EXPECT_FALSE(p->GetFilters()[1].present);
    EXPECT_EQ(p->GetBlendMode(), 5);
    // Written back without the empty entry.
    EXPECT_EQ(WrittenBody(*p), Concat({{0x02, 0x03, 0x02, 0x00, 0x07, 0x00, 0x01, 0x01}, blur, {0x05}}));

    auto blend = Read(70, {0x02, 0x02, 0x02, 0x00, 0x07, 0x00, 0x01});
    EXPECT_EQ(blend->GetBlendMode(), 0);
    auto multiply = Read(70, {0x02, 0x02, 0x02, 0x00, 0x07, 0x00, 0x03});
    EXPECT_EQ(multiply->GetBlendMode(), 3);
    EXPECT_EQ(WrittenBody(*multiply), (Bytes{0x02, 0x02, 0x02, 0x00, 0x07, 0x00, 0x03}));
}

TEST(VQRenderPlaceObject, PlaceObjectOneUsesTheColourTransformWithoutAlpha) {
    // char 3, depth 1, identity matrix (0x00), then CXFORM: HasAdd 1, HasMult 0, 9 bits,
    // red add 255, green add 0, blue add -255 (public CXFORM: three terms).
    Bytes cxform = WriteBytes([](VQArchive& a) {
        VQRenderColorTransform t;
        t.redAdd = 255;
        t.blueAdd = -255;
        WriteSWFColorTransformNoAlpha(a, t);
    });
    Bytes body = Concat({{0x03, 0x00, 0x01, 0x00, 0x00}, cxform});
    auto p = Read(4, body);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetPlaceFlags(), 0x800Eu);
    EXPECT_EQ(p->GetColorTransform().redAdd, 255);
    EXPECT_EQ(p->GetColorTransform().blueAdd, -255);
    EXPECT_EQ(p->GetColorTransform().alphaMult, 256);
    EXPECT_EQ(p->GetTagCode(), 4);
    auto plain = Read(4, {0x03, 0x00, 0x01, 0x00, 0x00});
    EXPECT_EQ(plain->GetPlaceFlags(), 0x8006u);
}

TEST(VQRenderRemoveObject, ReadAsEitherCodeWrittenAsTwo) {
    std::unique_ptr<VQRenderRemoveObject> r(ReadTagAs<VQRenderRemoveObject>(5, {0x09, 0x00, 0x04, 0x00}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetDepth(), 4);
    Bytes written = WriteBytes([&](VQArchive& a) { a.WriteObject(r.get()); });
    EXPECT_EQ(written, (Bytes{0x02, 0x07, 0x04, 0x00}));  // short header, tag 28, u16 depth
}

TEST(VQRenderPlaceObject, CloneOwnsItsActions) {
    Bytes body = {0x80, 0x01, 0x00, 0x00, 0x00};
    PutU32(body, 0x02);
    PutU32(body, 0x02);
    PutU32(body, 2);
    body.insert(body.end(), {0x06, 0x00});
    PutU32(body, 0);
    VQRenderPlaceObject* source = ReadTagAs<VQRenderPlaceObject>(26, body, 8);
    VQRenderControlTag* clone = source->Clone();
    clone->AddRef();
    VQRenderPlaceObject assigned;
    assigned.Assign(*source);
    EXPECT_EQ(assigned.GetClipAction(1), source->GetClipAction(1));  // a copy refers to the source's
    delete source;
    auto* placement = static_cast<VQRenderPlaceObject*>(clone);
    ASSERT_TRUE(placement->GetClipAction(1));
    EXPECT_EQ(placement->GetClipAction(1)->GetActionBytes()[0], 0x06);
    clone->Release();
}

TEST(VQRenderPlaceObject, ShortHeaderOnlyForPlainPlacements) {
    VQRenderPlaceObject plain(3, 1, VQRenderMatrix());
    EXPECT_TRUE(plain.HasShortTagHeader());
    plain.SetInstanceName(u"x");
    EXPECT_FALSE(plain.HasShortTagHeader());
    VQRenderPlaceObject classy(3, 1, VQRenderMatrix());
    classy.SetTagCode(70);
    classy.SetClassName(VQString(u'c', 80));
    classy.SetPlaceFlags(classy.GetPlaceFlags() | VQRenderPlaceObject::flagHasClassName);
    EXPECT_FALSE(classy.HasShortTagHeader());
    // The long class name must not make a corrupt short header.
    Bytes written = WriteBytes([&](VQArchive& a) { a.WriteObject(&classy); });
    EXPECT_EQ(written[0] & 0x3F, 0x3F);
}
