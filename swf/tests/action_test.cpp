#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/collections/VQLitePtrList.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderIds.h"
#include "swf/movie/VQRenderSWFDef.h"
#include "swf/tests/MovieFixture.h"
#include "swf/tests/SwfTestDoubles.h"

namespace {

VQRenderDoAction Block(const Bytes& bytes) {
    VQRenderDoAction block;
    block.SetActionBytes(bytes.data(), int32_t(bytes.size()));
    return block;
}

// ConstantPool record with the texts, then the rest.
Bytes WithPool(std::initializer_list<const char*> texts, const Bytes& rest = {0x00}) {
    Bytes payload;
    PutU16(payload, uint16_t(texts.size()));
    for (const char* t : texts) payload.insert(payload.end(), t, t + std::strlen(t) + 1);
    Bytes b = {0x88};
    PutU16(b, uint16_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// Action records by hand: a record (codes from 0x80 with their u16 length), a Push record
// of its items, and a block of records with its End.
Bytes ActionRecord(uint8_t code, const Bytes& payload = {}) {
    Bytes b = {code};
    if (code < 0x80) return b;
    PutU16(b, uint16_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
struct PushItems {
    Bytes payload;
    PushItems& Text(const char* text) {
        payload.push_back(0);
        payload.insert(payload.end(), text, text + std::strlen(text) + 1);
        return *this;
    }
    PushItems& Int(int32_t value) {
        payload.push_back(7);
        PutU32(payload, uint32_t(value));
        return *this;
    }
    PushItems& Constant(uint8_t index) {
        payload.insert(payload.end(), {8, index});
        return *this;
    }
    PushItems& Register(uint8_t index) {
        payload.insert(payload.end(), {4, index});
        return *this;
    }
    Bytes Make() const { return ActionRecord(0x96, payload); }
};
Bytes ActionBlock(std::initializer_list<Bytes> records) {
    Bytes code;
    for (const Bytes& r : records) code.insert(code.end(), r.begin(), r.end());
    code.push_back(0x00);
    return code;
}
constexpr uint8_t kGetVariable = 0x1C, kGetMember = 0x4E, kCallMethod = 0x52, kExtends = 0x69, kPop = 0x17;

Bytes BytesOf(const VQRenderDoAction& block) {
    return Bytes(block.GetActionBytes(), block.GetActionBytes() + block.GetLength());
}

}  // namespace

TEST(VQRenderDoAction, AppendDropsTheFirstEnd) {
    VQRenderDoAction a = Block({0x06, 0x00});
    a.SetFlags(1);
    VQRenderDoAction b = Block({0x07, 0x00});
    b.SetFlags(4);
    a.AppendActions(b);
    EXPECT_EQ(BytesOf(a), (Bytes{0x06, 0x07, 0x00}));
    EXPECT_EQ(a.GetFlags(), 5);
    a.AppendActions(a);  // onto itself: nothing
    EXPECT_EQ(a.GetLength(), 3);
    VQRenderDoAction empty;
    empty += b;
    EXPECT_EQ(BytesOf(empty), (Bytes{0x07, 0x00}));
}

TEST(VQRenderDoAction, BytesOutliveTheBlockForTheirHolders) {
    VQRenderDoAction block = Block({0x06, 0x00});
    std::shared_ptr<const VQRenderDoAction::ByteBlock> held = block.GetSharedBytes();
    block.AppendActions(Block({0x07, 0x00}));
    EXPECT_EQ(*held, (Bytes{0x06, 0x00}));  // a function defined in the old bytes keeps them
}

TEST(VQRenderDoAction, PoolLoadingStaysInsideTheBlock) {
    VQRenderDoAction block = Block(WithPool({"a", "bc"}));
    block.LoadPool(3, uint32_t(block.GetLength() - 4));
    ASSERT_EQ(block.GetPoolCount(), 2);
    EXPECT_STREQ(block.GetPoolEntry(1), "bc");
    EXPECT_EQ(block.GetPoolEntry(2), nullptr);
    // A pool whose count and length claim more than the block holds ends early.
    Bytes bad = {0x88, 0xFF, 0x7F, 0xFF, 0xFF, 'x', 0x00, 'y'};
    VQRenderDoAction short_ = Block(bad);
    short_.LoadPool(3, 0x7FFF);
    EXPECT_EQ(short_.GetPoolCount(), 1);
    EXPECT_STREQ(short_.GetPoolEntry(0), "x");
}

TEST(VQRenderDoAction, ReplaceClassPrefixKeepsLengths) {
    VQRenderDoAction block = Block(WithPool({"__VQButton", "plain"}));
    block.ReplaceClassPrefix("__AB", u"__AB");
    EXPECT_EQ(BytesOf(block), WithPool({"__ABButton", "plain"}));
    block.ReplaceClassPrefix("__LONGER", u"__LONGER");  // would change the length: untouched
    EXPECT_EQ(BytesOf(block), WithPool({"__ABButton", "plain"}));
}

// Without the mend a class defined with its name pushed inline kept the long prefix while
// the code that uses it, through the pool, was renamed: the published classes came apart.
TEST(VQRenderDoAction, ReplaceClassPrefixRenamesPushedTextsToo) {
    auto pushed = [](const std::string& name) {
        // Push "<name>", int 7, register 1; Push "x"; Pop; End.
        std::string code = std::string("\x96") + char(name.size() + 1 + 1 + 5 + 2) + std::string(2, '\0') + name +
                           std::string("\0\x07\x07\0\0\0\x04\x01\x96\x03\0\0x\0\x17\0", 16);
        return Bytes(code.begin(), code.end());
    };
    VQRenderDoAction block = Block(pushed("__VQPresentationPoint"));
    block.ReplaceClassPrefix("__AB", u"__AB");
    EXPECT_EQ(BytesOf(block), pushed("__ABPresentationPoint"));
}

TEST(VQRenderDoAction, CollectsTheSymbolsItsPoolNames) {
    LoadedMovie movie;
    auto* symbol = new TestDefinition(4);
    symbol->SetRefCounted();
    movie.dictionary->SetDefinition(4, symbol);
    movie.dictionary->SetExportName(u"Ball", 4);
    auto* package = new TestDefinition(6);
    package->SetRefCounted();
    movie.dictionary->SetDefinition(6, package);
    movie.dictionary->SetExportName(u"__Packages.Game", 6);
    VQRenderDoAction block = Block(WithPool({"Ball", "Game", "nothing"}));
    VQLitePtrList ids;
    block.CollectReferencedSymbols(movie.dictionary, ids);
    std::vector<int32_t> found;
    for (void* e : ids) found.push_back(VQIdFromListEntry(e));
    EXPECT_EQ(found, (std::vector<int32_t>{6, 4}));
    EXPECT_FALSE(block.IsPoolLoaded());  // loaded for the scan only
}

// The walk read only a pool at the head of the block: the class names a compiler pushes
// inline, and a pool of a function's own, named nothing, so a published movie lacked the
// classes its symbols register.
TEST(VQRenderDoAction, CollectsTheSymbolsItsCodeNamesInlineAndInEveryPool) {
    LoadedMovie movie;
    const std::pair<int32_t, const char16_t*> names[] = {
        {4, u"Ball"}, {6, u"__Packages.Game"}, {7, u"__Packages.Referee"}, {8, u"Unused"}};
    for (auto [id, name] : names) {
        auto* symbol = new TestDefinition(id);
        symbol->SetRefCounted();
        movie.dictionary->SetDefinition(id, symbol);
        movie.dictionary->SetExportName(name, id);
    }
    // Push "Game"; GetVariable; a function (header: no name, no parameters, its body of
    // the next two records) whose body has its own pool naming "Referee" and pushes
    // "Ball"; End.
    const Bytes body = WithPool({"Referee"}, PushItems().Text("Ball").Make());
    Bytes function = {0x00, 0x00, 0x00};
    PutU16(function, uint16_t(body.size()));
    const Bytes code =
        ActionBlock({PushItems().Text("Game").Make(), ActionRecord(kGetVariable), ActionRecord(0x9B, function), body});
    VQRenderDoAction block = Block(code);
    VQLitePtrList ids;
    block.CollectReferencedSymbols(movie.dictionary, ids);
    std::vector<int32_t> found;
    for (void* e : ids) found.push_back(VQIdFromListEntry(e));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int32_t>{4, 6, 7}));
    // Code cut off inside a record names only what came before it.
    VQRenderDoAction cut = Block(Bytes(code.begin(), code.begin() + 12));
    VQLitePtrList some;
    cut.CollectReferencedSymbols(movie.dictionary, some);
    ASSERT_EQ(some.GetCount(), 1);
    EXPECT_EQ(VQIdFromListEntry(some.GetHead()), 6);
}

// A movie's DoInitAction carries no names: the class a block depends on comes from its
// code (before, it stayed empty, so a registration never named its class and the
// published dictionary ran classes in any order).
TEST(VQRenderDoInitAction, AMovieBlockTakesItsDependencyFromItsCode) {
    const Bytes registration =
        ActionBlock({PushItems().Text("Widget").Make(), ActionRecord(kGetVariable),
                     PushItems().Text("WidgetSymbol").Int(2).Text("Object").Make(), ActionRecord(kGetVariable),
                     PushItems().Text("registerClass").Make(), ActionRecord(kCallMethod), ActionRecord(kPop)});
    const Bytes inlineClass =
        ActionBlock({PushItems().Register(1).Text("Base").Make(), ActionRecord(kGetVariable), ActionRecord(kExtends)});
    const Bytes pooledClass =
        WithPool({"_global", "com", "acme", "Base"},
                 ActionBlock({PushItems().Register(1).Constant(0).Make(), ActionRecord(kGetVariable),
                              PushItems().Constant(1).Make(), ActionRecord(kGetMember), PushItems().Constant(2).Make(),
                              ActionRecord(kGetMember), PushItems().Constant(3).Make(), ActionRecord(kGetMember),
                              ActionRecord(kExtends)}));
    Bytes both = inlineClass;
    both.pop_back();
    both.insert(both.end(), registration.begin(), registration.end());
    const Bytes cut(inlineClass.begin(), inlineClass.end() - 4);
    struct Case {
        const char* what;
        Bytes code;
        const char16_t* dependency;
    };
    const Case cases[] = {
        {"a registration", registration, u"Widget"},
        {"a class extending one named inline", inlineClass, u"Base"},
        {"a class extending one of a package through the pool", pooledClass, u"com.acme.Base"},
        {"a class that also registers", both, u"Base"},
        {"code cut off before its Extends", cut, u""},
        {"a block that defines nothing", ActionBlock({PushItems().Text("x").Make(), ActionRecord(kPop)}), u""},
        {"an empty block", {}, u""},
    };
    for (const Case& c : cases) {
        Bytes body;
        PutU16(body, 5);
        body.insert(body.end(), c.code.begin(), c.code.end());
        std::unique_ptr<VQRenderDoInitAction> read(ReadTagAs<VQRenderDoInitAction>(59, body));
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(read->GetTargetId(), 5) << c.what;
        EXPECT_EQ(read->GetDependencyName(), VQString(c.dependency)) << c.what;
    }
    // A name stored with the block is its own, whatever the code shows.
    VQRenderDoInitAction stored(5);
    stored.SetDependencyName(u"Chosen");
    stored.SetActionBytes(registration.data(), int32_t(registration.size()));
    std::unique_ptr<VQRenderDoInitAction> back;
    ReadBytes(
        WriteBytes([&](VQArchive& a) { a.WriteObject(&stored); }, 0),
        [&](VQArchive& a) { back.reset(static_cast<VQRenderDoInitAction*>(a.ReadObject())); }, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetDependencyName(), u"Chosen");
}

TEST(VQRenderDoAction, ExecuteGoesThroughTheRunner) {
    VQRenderDoAction block = Block({'x', 0x00});
    TestDisplayObject clip;
    EXPECT_TRUE(block.Execute(&clip, 0, 0));  // no runner: nothing
    TestRunner runner;
    ScopedRunner installed(&runner);
    EXPECT_TRUE(block.Execute(&clip, 0, 0));
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_EQ(runner.runs[0][0], 'x');
}

TEST(VQRenderDoInitAction, RemapAndExecute) {
    VQRenderDoInitAction five(5), six(6);
    VQMapDWordToDWord map;
    map[5] = 9;
    five.ApplyIdRemap(map);
    six.ApplyIdRemap(map);
    EXPECT_EQ(five.GetTargetId(), 9);
    EXPECT_EQ(six.GetTargetId(), 6);

    LoadedMovie movie;
    auto* shape = new TestDefinition(3);
    shape->SetRefCounted();
    movie.dictionary->SetDefinition(3, shape);
    TestPlayer player;
    TestDisplayObject root;
    root.player = &player;
    root.dictionary = movie.dictionary;
    VQRenderDoInitAction onShape(3);
    EXPECT_TRUE(onShape.Execute(&root, 0, 0));
    EXPECT_TRUE(player.initDone.empty());
}

TEST(VQRenderDoInitAction, DocumentFormCarriesTheNames) {
    VQRenderDoInitAction init(7);
    init.SetClassName(u"Widget");
    init.SetDependencyName(u"Base");
    const uint8_t code[] = {0x07, 0x00};
    init.SetActionBytes(code, 2);
    Bytes document = WrittenBody(init, 8, 0);
    std::unique_ptr<VQRenderDoInitAction> back;
    ReadBytes(WriteBytes([&](VQArchive& a) { a.WriteObject(&init); }, 0),
              [&](VQArchive& a) { back.reset(static_cast<VQRenderDoInitAction*>(a.ReadObject())); }, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetTargetId(), 7);
    EXPECT_EQ(back->GetClassName(), u"Widget");
    EXPECT_EQ(back->GetDependencyName(), u"Base");
    EXPECT_EQ(back->GetLength(), 2);
    EXPECT_EQ(WrittenBody(init), (Bytes{0x07, 0x00, 0x07, 0x00}));  // SWF: no names
    EXPECT_GT(document.size(), 4u);
}

TEST(VQRenderSWFDef, ClonesParseTheirOwnBytes) {
    Bytes tags;
    PutTag(tags, 28, {0x01, 0x00});
    PutShowFrame(tags);
    PutEnd(tags);
    Bytes bytes = MakeMovie(1, tags);
    VQRenderSWFDef movie(5, nullptr, bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(movie.GetRootSprite(), nullptr);
    EXPECT_EQ(movie.GetRootSprite()->GetFrame(0)->GetTagCount(), 1);
    EXPECT_EQ(movie.GetBoundsField(), VQRect(0, 0, 11000, 8000));
    EXPECT_EQ(movie.GetFrameRate(), 24 << 8);
    std::unique_ptr<VQRenderDefinition> clone(movie.Clone());
    auto* copy = static_cast<VQRenderSWFDef*>(clone.get());
    EXPECT_EQ(copy->PeekEmbeddedDictionary(), nullptr);
    VQRenderDictionary* own = copy->GetEmbeddedDictionary();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, movie.PeekEmbeddedDictionary());
    EXPECT_EQ(copy->GetRootSprite()->GetFrame(0)->GetTagCount(), 1);

    const uint8_t junk[] = {'n', 'o', 'p', 'e'};
    VQRenderSWFDef broken(6, nullptr, junk, 4);
    ASSERT_NE(broken.GetRootSprite(), nullptr);
    EXPECT_EQ(broken.GetRootSprite()->GetFrameCount(), 0);
}

TEST(VQRenderSWFDef, SwfStreamsCarryNoBytesAndWriteNoSideFile) {
    Bytes tags;
    PutShowFrame(tags);
    PutEnd(tags);
    Bytes bytes = MakeMovie(1, tags);
    auto* movie = new VQRenderSWFDef(5, nullptr, bytes.data(), uint32_t(bytes.size()));
    movie->SetLinkageName(u"..\\..\\escape.swf");
    // Document form: the bytes travel with the definition.
    Bytes document = WriteBytes([&](VQArchive& a) { a.WriteObject(movie); }, 0);
    EXPECT_GT(document.size(), bytes.size());
    // SWF form: an empty record, and nothing else is written anywhere.
    Bytes swf = WriteBytes([&](VQArchive& a) { a.WriteObject(movie); });
    EXPECT_EQ(swf, (Bytes{0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}));
    delete movie;
}

// Blocks chained for one event run one after the other, each from its own bytes (so each
// loads its own constant pool); a copy taken before a link was added keeps its chain.
TEST(VQRenderDoAction, ChainedBlocksRunInOrderEachOnItsOwn) {
    TestRunner runner;
    ScopedRunner installed(&runner);
    TestDisplayObject clip;
    VQRenderDoAction slot;
    slot.ChainActions(Block(WithPool({"one"})));
    VQRenderDoAction before = slot;
    slot.ChainActions(Block(WithPool({"two"})));
    slot.ChainActions(Block({0x07, 0x00}));
    slot.Execute(&clip, 0, 0);
    ASSERT_EQ(runner.runs.size(), 3u);
    EXPECT_NE(runner.runs[0].find("one"), std::string::npos);
    EXPECT_NE(runner.runs[1].find("two"), std::string::npos);
    EXPECT_EQ(runner.runs[2], std::string("\x07\x00", 2));
    runner.runs.clear();
    before.Execute(&clip, 0, 0);
    EXPECT_EQ(runner.runs.size(), 1u);
}

// A block keeps the version of the movie it was read from: its texts are Windows-1252
// up to version 5 and UTF-8 after (and in a block not read from a movie).
TEST(VQRenderDoAction, KeepsTheVersionOfItsMovie) {
    for (uint16_t version : {4, 5, 6, 8}) {
        std::unique_ptr<VQRenderDoAction> block(ReadTagAs<VQRenderDoAction>(12, {0x06, 0x00}, version));
        ASSERT_TRUE(block);
        EXPECT_EQ(block->GetSWFVersion(), version);
        EXPECT_EQ(block->HasAnsiTexts(), version < 6) << version;
        VQRenderDoAction copy(*block);
        EXPECT_EQ(copy.HasAnsiTexts(), version < 6) << version;
    }
    EXPECT_FALSE(Block({0x06, 0x00}).HasAnsiTexts());
}
