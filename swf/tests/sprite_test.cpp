#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <numeric>

#include "swf/action/VQRenderDoInitAction.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/sound/VQRenderSoundStreamBlock.h"
#include "swf/sound/VQRenderSoundStreamHead.h"
#include "swf/tests/MovieFixture.h"
#include "swf/tests/SwfTestDoubles.h"
#include "swf/video/VQRenderVideoFrame.h"
#include "swf/video/VQRenderVideoStreamDef.h"
#include "tools/swfinfo/SwfTagList.h"

namespace {

// A DefineSprite body: id, frame count, then the tags.
Bytes SpriteBody(uint16_t id, uint16_t frames, const Bytes& tags) {
    Bytes b;
    PutU16(b, id);
    PutU16(b, frames);
    b.insert(b.end(), tags.begin(), tags.end());
    return b;
}

Bytes Remove(uint16_t depth) {
    Bytes b;
    PutTag(b, 28, {uint8_t(depth), uint8_t(depth >> 8)});
    return b;
}

Bytes Append(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Players go by the ShowFrames, not by the declared count: the third frame is played.
TEST(VQRenderSpriteDef, FramesPastTheDeclaredCountAreKept) {
    Bytes inner;
    inner = Append(inner, Remove(1));
    PutShowFrame(inner);
    inner = Append(inner, Remove(2));
    PutShowFrame(inner);
    inner = Append(inner, Remove(3));
    PutShowFrame(inner);
    PutEnd(inner);
    Bytes tags;
    PutTag(tags, 39, SpriteBody(5, 2, inner));
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(1, tags)));
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(movie.dictionary->GetDefinition(5));
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->GetFrameCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sprite->GetFrame(i)->GetTagCount(), 1) << i;
    EXPECT_EQ(sprite->GetTailFrame(), nullptr);
    EXPECT_EQ(sprite->GetFrameRate(), 24 << 8);  // every sprite gets the movie's rate
}

TEST(VQRenderSpriteDef, ASpriteDeclaringNoFramesHasTheFramesItShows) {
    Bytes inner = Remove(1);
    PutShowFrame(inner);
    inner = Append(inner, Remove(2));  // a second frame the header does not cover
    PutShowFrame(inner);
    PutEnd(inner);
    Bytes tags;
    PutTag(tags, 39, SpriteBody(5, 0, inner));
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(1, tags)));
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(movie.dictionary->GetDefinition(5));
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->GetFrameCount(), 2);
    ASSERT_EQ(sprite->GetFrame(0)->GetTagCount(), 1);
    EXPECT_EQ(static_cast<VQRenderRemoveObject*>(sprite->GetFrame(0)->GetTag(0))->GetDepth(), 1);
    EXPECT_EQ(static_cast<VQRenderRemoveObject*>(sprite->GetFrame(1)->GetTag(0))->GetDepth(), 2);
}

TEST(VQRenderSpriteDef, ASpriteBodyWithoutEndStopsAtItsTag) {
    Bytes inner = Remove(1);
    PutShowFrame(inner);  // no End: the sprite's tag ends here
    Bytes tags;
    PutTag(tags, 39, SpriteBody(5, 1, inner));
    tags = Append(tags, Remove(9));  // belongs to the root
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(1, tags)));
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(movie.dictionary->GetDefinition(5));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetFrame(0)->GetTagCount(), 1);
    ASSERT_EQ(movie.root->GetFrame(0)->GetTagCount(), 1);
    EXPECT_EQ(static_cast<VQRenderRemoveObject*>(movie.root->GetFrame(0)->GetTag(0))->GetDepth(), 9);
}

TEST(VQRenderSpriteDef, LabelsAreFoundIgnoringCase) {
    VQRenderSpriteDef sprite(1, 3, nullptr);
    sprite.GetFrame(2)->SetLabel("intro");
    EXPECT_EQ(sprite.FindFrameByLabel(u"INTRO"), 2);
    EXPECT_EQ(sprite.FindFrameByLabel(u"outro"), -1);
}

TEST(VQRenderSpriteDef, ExecutingAFrame) {
    VQRenderFrame frame;
    auto* place = new VQRenderPlaceObject(3, 1, VQRenderMatrix());
    place->SetRefCounted();
    auto* action = new VQRenderDoAction;
    action->SetRefCounted();
    auto* remove = new VQRenderRemoveObject(2);
    remove->SetRefCounted();
    frame.AddTag(place);
    frame.AddTag(action);
    frame.AddTag(remove);
    frame.SetStreamBlock(new VQRenderSoundStreamBlock);
    TestDisplayObject clip;
    frame.Execute(&clip, 4, false);
    EXPECT_EQ(clip.log, (std::vector<std::string>{"place 1", "queue 12", "remove 2", "block yes 4"}));
    clip.log.clear();
    // Skipping actions still places, removes and feeds the stream.
    frame.Execute(&clip, 4, true);
    EXPECT_EQ(clip.log, (std::vector<std::string>{"place 1", "remove 2", "block yes 4"}));
}

TEST(VQRenderSpriteDef, InitActionRunsOncePerPlayer) {
    TestRunner runner;
    ScopedRunner installed(&runner);
    VQRenderDictionary* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* sprite = new VQRenderSpriteDef(4, 1, dictionary);
    sprite->SetRefCounted();
    sprite->SetLinkageName(u"__Packages.Widget");
    dictionary->SetDefinition(4, sprite);
    auto* init = new VQRenderDoInitAction(4);
    init->SetRefCounted();
    const uint8_t bytes[] = {'i', 0};
    init->SetActionBytes(bytes, 2);
    sprite->SetInitAction(init);
    EXPECT_EQ(init->GetClassName(), u"Widget");

    TestPlayer player;
    TestDisplayObject root;
    root.player = &player;
    root.dictionary = dictionary;
    EXPECT_TRUE(sprite->RunInitAction(&root));
    EXPECT_TRUE(sprite->RunInitAction(&root));
    EXPECT_EQ(runner.runs.size(), 1u);
    // Executing the tag takes the same road.
    init->Execute(&root, 0, 0);
    EXPECT_EQ(runner.runs.size(), 1u);
    TestDisplayObject orphan;  // no player
    EXPECT_FALSE(sprite->RunInitAction(&orphan));
    dictionary->Release();
}

TEST(VQRenderSpriteDef, FirstStreamBlockIsFlagged) {
    VQRenderSpriteDef sprite(1, 3, nullptr);
    sprite.SetCurrentFrame(1);
    sprite.AddSoundStreamBlock(new VQRenderSoundStreamBlock);
    sprite.NextFrame();
    sprite.AddSoundStreamBlock(new VQRenderSoundStreamBlock);
    EXPECT_EQ(sprite.GetStreamStartFrame(), 1);
    EXPECT_TRUE(sprite.GetSoundStreamBlock(1)->IsFirstBlock());
    EXPECT_FALSE(sprite.GetSoundStreamBlock(2)->IsFirstBlock());
    sprite.NextFrame();
    sprite.AddSoundStreamBlock(new VQRenderSoundStreamBlock);  // past the last frame: dropped
    EXPECT_EQ(sprite.GetSoundStreamBlock(3), nullptr);
}

TEST(VQRenderSpriteDef, GatherStreamBlocksStartsAtTheLatency) {
    VQRenderSpriteDef sprite(1, 4, nullptr);
    for (int i = 0; i < 4; ++i) {
        sprite.SetCurrentFrame(i);
        auto* block = new VQRenderSoundStreamBlock;
        block->SetSamples(1000, 0);
        sprite.AddSoundStreamBlock(block);
    }
    TestSoundChannel channel;
    // No latency: start at the frame itself.
    EXPECT_EQ(sprite.GatherStreamBlocks(&channel, 2, 0), 2);
    EXPECT_EQ(channel.startOffset, 0);
    // 1500 samples of latency reach two blocks back: the start is 500 samples into frame 0.
    EXPECT_EQ(sprite.GatherStreamBlocks(&channel, 2, 1500), 0);
    EXPECT_EQ(channel.startOffset, 500);
    // From frame 2 on: two blocks, none of them the stream's first.
    EXPECT_EQ(channel.averageSamples, 2000 * 1024 / 2);
    EXPECT_EQ(sprite.GatherStreamBlocks(&channel, 0, 500), 0);
    EXPECT_EQ(channel.averageSamples, (4000 - 500) * 1024 / 4);  // the first block discounts the latency
    EXPECT_EQ(sprite.GatherStreamBlocks(&channel, 9, 0), -1);
}

TEST(VQRenderSpriteDef, GatheredShareLeavesOutTheEmptyBlocksAfterTheSoundEnds) {
    // A sound of three frames in a timeline of eight: the frames after it carry empty
    // blocks; an empty block between blocks with samples (an MP3 frame that fell into
    // the next block) still takes its part.
    const int samples[8] = {1200, 0, 1800, 0, 0, 0, 0, 0};
    VQRenderSpriteDef sprite(1, 8, nullptr);
    for (int i = 0; i < 8; ++i) {
        sprite.SetCurrentFrame(i);
        auto* block = new VQRenderSoundStreamBlock;
        block->SetSamples(uint16_t(samples[i]), 0);
        sprite.AddSoundStreamBlock(block);
    }
    TestSoundChannel channel;
    EXPECT_EQ(sprite.GatherStreamBlocks(&channel, 0, 0), 0);
    EXPECT_EQ(channel.averageSamples, 3000 * 1024 / 3);
    EXPECT_EQ(sprite.GatherStreamBlocks(&channel, 1, 0), 1);
    EXPECT_EQ(channel.averageSamples, 1800 * 1024 / 2);
    // Started after the sound: no share, so the head's block length counts.
    EXPECT_EQ(sprite.GatherStreamBlocks(&channel, 4, 0), 4);
    EXPECT_EQ(channel.averageSamples, 0);
}

TEST(VQRenderSpriteDef, DocumentFormKeepsRateAndOptions) {
    VQRenderSpriteDef sprite(6, 2, nullptr);
    sprite.SetFrameRate(30 << 8);
    sprite.SetOptions(3);
    sprite.GetFrame(1)->SetLabel("end");
    Bytes bytes = WriteBytes([&](VQArchive& a) { a.WriteObject(&sprite); }, 0);
    VQObject* object = nullptr;
    ReadBytes(bytes, [&](VQArchive& a) { object = a.ReadObject(); }, 0);
    auto* back = VQDynamicCast<VQRenderSpriteDef>(object);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetId(), 6);
    EXPECT_EQ(back->GetFrameRate(), 30 << 8);
    EXPECT_EQ(back->GetOptions(), 3u);
    EXPECT_EQ(back->FindFrameByLabel(u"END"), 1);
    delete back;
}

TEST(VQRenderSpriteDef, PreloaderWriterMakesATwoFrameMovie) {
    LoadedMovie movie;
    movie.root->SetFrameCount(3);
    movie.root->SetOptions(VQRenderSpriteDef::kOptionSymbolsFirst);
    auto* preloader = new VQRenderSpriteDef(2, 1, movie.dictionary);
    preloader->SetRefCounted();
    movie.dictionary->SetDefinition(2, preloader);
    movie.dictionary->SetExportName(u"_VQPreloader", 2);
    for (int i = 0; i < 3; ++i) {
        auto* r = new VQRenderRemoveObject(i + 1);
        r->SetRefCounted();
        movie.root->GetFrame(i)->AddTag(r);
    }
    LoadedMovie back;
    ASSERT_TRUE(back.Load(movie.Save()));
    EXPECT_EQ(back.filter.GetFrameCount(), 3);  // the header keeps the declared count
    int frames = 0;
    for (int i = 0; i < back.root->GetFrameCount(); ++i)
        if (back.root->PeekFrame(i) && back.root->PeekFrame(i)->GetTagCount()) ++frames;
    EXPECT_EQ(frames, 2);
    // Frame 1 carries the first frame's own tags; the second frame all the others.
    EXPECT_EQ(back.root->GetFrame(0)->GetTagCount(), 1);
    EXPECT_EQ(back.root->GetFrame(1)->GetTagCount(), 2);
}

TEST(VQRenderSpriteDef, ALongChainOfSpritesWritesEachBeforeItsUse) {
    // Sprite i places sprite i - 1; the root places the last one. The writer walks the
    // whole chain and still writes every sprite before the sprite that places it.
    const int kChain = 10000;
    Bytes tags;
    for (int i = 1; i <= kChain; ++i) {
        Bytes body;
        PutU16(body, uint16_t(i));
        PutU16(body, 1);
        if (i > 1) {
            Bytes place = {0x02, 0x01, 0x00};
            PutU16(place, uint16_t(i - 1));
            PutTag(body, 26, place);
        }
        PutShowFrame(body);
        PutEnd(body);
        PutTag(tags, 39, body);
    }
    Bytes place = {0x02, 0x01, 0x00};
    PutU16(place, uint16_t(kChain));
    PutTag(tags, 26, place);
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(1, tags)));
    SwfRawMovie written = SwfListTags(movie.Save());
    ASSERT_TRUE(written.error.empty()) << written.error;
    std::vector<int> order;
    for (const SwfRawTag& tag : written.tags)
        if (tag.code == 39) order.push_back(tag.CharacterId());
    std::vector<int> expected(static_cast<size_t>(kChain));
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_TRUE(order == expected);
}

namespace {

template <typename T>
T* Counted(T* tag) {
    tag->SetRefCounted();
    return tag;
}

VQRenderPlaceObject* Place(int32_t character, int32_t depth, const VQRenderMatrix& matrix = VQRenderMatrix()) {
    return Counted(new VQRenderPlaceObject(character, depth, matrix));
}

}  // namespace

TEST(VQRenderSpriteDef, ReplayFramesRunsActionsOnTheTargetOnly) {
    VQRenderSpriteDef sprite(1, 4, nullptr);
    for (int i = 0; i < 4; ++i) {
        sprite.GetFrame(i)->AddTag(Place(10 + i, i + 1));
        sprite.GetFrame(i)->AddTag(Counted(new VQRenderDoAction));
    }
    TestDisplayObject clip;
    EXPECT_EQ(sprite.ReplayFrames(&clip, 2, 0), 2);
    EXPECT_EQ(clip.log, (std::vector<std::string>{"place 2", "block none 1", "place 3", "queue 12", "block none 2"}));
    clip.log.clear();
    // From -1 the replay starts at the first frame.
    EXPECT_EQ(sprite.ReplayFrames(&clip, 1, -1), 1);
    EXPECT_EQ(clip.log, (std::vector<std::string>{"place 1", "block none 0", "place 2", "queue 12", "block none 1"}));
    clip.log.clear();
    VQRenderSpriteDef empty(2, 0, nullptr);
    EXPECT_EQ(empty.ReplayFrames(&clip, 0, -1), -1);
    EXPECT_TRUE(clip.log.empty());
}

TEST(VQRenderSpriteDef, GetSingleVideoWantsOneVideoPlacedPlainlyFirst) {
    VQRenderDictionary* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* video = new VQRenderVideoStreamDef(5, dictionary, 10, 320, 240);
    video->SetRefCounted();
    dictionary->SetDefinition(5, video);
    auto* shape = new TestDefinition(6);
    shape->SetRefCounted();
    shape->SetDictionary(dictionary);
    dictionary->SetDefinition(6, shape);
    VQRenderColorTransform tinted;
    tinted.redMult = 128;
    tinted.UpdateIdentityFlag();
    struct Case {
        const char* what;
        std::function<std::vector<VQRenderControlTag*>()> frame;  // null: no frames
        bool found;
    };
    const std::vector<Case> cases = {
        {"stream heads and frames before the placement",
         [] {
             auto* head = Counted(new VQRenderSoundStreamHead);
             head->SetTagCode(18);
             return std::vector<VQRenderControlTag*>{head, Counted(new VQRenderSoundStreamHead),
                                                     Counted(new VQRenderVideoFrame), Place(5, 1), Place(6, 2)};
         },
         true},
        {"a scaled placement",
         [] {
             return std::vector<VQRenderControlTag*>{Place(5, 1, VQRenderMatrix(1 << 15, 0, 0, 1 << 15, 0, 0))};
         },
         false},
        {"a tinted placement",
         [&] {
             VQRenderPlaceObject* place = Place(5, 1);
             place->SetColorTransform(tinted);
             return std::vector<VQRenderControlTag*>{place};
         },
         false},
        {"a shape first", [] { return std::vector<VQRenderControlTag*>{Place(6, 1), Place(5, 2)}; }, false},
        {"an action first",
         [] { return std::vector<VQRenderControlTag*>{Counted(new VQRenderDoAction), Place(5, 1)}; }, false},
        {"a PlaceObject",
         [] {
             VQRenderPlaceObject* place = Place(5, 1);
             place->SetTagCode(4);
             return std::vector<VQRenderControlTag*>{place};
         },
         false},
        {"no frames", nullptr, false},
    };
    for (const Case& c : cases) {
        auto* sprite = new VQRenderSpriteDef(7, c.frame ? 1 : 0, dictionary);
        sprite->SetRefCounted();
        dictionary->SetDefinition(7, sprite);
        if (c.frame)
            for (VQRenderControlTag* tag : c.frame()) sprite->AddControlTag(tag);
        EXPECT_EQ(sprite->GetSingleVideo(), c.found ? video : nullptr) << c.what;
    }
    dictionary->Release();
}

TEST(VQRenderSpriteDef, FitFirstPlacementScalesTheContentIntoTheTarget) {
    struct Case {
        const char* what;
        VQRect content, target;
        bool result;
        VQRenderMatrix matrix;  // of the first placement afterwards
    };
    const VQRenderMatrix original(0x10000, 0, 0, 0x10000, 7, 9);
    const Case cases[] = {
        // 400 x 300 into 200 x 200: the width decides, s = 0.5, the centre (200, 150) to the origin.
        {"wider than the target", VQRect(0, 0, 400, 300), VQRect(0, 0, 200, 200), true,
         VQRenderMatrix(0x8000, 0, 0, 0x8000, -100, -75)},
        // 100 x 400 into 200 x 200: the height decides, s = 0.5.
        {"taller than the target", VQRect(0, 0, 100, 400), VQRect(0, 0, 200, 200), true,
         VQRenderMatrix(0x8000, 0, 0, 0x8000, -25, -100)},
        {"fits already", VQRect(0, 0, 200, 100), VQRect(0, 0, 200, 200), true, original},
        {"empty target", VQRect(0, 0, 400, 300), VQRect(0, 0, 0, 200), false, original},
        {"unset target", VQRect(0, 0, 400, 300), VQRect(), false, original},
        {"empty content", VQRect(0, 0, 0, 0), VQRect(0, 0, 200, 200), false, original},
    };
    for (const Case& c : cases) {
        VQRenderSpriteDef sprite(1, 1, nullptr);
        sprite.AddControlTag(Place(3, 1, original));
        EXPECT_EQ(sprite.FitFirstPlacement(c.content, c.target), c.result) << c.what;
        EXPECT_EQ(static_cast<VQRenderPlaceObject*>(sprite.GetFrame(0)->GetTag(0))->GetMatrix(), c.matrix) << c.what;
    }
    // Only a placement at the head of frame 1 is fitted.
    VQRenderSpriteDef actionFirst(1, 1, nullptr);
    actionFirst.AddControlTag(Counted(new VQRenderDoAction));
    actionFirst.AddControlTag(Place(3, 1, original));
    EXPECT_FALSE(actionFirst.FitFirstPlacement(VQRect(0, 0, 400, 300), VQRect(0, 0, 200, 200)));
    EXPECT_EQ(static_cast<VQRenderPlaceObject*>(actionFirst.GetFrame(0)->GetTag(1))->GetMatrix(), original);
}

TEST(VQRenderSpriteDef, MoveInitActionsFromTakesClassesInDependencyOrder) {
    VQRenderDictionary* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    // Targets in the other movie's dictionary: 2 a plain class, 3 an engine class, 4 an
    // unmarked class.
    const std::pair<int32_t, const char16_t*> targets[] = {
        {2, u"__Packages.Base"}, {3, u"__Packages.__VQTool"}, {4, u"__Packages.Extra"}};
    for (auto [id, name] : targets) {
        auto* package = new VQRenderSpriteDef(id, 1, dictionary);
        package->SetRefCounted();
        dictionary->SetDefinition(id, package);
        dictionary->SetExportName(name, id);
    }
    dictionary->GetDefinition(2)->SetMarked(true);
    dictionary->GetDefinition(3)->SetMarked(true);
    auto initFor = [](int32_t target, const char16_t* className, const char16_t* dependency) {
        auto* init = Counted(new VQRenderDoInitAction(target));
        init->SetClassName(className);
        init->SetDependencyName(dependency);
        return init;
    };
    struct Case {
        bool keepOwnClasses, onlyMarked;
        std::vector<int32_t> here, left;  // init action targets afterwards
    };
    const Case cases[] = {
        // Base goes before the class that depends on it; the others go at the end.
        {false, false, {2, 9, 4}, {3}},
        {true, false, {2, 9, 3, 4}, {}},
        {true, true, {2, 9, 3}, {4}},
    };
    for (const Case& c : cases) {
        VQRenderSpriteDef here(-1, 1, nullptr);
        here.AddControlTag(Place(8, 1));
        here.AddControlTag(initFor(9, u"Derived", u"Base"));
        VQRenderSpriteDef other(-1, 1, dictionary);
        other.AddControlTag(initFor(2, u"Base", u""));
        other.AddControlTag(initFor(3, u"__VQTool", u""));
        other.AddControlTag(Place(6, 1));
        other.AddControlTag(initFor(4, u"Extra", u""));
        ASSERT_TRUE(here.MoveInitActionsFrom(&other, dictionary, c.keepOwnClasses, c.onlyMarked));
        auto targetsOf = [](VQRenderSpriteDef& sprite) {
            std::vector<int32_t> ids;
            for (VQRenderControlTag* tag : sprite.GetFrame(0)->GetTags())
                if (auto* init = VQDynamicCast<VQRenderDoInitAction>(tag)) ids.push_back(init->GetTargetId());
            return ids;
        };
        EXPECT_EQ(targetsOf(here), c.here) << c.keepOwnClasses << c.onlyMarked;
        EXPECT_EQ(targetsOf(other), c.left) << c.keepOwnClasses << c.onlyMarked;
        EXPECT_EQ(here.GetFrame(0)->GetTagCount(), int(c.here.size()) + 1);  // and the placement
        EXPECT_EQ(other.GetFrame(0)->GetTagCount(), int(c.left.size()) + 1);
    }
    VQRenderSpriteDef frameless(-1, 0, nullptr), one(-1, 1, nullptr);
    EXPECT_FALSE(frameless.MoveInitActionsFrom(&one, dictionary, true, false));
    EXPECT_FALSE(one.MoveInitActionsFrom(&frameless, dictionary, true, false));
    dictionary->Release();
}

// Inserting before a class's first dependant used to be all: a subclass inserted before
// its base, with its own subclass already there, stayed before the base, and its class
// was built on nothing. Whatever order they come in, each class now follows its base and
// each registration its class; what depends on nothing keeps its place.
TEST(VQRenderFrame, InitActionsComeOutBaseFirstWhateverOrderTheyGoIn) {
    struct Init {
        int32_t target;
        const char16_t *className, *dependency;
    };
    // Base <- Middle <- Leaf, the registration of Leaf's symbol (10), a class of its own.
    const Init base{1, u"Base", u""}, middle{2, u"Middle", u"Base"}, leaf{3, u"Leaf", u"Middle"};
    const Init registration{10, u"", u"Leaf"}, lone{4, u"Lone", u"__VQActor"};
    struct Case {
        const char* what;
        std::vector<Init> in;
        std::vector<int32_t> out;
    };
    const Case cases[] = {
        {"subclasses first", {leaf, middle, base}, {1, 2, 3}},
        {"the base last, after the leaf's subclass", {leaf, base, middle}, {1, 2, 3}},
        {"the registration before everything", {registration, lone, leaf, base, middle}, {1, 2, 3, 10, 4}},
        {"already in order", {base, lone, middle, leaf, registration}, {1, 4, 2, 3, 10}},
    };
    for (const Case& c : cases) {
        VQRenderFrame frame;
        frame.AddTag(Place(8, 1));
        for (const Init& i : c.in) {
            auto* init = Counted(new VQRenderDoInitAction(i.target));
            init->SetClassName(i.className);
            init->SetDependencyName(i.dependency);
            frame.InsertInitAction(init);
        }
        std::vector<int32_t> out;
        for (VQRenderControlTag* tag : frame.GetTags())
            if (auto* init = VQDynamicCast<VQRenderDoInitAction>(tag)) out.push_back(init->GetTargetId());
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_EQ(frame.GetTagCount(), int(c.in.size()) + 1) << c.what;
        EXPECT_NE(VQDynamicCast<VQRenderPlaceObject>(frame.GetTag(0)), nullptr) << c.what;
    }
    // Classes that name each other (a broken movie) are kept, each once.
    VQRenderFrame loop;
    for (const Init& i : {Init{5, u"P", u"Q"}, Init{6, u"Q", u"P"}}) {
        auto* init = Counted(new VQRenderDoInitAction(i.target));
        init->SetClassName(i.className);
        init->SetDependencyName(i.dependency);
        loop.InsertInitAction(init);
    }
    EXPECT_EQ(loop.GetTagCount(), 2);
    EXPECT_NE(loop.GetTag(0), loop.GetTag(1));
}

// Before, symbols exported by code that no frame places (a picture and a sound that a
// script attaches) were written after the last ShowFrame, where a player never loads them.
TEST(VQRenderSpriteDef, SymbolsNoFrameNeedsAreWrittenBeforeTheFirstShowFrame) {
    for (const uint32_t options : {0u, VQRenderSpriteDef::kOptionSymbolsFirst}) {
        SCOPED_TRACE(options);
        LoadedMovie movie;
        movie.root->SetFrameCount(3);
        movie.root->SetOptions(options);
        auto define = [&](VQRenderDefinition* d) {
            d->SetRefCounted();
            movie.dictionary->SetDefinition(d->GetId(), d);
        };
        define(new VQRenderSpriteDef(3, 1, movie.dictionary));
        movie.dictionary->SetExportName(u"picture", 3);
        auto* chime = new VQRenderSoundDef(4, movie.dictionary, 0x3A, 2, 0);
        const uint8_t samples[4] = {1, 2, 3, 4};
        chime->SetSoundData(samples, 4);
        define(chime);
        movie.dictionary->SetExportName(u"chime", 4);
        define(new VQRenderSpriteDef(5, 1, movie.dictionary));  // placed in the second frame
        auto* place = new VQRenderPlaceObject(5, 1, VQRenderMatrix());
        place->SetRefCounted();
        movie.root->GetFrame(1)->AddTag(place);

        const Bytes written = movie.Save();
        SwfRawMovie listing = SwfListTags(written);
        ASSERT_TRUE(listing.error.empty()) << listing.error;
        std::vector<int> showFrames;
        std::map<int, size_t> definedAt;
        std::vector<size_t> exports;
        for (size_t i = 0; i < listing.tags.size(); ++i) {
            const SwfRawTag& tag = listing.tags[i];
            if (tag.code == 1) showFrames.push_back(int(i));
            if (tag.code == 39 || tag.code == 14) definedAt[tag.CharacterId()] = i;
            if (tag.code == 56) exports.push_back(i);
        }
        ASSERT_EQ(showFrames.size(), 3u);
        ASSERT_EQ(definedAt.size(), 3u);
        const size_t firstShowFrame = size_t(showFrames[0]);
        EXPECT_LT(definedAt[3], firstShowFrame);
        EXPECT_LT(definedAt[4], firstShowFrame);
        ASSERT_EQ(exports.size(), 2u);
        for (size_t at : exports) EXPECT_LT(at, firstShowFrame);
        // The placed sprite still comes with the frame that needs it.
        EXPECT_GT(definedAt[5], firstShowFrame);
        EXPECT_LT(definedAt[5], size_t(showFrames[1]));

        LoadedMovie back;
        ASSERT_TRUE(back.Load(written));
        VQRenderDefinition* picture = back.dictionary->FindByName(u"picture");
        VQRenderDefinition* sound = back.dictionary->FindByName(u"chime");
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(picture->GetId(), 3);
        EXPECT_EQ(sound->GetId(), 4);
        // Read back, they count as exported before the first frame.
        EXPECT_TRUE(picture->HasFlag(VQRenderDefinition::flagExportedEarly));
        EXPECT_TRUE(sound->HasFlag(VQRenderDefinition::flagExportedEarly));
    }
}
