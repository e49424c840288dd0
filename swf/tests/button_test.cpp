#include <gtest/gtest.h>

#include <memory>

#include "swf/button/VQRenderButtonDef.h"
#include "swf/button/VQRenderButtonSoundDef.h"
#include "swf/tests/MovieFixture.h"
#include "swf/tests/SwfTestDoubles.h"

namespace {

// A DefineButton2 body: id 1, not a menu, one up-state record of character 2 at depth
// 1, then the given condition records.
Bytes Button2(const std::vector<std::pair<uint16_t, Bytes>>& conditions) {
    // flags, char, depth, identity matrix and colour transform as the writer encodes them, end
    Bytes records = {0x01, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00};
    Bytes body = {0x01, 0x00, 0x00};
    uint16_t offset = conditions.empty() ? 0 : uint16_t(2 + records.size());
    PutU16(body, offset);
    body.insert(body.end(), records.begin(), records.end());
    for (size_t i = 0; i < conditions.size(); ++i) {
        const Bytes& actions = conditions[i].second;
        PutU16(body, i + 1 == conditions.size() ? 0 : uint16_t(4 + actions.size()));
        PutU16(body, conditions[i].first);
        body.insert(body.end(), actions.begin(), actions.end());
    }
    return body;
}

std::unique_ptr<VQRenderButtonDef> Read(int code, const Bytes& body) {
    return std::unique_ptr<VQRenderButtonDef>(ReadTagAs<VQRenderButtonDef>(code, body));
}

}  // namespace

TEST(VQRenderButtonDef, ActionOffsetZeroMeansNoActions) {
    auto b = Read(34, Button2({}));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetRecords().size(), 1u);
    for (int bit = 0; bit < VQRenderButtonDef::kConditionCount; ++bit) EXPECT_TRUE(b->GetConditionActions(bit).IsEmpty());
}

TEST(VQRenderButtonDef, ConditionsConcatenateAndServeEveryBit) {
    auto b = Read(34, Button2({{0x0001, {0x06, 0x00}}, {0x0001, {0x07, 0x00}}, {0x0005, {0x04, 0x00}}}));
    ASSERT_TRUE(b);
    const VQRenderDoAction& over = b->GetConditionActions(0);
    ASSERT_EQ(over.GetLength(), 4);  // 06, 07, 04, End: each block's End but the last dropped
    EXPECT_EQ(over.GetActionBytes()[0], 0x06);
    EXPECT_EQ(over.GetActionBytes()[1], 0x07);
    EXPECT_EQ(over.GetActionBytes()[2], 0x04);
    EXPECT_EQ(b->GetConditionActions(2).GetLength(), 2);
}

TEST(VQRenderButtonDef, KeyPressConditions) {
    auto b = Read(34, Button2({{uint16_t(65 << 9), {0x06, 0x00}}, {uint16_t(65 << 9), {0x07, 0x00}}}));
    ASSERT_EQ(b->GetKeyActions().count(65), 1u);
    EXPECT_EQ(b->GetKeyActions().at(65)->GetLength(), 3);
}

TEST(VQRenderButtonDef, WritesOneRecordPerBlockWithTheLastSizeZero) {
    Bytes original = Button2({{0x0001, {0x06, 0x00}}, {0x0008, {0x07, 0x00}}});
    auto b = Read(34, original);
    EXPECT_EQ(WrittenBody(*b), original);
}

TEST(VQRenderButtonDef, OffsetsStayInsideTheTag) {
    Bytes body = Button2({{0x0001, {0x06, 0x00}}});
    body[3] = 0xF0;  // an action offset far past the tag (after the id and the menu flag)
    auto far = Read(34, body);
    ASSERT_TRUE(far);
    EXPECT_TRUE(far->GetConditionActions(0).IsEmpty());
    Bytes loop = Button2({{0x0001, {0x06, 0x00}}, {0x0002, {0x07, 0x00}}});
    loop[14] = 2;  // a record size below its own header
    auto small = Read(34, loop);
    ASSERT_TRUE(small);
    EXPECT_TRUE(small->GetConditionActions(1).IsEmpty());
}

TEST(VQRenderButtonDef, DefineButtonReadsItsOwnLayout) {
    // Records without colour transforms, then one action list that runs on release.
    Bytes body = {0x01, 0x00, 0x0F, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00};
    auto b = Read(7, body);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetTagCode(), 34);
    ASSERT_EQ(b->GetRecords().size(), 1u);
    EXPECT_EQ(b->GetRecords()[0].flags, 0x0F);
    EXPECT_EQ(b->GetRecords()[0].placement.GetCharacterId(), 2);
    EXPECT_EQ(b->GetConditionActions(3).GetLength(), 2);  // over down -> over up
    // Written as a DefineButton2 that reads back the same.
    auto again = Read(34, WrittenBody(*b));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetConditionActions(3).GetLength(), 2);
    EXPECT_EQ(again->GetRecords()[0].placement.GetCharacterId(), 2);
}

TEST(VQRenderButtonDef, DefineButtonCxformColoursTheRecords) {
    Bytes tags;
    PutTag(tags, 7, {0x01, 0x00, 0x01, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
    Bytes cxform = WriteBytes([](VQArchive& a) {
        VQRenderColorTransform t;
        t.redMult = 128;
        WriteSWFColorTransformNoAlpha(a, t);
    });
    Bytes cx = {0x01, 0x00};
    cx.insert(cx.end(), cxform.begin(), cxform.end());
    PutTag(tags, 23, cx);
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(1, tags)));
    auto* button = VQDynamicCast<VQRenderButtonDef>(movie.dictionary->GetDefinition(1));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetRecords()[0].placement.GetColorTransform().redMult, 128);
}

TEST(VQRenderButtonSoundDef, MissingTransitionsAreZero) {
    VQRenderButtonSoundDef sounds;
    sounds.SetId(4);
    sounds.GetSound(0) = VQRenderStartSound(9, 0);
    sounds.GetSound(2) = VQRenderStartSound(10, 0x20);
    EXPECT_EQ(WrittenBody(sounds), (Bytes{0x04, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x20, 0x00, 0x00}));
}

TEST(VQRenderButtonDef, ButtonSoundsTravelWithTheirButton) {
    Bytes tags;
    PutTag(tags, 14, {0x09, 0x00, 0x3A, 0x10, 0x00, 0x00, 0x00, 0x01});  // a sound
    PutTag(tags, 34, Button2({}), true);
    PutTag(tags, 17, {0x01, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    Bytes place = {0x06, 0x01, 0x00, 0x01, 0x00, 0x00};
    PutTag(tags, 26, place);
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(1, tags)));
    auto* button = VQDynamicCast<VQRenderButtonDef>(movie.dictionary->GetDefinition(1));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetButtonSound(), nullptr);
    EXPECT_EQ(button->GetButtonSound()->GetSound(0).GetSoundId(), 9);
    // Saved twice from the same dictionary: both saves carry the sound.
    for (int pass = 0; pass < 2; ++pass) {
        LoadedMovie back;
        ASSERT_TRUE(back.Load(movie.Save()));
        auto* again = VQDynamicCast<VQRenderButtonDef>(back.dictionary->GetDefinition(1));
        ASSERT_NE(again, nullptr);
        ASSERT_NE(again->GetButtonSound(), nullptr) << "pass " << pass;
        EXPECT_NE(back.dictionary->GetDefinition(9), nullptr);
    }
}

TEST(VQRenderButtonDef, HitAreaSpritesAreNotLocked) {
    VQRenderDictionary* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* hitSprite = new VQRenderSpriteDef(2, 1, dictionary);
    hitSprite->SetRefCounted();
    dictionary->SetDefinition(2, hitSprite);
    auto* shape = new TestDefinition(3);
    shape->SetRefCounted();
    shape->SetDictionary(dictionary);
    dictionary->SetDefinition(3, shape);
    auto* button = new VQRenderButtonDef;
    button->SetId(1);
    button->SetRefCounted();
    button->SetDictionary(dictionary);
    dictionary->SetDefinition(1, button);
    button->Records().resize(2);
    button->Records()[0].flags = VQRenderButtonRecord::stateHitTest;
    button->Records()[0].placement.SetCharacterId(2);
    button->Records()[1].flags = VQRenderButtonRecord::stateUp;
    button->Records()[1].placement.SetCharacterId(3);
    button->Lock();
    EXPECT_EQ(hitSprite->GetUseCount(), 0);
    EXPECT_EQ(shape->GetUseCount(), 1);
    button->Unlock();
    EXPECT_EQ(shape->GetUseCount(), 0);
    dictionary->Release();
}

namespace {

// A button in the dictionary whose records show the given characters in every state.
VQRenderButtonDef* AddButton(VQRenderDictionary* dictionary, int32_t id, const std::vector<int32_t>& shows) {
    auto* button = new VQRenderButtonDef;
    button->SetId(id);
    button->SetRefCounted();
    button->SetDictionary(dictionary);
    dictionary->SetDefinition(id, button);
    for (int32_t character : shows) {
        VQRenderButtonRecord record;
        record.flags = 0x0F;
        record.placement.SetCharacterId(character);
        button->Records().push_back(record);
    }
    return button;
}

}  // namespace

TEST(VQRenderButtonDef, ButtonsShowingThemselvesOrEachOtherLockAndDrawOnce) {
    // A button that shows itself, as a 48-byte movie places it.
    Bytes tags;
    PutTag(tags, 34, {0x01, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
    PutTag(tags, 26, {0x06, 0x01, 0x00, 0x01, 0x00, 0x00});
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(1, tags)));
    auto* self = VQDynamicCast<VQRenderButtonDef>(movie.dictionary->GetDefinition(1));
    ASSERT_NE(self, nullptr);
    ASSERT_EQ(self->GetRecords().size(), 1u);
    // Two buttons that show each other, and a shape shown by one of them.
    AddButton(movie.dictionary, 2, {3, 4});
    AddButton(movie.dictionary, 3, {2});
    auto* shape = new TestDefinition(4);
    shape->SetRefCounted();
    shape->SetDictionary(movie.dictionary);
    movie.dictionary->SetDefinition(4, shape);
    auto* a = movie.dictionary->GetDefinition(2);
    auto* b = movie.dictionary->GetDefinition(3);

    // Without the cut, locking either overflowed the stack.
    self->Lock();
    EXPECT_EQ(self->GetUseCount(), 1);
    a->Lock();
    EXPECT_EQ(a->GetUseCount(), 1);
    EXPECT_EQ(b->GetUseCount(), 1);  // locked by a once; b's own lock of a is cut
    EXPECT_EQ(shape->GetUseCount(), 1);
    b->Lock();  // a later use of b locks nothing again
    EXPECT_EQ(b->GetUseCount(), 2);
    EXPECT_EQ(a->GetUseCount(), 1);

    TestPlayer player;
    TestDisplayObject target;
    target.player = &player;
    EXPECT_TRUE(self->Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr));
    EXPECT_EQ(player.increments, 1);
    EXPECT_TRUE(a->Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr));
    EXPECT_EQ(player.increments, 3);  // a, then b inside it; a inside b is cut
    EXPECT_EQ(shape->renders, 1);

    b->Unlock();
    a->Unlock();
    self->Unlock();
    EXPECT_EQ(self->GetUseCount(), 0);
    EXPECT_EQ(a->GetUseCount(), 0);
    EXPECT_EQ(b->GetUseCount(), 0);
    EXPECT_EQ(shape->GetUseCount(), 0);
}

TEST(VQRenderButtonDef, DeepAndBranchingNestingStaysBounded) {
    VQRenderDictionary* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    // A chain of buttons, each showing the next: locking it must not exhaust the stack.
    const int32_t chain = 50000;
    for (int32_t id = 1; id <= chain; ++id) AddButton(dictionary, id, {id + 1});
    VQRenderDefinition* first = dictionary->GetDefinition(1);
    first->Lock();
    EXPECT_EQ(dictionary->GetDefinition(VQRenderButtonDef::kMaxNesting + 1)->GetUseCount(), 1);
    EXPECT_EQ(dictionary->GetDefinition(VQRenderButtonDef::kMaxNesting + 2)->GetUseCount(), 0);
    first->Unlock();
    EXPECT_EQ(dictionary->GetDefinition(2)->GetUseCount(), 0);

    // Forty buttons, each showing the next one twice: drawing the first would draw 2^40
    // records without a bound on the records one drawing may draw.
    const int32_t base = 100000, levels = 40;
    for (int32_t i = 0; i < levels; ++i) AddButton(dictionary, base + i, {base + i + 1, base + i + 1});
    auto* leaf = new TestDefinition(base + levels);
    leaf->SetRefCounted();
    leaf->SetDictionary(dictionary);
    dictionary->SetDefinition(base + levels, leaf);
    TestPlayer player;
    TestDisplayObject target;
    target.player = &player;
    VQRenderDefinition* top = dictionary->GetDefinition(base);
    top->Lock();
    EXPECT_EQ(leaf->GetUseCount(), 2);  // once for each of the last button's two records
    top->Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr);
    EXPECT_GT(leaf->renders, 0);
    EXPECT_LE(leaf->renders, VQRenderButtonDef::kMaxDrawnRecords);
    top->Unlock();
    EXPECT_EQ(leaf->GetUseCount(), 0);
    dictionary->Release();
}
