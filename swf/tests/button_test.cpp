#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "swf/button/VQRenderButtonDef.h"
#include "swf/button/VQRenderButtonSoundDef.h"
#include "swf/tests/MovieFixture.h"
#include "swf/tests/SwfTestDoubles.h"
#include "tools/swfinfo/SwfRoundTrip.h"
#include "tools/swfinfo/SwfTagList.h"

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

namespace {
// The bytes of every block of a chain, in the order they run.
std::vector<Bytes> ChainedBlocks(const VQRenderDoAction* first) {
    std::vector<Bytes> blocks;
    for (const VQRenderDoAction* block = first; block; block = block->GetNextBlock())
        if (!block->IsEmpty()) blocks.emplace_back(block->GetActionBytes(), block->GetActionBytes() + block->GetLength());
    return blocks;
}

// A block that loads a pool of one text and pushes it (pool index 0).
Bytes PoolBlock(const std::string& text) {
    Bytes block = {0x88};
    PutU16(block, uint16_t(2 + text.size() + 1));
    PutU16(block, 1);
    block.insert(block.end(), text.begin(), text.end());
    block.push_back(0);
    block.insert(block.end(), {0x96, 0x02, 0x00, 0x08, 0x00, 0x26, 0x00});  // push pool 0, trace, end
    return block;
}
}  // namespace

// Records of one transition stay blocks of their own in file order (each loads its own
// constant pool); a record for several transitions serves each of them; and the writer
// gives every block a record of its own, so the chains read back the same.
TEST(VQRenderButtonDef, ConditionRecordsChainPerTransitionAndKey) {
    const uint16_t keyA = uint16_t(65 << 9);
    Bytes body = Button2({{0x0001, PoolBlock("one")},
                          {0x0005, PoolBlock("both")},
                          {keyA, {0x06, 0x00}},
                          {0x0001, PoolBlock("two")},
                          {keyA, {0x07, 0x00}}});
    auto b = Read(34, body);
    ASSERT_TRUE(b);
    auto again = Read(34, WrittenBody(*b));
    ASSERT_TRUE(again);
    for (const VQRenderButtonDef* button : {b.get(), again.get()}) {
        EXPECT_EQ(ChainedBlocks(&button->GetConditionActions(0)),
                  (std::vector<Bytes>{PoolBlock("one"), PoolBlock("both"), PoolBlock("two")}));
        EXPECT_EQ(ChainedBlocks(&button->GetConditionActions(2)), std::vector<Bytes>{PoolBlock("both")});
        EXPECT_TRUE(button->GetConditionActions(1).IsEmpty());
        ASSERT_EQ(button->GetKeyActions().count(65), 1u);
        EXPECT_EQ(ChainedBlocks(button->GetKeyActions().at(65).get()), (std::vector<Bytes>{{0x06, 0x00}, {0x07, 0x00}}));
    }
    // Written in transition order, one record a block: five for the transitions (the
    // shared record twice), two for the key.
    Bytes expected = Button2({{0x0001, PoolBlock("one")},
                              {0x0001, PoolBlock("both")},
                              {0x0001, PoolBlock("two")},
                              {0x0004, PoolBlock("both")},
                              {keyA, {0x06, 0x00}},
                              {keyA, {0x07, 0x00}}});
    EXPECT_EQ(WrittenBody(*b), expected);
}

// A corpus movie whose button has two dragOut records, each tracing a text from its own
// pool: both blocks stay apart through reading, saving and reading the saved movie, and
// the round trip compares every block.
TEST(VQRenderButtonDef, CorpusButtonKeepsEachRecordsPool) {
    const std::string path = std::string(VQ_CORPUS_DIR) + "/avm1/tab_ordering_events/test.swf";
    Bytes file;
    std::string error;
    if (!SwfReadFile(path, file, error)) GTEST_SKIP() << error;
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(file));
    LoadedMovie saved;
    ASSERT_TRUE(saved.Load(movie.Save()));
    for (LoadedMovie* m : {&movie, &saved}) {
        auto* button = VQDynamicCast<VQRenderButtonDef>(m->dictionary->GetDefinition(5));
        ASSERT_NE(button, nullptr);
        std::vector<Bytes> dragOut = ChainedBlocks(&button->GetConditionActions(4));
        EXPECT_EQ(dragOut, (std::vector<Bytes>{PoolBlock("dragOut"), PoolBlock("dragOut 2")}));
    }
    SwfRoundTripResult result = SwfRoundTrip(file);
    EXPECT_TRUE(result.readable);
    EXPECT_TRUE(result.differences.empty()) << (result.differences.empty() ? "" : result.differences[0]);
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
