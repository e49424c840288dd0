// End to end: presentations built in code are generated into a movie's dictionary
// beside the theme's point classes, written as a SWF file, and played. A script of the
// movie walks the published chain and traces what it finds.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "player/core/VQMovieDictionary.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/publish/VQSceneCodeGenerator.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/state/VQPresentationElementState.h"
#include "presentation/state/VQPresentationState.h"
#include "publish_test_support.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQTestPlayer.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderFrame.h"
#include "swf/timeline/VQRenderSpriteDef.h"

using namespace publish_test;
using Def = VQPresentationDefinition;
using PV = VQPushValue;

namespace {

// _global[name] = function () { this.member = new Array(); ... }, as a class's init action.
Bytes PublishTestClass(const char16_t* name, std::initializer_list<const char16_t*> arrays) {
    // Only names added before WriteConstantPool can be pushed as constants, so the class name, the
    // member names and the two fixed names go in first. With an empty member list the result is
    // still a class, one whose constructor does nothing.
    Def def;
    for (const char16_t* n : {u"_global", u"Array", name}) def.AddName(VQString(n));
    for (const char16_t* member : arrays) def.AddName(VQString(member));
    VQMemoryFile file(4096);
    VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode | VQArchive::noFlushOnDelete);
    def.SetArchive(&archive);
    def.WriteConstantPool();
    def.Push({PV::Constant(VQString(u"_global"))});
    def.Action(Def::kGetVariable);
    def.Push({PV::Constant(VQString(name))});
    // The function has no name, so its definition leaves the function object on the stack above
    // _global and the class name. The SetMember after EndFunction takes these three, so nothing
    // may be pushed in between.
    def.BeginFunction(2, Def::kDefinitionFunctionFlags);
    for (const char16_t* member : arrays) {
        // Register 1 holds "this". NewObject takes the class name and the argument count 0 from
        // the top of the stack and leaves the new array there, just above "this" and the member
        // name, which is the order SetMember needs.
        def.Push({PV::Register(1), PV::Constant(VQString(member)), PV::Double(0.0), PV::Constant(VQString(u"Array"))});
        def.Action(Def::kNewObject);
        def.Action(Def::kSetMember);
    }
    def.EndFunction();
    def.Action(Def::kSetMember);
    def.Action(Def::kEnd);
    return Def::TakeBytes(archive);
}

// A class sprite exported as "__Packages." + name, its init action in frame 1.
void AddPublishTestClass(VQRenderDictionary* dictionary, const char16_t* name, const Bytes& code) {
    // The id is one above the largest in use, so it cannot replace a definition. The init tag
    // refers to the sprite by this id, and the sprite is registered and exported before the tag is
    // attached to it.
    const int32_t id = dictionary->GetMaxId() + 1;
    auto* sprite = new VQRenderSpriteDef(id, 0, dictionary);
    sprite->SetRefCounted();
    dictionary->SetDefinition(id, sprite);
    dictionary->SetExportName(VQString(u"__Packages.") + name, id);
    auto* init = new VQRenderDoInitAction(id);
    init->SetRefCounted();
    init->SetActionBytes(code.data(), int32_t(code.size()));
    dictionary->GetRootSprite()->GetFrame(0)->AddTag(init);
    VQRenderSpriteDef::AttachFrameTag(init, dictionary);
}

// The defaults stand for a run that got nowhere: the status is not kGenerated, and the version
// stays 0 when the written file is too short to hold one.
struct PublishedRun {
    VQSceneCodeGenerator::Status status = VQSceneCodeGenerator::kNoChain;
    int version = 0;  // the written movie's SWF version
    std::vector<std::string> traces;
    std::vector<std::string> reports;
};

// A file that is missing or empty gives an empty result and a test failure naming the path, but
// the caller carries on with the empty bytes.
Bytes ReadPublishTestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

bool LoadPublishTestMovie(VQRenderSWFFilter& reader, const Bytes& movie, VQRenderDictionary* dictionary) {
    return reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, dictionary,
                             dictionary->GetRootSprite(), false);
}

// The walker's own script: the plain action block of its first frame.
Bytes WalkerScript() {
    // The walker movie is loaded into a dictionary of its own, which goes away at the end; the
    // script is therefore returned as a copy of the tag's bytes and not as a pointer into the tag.
    const Bytes movie = ReadPublishTestFile(std::string(VQ_PRESENTATION_TEST_MOVIES) + "/publish_walk.swf");
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    VQRenderSWFFilter reader;
    EXPECT_TRUE(LoadPublishTestMovie(reader, movie, dictionary));
    Bytes script;
    for (VQRenderControlTag* tag : dictionary->GetRootSprite()->GetFrame(0)->GetTags()) {
        auto* action = dynamic_cast<VQRenderDoAction*>(tag);
        // The cast to VQRenderDoAction also lets init actions through, so these are ruled out by a
        // second cast. Once a script has been copied, later blocks of the frame are passed over.
        if (action && !dynamic_cast<VQRenderDoInitAction*>(action) && script.empty())
            script.assign(action->GetActionBytes(), action->GetActionBytes() + action->GetLength());
    }
    dictionary->Release();
    EXPECT_FALSE(script.empty());
    return script;
}

// The classes the presentation player defines at run time; a published movie's own
// classes extend and build them.
void AddRuntimeStandIns(VQRenderDictionary* dictionary) {
    // The point's constructor has to create both arrays, because a published scene's constructor
    // calls its parent's first and then writes into mLayoutList without creating it. The other two
    // constructors are empty and set no members.
    AddPublishTestClass(dictionary, u"__VQPresentationPoint",
                        PublishTestClass(u"__VQPresentationPoint", {u"mLayoutList", u"mActionList"}));
    AddPublishTestClass(dictionary, u"__VQPresentationPointAction", PublishTestClass(u"__VQPresentationPointAction", {}));
    AddPublishTestClass(dictionary, u"__VQTextFormat", PublishTestClass(u"__VQTextFormat", {}));
}

// The walker movie is given a stub for the definition class. The sample theme is not, so it has to
// export one itself, or generation would end with kMissingStubClass.
enum class PublishTestBase { kWalker, kPlainTheme };

// A movie with the presentation's code, played: either the walker movie with stand-ins for
// the theme, or the sample theme with the walker's script added to its first frame.
PublishedRun PlayPublished(VQPresentationPlaybackPoint* head, uint32_t options,
                           PublishTestBase base = PublishTestBase::kWalker) {
    PublishedRun run;
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    VQRenderSWFFilter reader;
    if (base == PublishTestBase::kWalker) {
        const Bytes movie = ReadPublishTestFile(std::string(VQ_PRESENTATION_TEST_MOVIES) + "/publish_walk.swf");
        EXPECT_TRUE(LoadPublishTestMovie(reader, movie, dictionary));
        AddRuntimeStandIns(dictionary);
        // The theme's stub; its own code is replaced.
        AddPublishTestClass(dictionary, u"__VQPresentationDefinition", Hex("00"));
    } else {
        const Bytes movie = ReadPublishTestFile(std::string(VQ_THEME_MOVIES) + "/plain.swf");
        EXPECT_TRUE(LoadPublishTestMovie(reader, movie, dictionary));
        AddRuntimeStandIns(dictionary);
        const Bytes script = WalkerScript();
        auto* walk = new VQRenderDoAction;
        walk->SetRefCounted();
        walk->SetActionBytes(script.data(), int32_t(script.size()));
        // A plain action block runs after the init actions of its frame, wherever its tag stands
        // among them. The walk can thus be added before the scene classes exist and still find
        // them defined when it runs.
        dictionary->GetRootSprite()->GetFrame(0)->AddTag(walk);
    }
    run.status = VQSceneCodeGenerator::GenerateSceneCode(head, options, dictionary);

    // One file per process: the tests of this file run side by side under ctest.
    const std::string path = ::testing::TempDir() + "publish_walk_published_" + std::to_string(::getpid()) + ".swf";
    VQRenderSWFFilter writer;
    EXPECT_TRUE(writer.SaveFile(VQString::FromUtf8(path), dictionary, 0xFFFFFFFF, reader.GetFrameRect(), false, false));
    // The dictionary can go once the file is saved: what follows works from the file alone, while
    // the frame rectangle was taken from the reader that loaded the movie.
    dictionary->Release();
    const Bytes written = ReadPublishTestFile(path);
    // A SWF file starts with a three-byte signature, and the version is the byte after it, stored
    // uncompressed even when the rest of the file is not.
    if (written.size() > 3) run.version = written[3];

    InitRasterWorkers(1);
    VQTraceCollector collector;
    // The engine is shared by the whole process, while the collector lives on this function's
    // stack. The earlier sink is put back before returning so that later tests do not trace into a
    // dead object. The player's inner scope ends first, so whatever it traces while closing down
    // still reaches the collector.
    VQActionTraceSink* saved = VQActionEngine::Get().GetTraceSink();
    VQActionEngine::Get().SetTraceSink(&collector);
    {
        VQHeadlessPlayer player;
        std::string error;
        EXPECT_TRUE(player.Load(path, error)) << error;
        player.PlayFrames(2);
    }
    VQActionEngine::Get().SetTraceSink(saved);
    std::remove(path.c_str());
    run.traces = collector.traces;
    run.reports = collector.reports;
    return run;
}

}  // namespace

// The head carries one action with each kind of payload, namely a placement, a variable, a sound
// and a formatted text, and the names and texts hold letters of two and three UTF-8 bytes. A wrong
// encoding anywhere between generator, file and player would show up in the trace.
TEST(PublishMovie, ALineWithBranchesActionsAndNonAsciiTextsPlays) {
    std::unique_ptr<VQPresentationPlaybackPoint> head(PointWithId(0x2a, 1));
    VQPresentationPlaybackPoint* second = PointWithId(0x2a, 2);
    head->SetNext(second);
    second->SetNext(PointWithId(0x2a, 3));
    second->AddBranch(PointWithId(0x2b, 1));
    second->AddBranch(PointWithId(0x2c, 1));
    // One actor gives the two-entry array [-1,7] in the trace. An Array constructor with a single
    // number would take it as a length, so 7 alone would make seven empty slots.
    head->GetState().AddElement(1)->SetActorID(7);

    VQRenderPlaceObject placement;
    // The matrix uses 16.16 fixed point, so 65536 is a scale of 1, and its offsets are in twips,
    // 20 to the pixel: 400 becomes the "x 20" of the trace.
    placement.SetMatrix(VQRenderMatrix(65536, 0, 0, 65536, 400, 0));
    auto* action = new VQPresentationPointAction(7, 42, VQString(u"VQAddActor"), nullptr, &placement);
    action->SetRefCounted();
    action->SetSymbolName(VQString(u"Caf\u00e9Logo"));
    action->GetVariables().SetMember(u"title", VQRenderActionObject(u"Gr\u00fc\u00dfe \u65e5\u672c"));
    auto* sound = new VQActionSoundData;
    sound->SetSoundName(u"Chime");
    action->AddActionData(sound);
    auto* text = new VQActionTextFieldData;
    text->SetName(u"mTitle");
    VQRenderActionTextFormatBlockList runs;
    runs.text = u"H\u00e9llo";
    VQRenderActionTextFormatBlock* block = runs.AddBlock();
    block->begin = 0;
    // The run's end counts characters, not bytes: the text has 5 characters but 6 bytes in UTF-8,
    // and the trace ends its action line with 5.
    block->end = 5;
    block->format.SetProperty(VQRenderActionTextFormat::kFont, VQRenderActionObject(u"D\u00e9j\u00e0 Sans"));
    text->SetTextFormat(runs);
    action->AddActionData(text);
    head->GetActions()->AddHead(action);

    const PublishedRun run = PlayPublished(head.get(), VQPresentation::kOptionPlayerControls);
    EXPECT_EQ(run.status, VQSceneCodeGenerator::kGenerated);
    std::string all;
    for (const std::string& line : run.traces) all += line + "\n";
    // The test sets no delay and no loop count. The 4294967295 is the delay -1 read as unsigned,
    // and 2147483647 is what a sound without a set count gets. A branch line's "first" is entry 0
    // of the parent's layout list, which holds the parent's next scene, here point 3.
    EXPECT_EQ(all,
              "controls true click false\n"
              "point 0000002a-0000-0001 prev null delay 4294967295 actors [-1,7] true\n"
              "  action 0 VQAddActor 1 Caf\u00e9Logo x 20 alpha 100 id 42 Gr\u00fc\u00dfe \u65e5\u672c loops 2147483647 "
              "text H\u00e9llo D\u00e9j\u00e0 Sans 5\n"
              "point 0000002a-0000-0002 prev 0000002a-0000-0001 delay 4294967295 actors [] true\n"
              "  branch 1 0000002b-0000-0001 prev 0000002a-0000-0002 first 0000002a-0000-0003\n"
              "  branch 2 0000002c-0000-0001 prev 0000002a-0000-0002 first 0000002a-0000-0003\n"
              "point 0000002a-0000-0003 prev 0000002a-0000-0002 delay 4294967295 actors [] true\n");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(run.reports.empty()) << run.reports.front();
}

namespace {

// A point holding count simple actions.
void AddPublishTestActions(VQPresentationPlaybackPoint* point, int count) {
    // Symbol names and target paths carry the index, so they differ from action to action and the
    // pool cannot share them. AddHead puts the newest action in front, yet the walk meets Actor0
    // as action 0: the published order is the order of adding.
    for (int i = 0; i < count; ++i) {
        auto* action = new VQPresentationPointAction(100 + i, 1000 + i, VQString(u"VQTransformActor"), nullptr, nullptr);
        action->SetRefCounted();
        action->SetSymbolName(VQString::FromUtf8("Actor" + std::to_string(i)));
        action->SetTargetPath(VQString::FromUtf8("VQA" + std::to_string(100 + i)));
        point->GetActions()->AddHead(action);
    }
}

}  // namespace

// The class code normally sits inside an If that skips it when the class exists already, and that
// jump reaches 32,767 bytes at most. A longer constructor has to be written ahead of the If, which
// the byte checks confirm before the movie is played to show that the class still works.
TEST(PublishMovie, AConstructorTooLongForTheGuardIsDefinedBeforeItAndStillPlays) {
    std::unique_ptr<VQPresentationPlaybackPoint> head(PointWithId(0x2a, 1));
    AddPublishTestActions(head.get(), 150);
    head->SetNext(PointWithId(0x2a, 2));
    const Bytes code = VQSceneCodeGenerator::WriteSceneClass(*head);
    // The constructor comes first, right after the pool, and is longer than a branch reaches.
    const size_t afterPool = 3 + size_t(code[1] | code[2] << 8);
    ASSERT_EQ(code[afterPool], 0x8E);
    // The body size is the last field of the function header: one byte of opcode, two of length,
    // one for the empty name, two of parameter count, one of register count and two of flags put
    // it at offset 9.
    EXPECT_GT(size_t(code[afterPool + 9] | code[afterPool + 10] << 8), 32767u);

    const PublishedRun run = PlayPublished(head.get(), 0);
    EXPECT_EQ(run.status, VQSceneCodeGenerator::kGenerated);
    ASSERT_GE(run.traces.size(), 3u);
    EXPECT_EQ(run.traces[1], "point 0000002a-0000-0001 prev null delay 4294967295 actors [] true");
    int actions = 0;
    for (const std::string& line : run.traces)
        if (line.rfind("  action ", 0) == 0) ++actions;
    EXPECT_EQ(actions, 150);
    // The first 38 characters end with the "x", so the comparison covers index, name, kind and
    // symbol and leaves the position and the rest open.
    EXPECT_EQ(run.traces[2].substr(0, 38), "  action 0 VQTransformActor 8 Actor0 x");
    EXPECT_EQ(run.traces.back(), "point 0000002a-0000-0002 prev 0000002a-0000-0001 delay 4294967295 actors [] true");
    EXPECT_TRUE(run.reports.empty());
}

TEST(PublishMovie, AConstructorOverTheFunctionLimitIsAnErrorNotACorruptMovie) {
    std::unique_ptr<VQPresentationPlaybackPoint> head(PointWithId(0x2a, 1));
    // The test above shows 150 of these actions passing 32,767 bytes, so 400 are well past the
    // 65,535 that the function's size field can hold.
    AddPublishTestActions(head.get(), 400);
    EXPECT_THROW(VQSceneCodeGenerator::WriteSceneClass(*head), VQArchiveException);
}

namespace {

// A text action whose field "mTitle" holds the text in one run.
VQPresentationPointAction* PublishTestTextAction(int32_t actor, const char16_t* name, const char16_t* text) {
    auto* action = new VQPresentationPointAction(actor, 500 + actor, VQString(name), nullptr, nullptr);
    action->SetRefCounted();
    action->SetSymbolName(VQString(u"PlainText"));
    auto* field = new VQActionTextFieldData;
    field->SetName(u"mTitle");
    VQRenderActionTextFormatBlockList runs;
    runs.text = text;
    // The length is in UTF-16 units, so a character outside the basic plane counts twice: the text
    // that ends in U+1F600 has 9 characters and gives 10 in the trace. The run names no font,
    // which leaves a gap before that number.
    runs.AddBlock()->end = runs.text.GetLength();
    field->SetTextFormat(runs);
    action->AddActionData(field);
    return action;
}

}  // namespace

TEST(PublishMovie, TheSampleThemePlaysAPublishedPresentation) {
    // A line of three scenes; the second holds two branches (the second of them two scenes
    // long) and one action of every kind; every scene of the line shows a non-ASCII text.
    std::unique_ptr<VQPresentationPlaybackPoint> head(PointWithId(0x10, 1));
    VQPresentationPlaybackPoint* second = PointWithId(0x10, 2);
    VQPresentationPlaybackPoint* third = PointWithId(0x10, 3);
    head->SetNext(second);
    second->SetNext(third);
    second->AddBranch(PointWithId(0x11, 1));
    VQPresentationPlaybackPoint* branch = PointWithId(0x12, 1);
    branch->SetNext(PointWithId(0x12, 2));
    second->AddBranch(branch);
    head->GetActions()->AddHead(PublishTestTextAction(1, u"VQAddActor", u"Gr\u00fc\u00dfe aus K\u00f6ln"));
    third->GetActions()->AddHead(PublishTestTextAction(3, u"VQExchange", u"\u65e5\u672c\u8a9e \u0410\u0411\u0412 \U0001F600"));

    // The kind is not handed to the action: the generator has to work it out from the name, and
    // the table holds what it should arrive at. PlainWave is the one entry with a caption and is
    // expected as kind 1000.
    static const struct {
        const char16_t* name;
        const char16_t* caption;
        int kind;
    } kKinds[] = {
        {u"VQAddActor", nullptr, 1},     {u"VQRemoveActor", nullptr, 2},    {u"VQExchange", nullptr, 5},
        {u"VQAddContent", nullptr, 6},   {u"VQRemoveContent", nullptr, 7},  {u"VQTransformActor", nullptr, 8},
        {u"VQAddSound", nullptr, 20},    {u"VQRemoveSound", nullptr, 21},   {u"VQSoundVolume", nullptr, 22},
        {u"VQSoundPan", nullptr, 23},    {u"VQSoundTransform", nullptr, 24}, {u"PlainWave", u"Wave", 1000},
    };
    // Actors run from 10 to 21 in table order and the action ids are 500 higher, which is where
    // the 510 + i of the expected lines comes from.
    int actor = 10;
    for (const auto& k : kKinds) {
        auto* action = new VQPresentationPointAction(actor, 500 + actor, VQString(k.name), k.caption, nullptr);
        action->SetRefCounted();
        // Kinds 20 to 24 are the sound actions. They get the sound symbol and sound data, while
        // 1000 is shut out by the upper bound and uses the panel like the others.
        action->SetSymbolName(k.kind >= 20 && k.kind < 1000 ? VQString(u"VQSoundActor") : VQString(u"PlainPanel"));
        if (k.kind >= 20 && k.kind < 1000) {
            auto* sound = new VQActionSoundData;
            sound->SetSoundName(u"Chime");
            action->AddActionData(sound);
        }
        second->GetActions()->AddHead(action);
        ++actor;
    }

    const PublishedRun run = PlayPublished(head.get(), VQPresentation::kOptionClickToAdvance, PublishTestBase::kPlainTheme);
    EXPECT_EQ(run.status, VQSceneCodeGenerator::kGenerated);
    EXPECT_EQ(run.version, 8);
    std::string reports;
    for (const std::string& line : run.reports) reports += line + "\n";
    EXPECT_TRUE(run.reports.empty()) << reports;
    std::string all;
    for (const std::string& line : run.traces) all += line + "\n";
    // The classes trace nothing of their own: the walk's lines are all there is.
    ASSERT_GE(run.traces.size(), 2u) << all;
    EXPECT_EQ(run.traces[0], "controls false click true");

    // The walk: points, branches and actions in order, with what each one holds (an
    // undefined member prints as nothing in a movie of this version).
    const std::vector<std::string> walk(run.traces.begin() + 1, run.traces.end());
    // The walk names the first scene of a branch and does not follow it, so the second scene of
    // branch 0x12 is published but has no line here.
    std::vector<std::string> expected = {
        "point 00000010-0000-0001 prev null delay 4294967295 actors [] true",
        "  action 0 VQAddActor 1 PlainText x 0 alpha 100 id 501  loops  text Gr\u00fc\u00dfe aus K\u00f6ln  14",
        "point 00000010-0000-0002 prev 00000010-0000-0001 delay 4294967295 actors [] true",
        "  branch 1 00000011-0000-0001 prev 00000010-0000-0002 first 00000010-0000-0003",
        "  branch 2 00000012-0000-0001 prev 00000010-0000-0002 first 00000010-0000-0003",
    };
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        const bool sound = kKinds[i].kind >= 20 && kKinds[i].kind < 1000;
        // The double space after the id is the missing title. The loop count appears for sounds
        // alone, since the other actions carry no sound data, and the blanks after "text" are the
        // absent text, font and run end.
        expected.push_back("  action " + std::to_string(i) + " " + VQString(kKinds[i].name).ToUtf8() + " " +
                           std::to_string(kKinds[i].kind) + (sound ? " VQSoundActor" : " PlainPanel") +
                           " x 0 alpha 100 id " + std::to_string(510 + i) + "  loops " +
                           (sound ? "2147483647" : "") + " text   ");
    }
    expected.emplace_back("point 00000010-0000-0003 prev 00000010-0000-0002 delay 4294967295 actors [] true");
    expected.emplace_back(
        "  action 0 VQExchange 5 PlainText x 0 alpha 100 id 503  loops  text \u65e5\u672c\u8a9e \u0410\u0411\u0412 "
        "\U0001F600  10");
    EXPECT_EQ(walk, expected) << all;
}

// Scenes are built by nested constructor calls, each creating its next scene and its branches, so
// a long line would run into the player's recursion limit. From a certain depth on, the definition
// creates the scenes and links them to their parents instead.
TEST(PublishMovie, ScenesNestedBeyondTheRecursionLimitAreBuiltByTheDefinition) {
    // A line of 260 scenes, each with a text; scene 100 holds two branches (the second two
    // scenes long), so its next scene and both branches lie beyond the constructors' nesting
    // limit, and so does scene 201. Scene 3 holds two texts too long for one constant pool.
    constexpr int kScenes = 260;
    std::unique_ptr<VQPresentationPlaybackPoint> head(PointWithId(0x30, 1));
    VQPresentationPlaybackPoint* last = head.get();
    for (int i = 1; i <= kScenes; ++i) {
        VQPresentationPlaybackPoint* point = i == 1 ? head.get() : PointWithId(0x30, uint32_t(i), last);
        if (i > 1) last->SetNext(point);
        point->GetActions()->AddHead(PublishTestTextAction(i, u"VQAddActor", u"Sc\u00e8ne"));
        last = point;
    }
    VQPresentationPlaybackPoint* hundredth = head.get();
    // Ninety-nine steps lead from scene 1 to scene 100, which is 0x64 in the ids of the trace; its
    // next scene is 0x65.
    for (int i = 1; i < 100; ++i) hundredth = hundredth->GetNext();
    hundredth->AddBranch(PointWithId(0x31, 1));
    VQPresentationPlaybackPoint* branch = PointWithId(0x32, 1);
    branch->SetNext(PointWithId(0x32, 2));
    hundredth->AddBranch(branch);
    const std::u16string longText(20000, u'\u00e9');  // 40,000 bytes of UTF-8
    head->GetNext()->GetNext()->GetActions()->AddHead(PublishTestTextAction(1001, u"VQExchange", longText.c_str()));
    // The extra "!" makes this a different string; an equal one would share the first one's pool
    // entry. Together the two need over 80,000 bytes, more than a pool record's 65,535, so one of
    // them has to be pushed inline.
    head->GetNext()->GetNext()->GetActions()->AddHead(
        PublishTestTextAction(1002, u"VQExchange", (longText + u"!").c_str()));

    const std::vector<VQSceneDeferral> deferrals = VQSceneCodeGenerator::DeferredScenes(*head);
    // The four are scene 101, the two branches of scene 100, and scene 201, because nesting starts
    // afresh at scene 101 and is used up again a hundred scenes later. Slot 0 stands for the next
    // scene, which is how 201 hangs on its parent.
    EXPECT_EQ(deferrals.size(), 4u);
    if (deferrals.size() == 4) {
        EXPECT_EQ(deferrals[0].parent, hundredth);
        EXPECT_EQ(deferrals[3].slot, 0);
    }

    const PublishedRun run = PlayPublished(head.get(), 0);
    EXPECT_EQ(run.status, VQSceneCodeGenerator::kGenerated);
    std::string reports;
    for (const std::string& line : run.reports) reports += line + "\n";
    EXPECT_TRUE(run.reports.empty()) << reports;

    std::vector<std::string> points, branches;
    int longTexts = 0;
    for (const std::string& line : run.traces) {
        // A long text's line ends in its run end, 20000 or 20001. Comparing five of the last six
        // characters with " 2000" accepts both, and the size check before it keeps size() - 6 from
        // wrapping around. The short "Scène" lines match nothing and are skipped.
        if (line.rfind("point ", 0) == 0) points.push_back(line);
        else if (line.rfind("  branch ", 0) == 0) branches.push_back(line);
        else if (line.size() > 40000 && line.compare(line.size() - 6, 5, " 2000") == 0) ++longTexts;
    }
    EXPECT_EQ(longTexts, 2);
    // Every link holds in both directions, across the scenes the definition built.
    ASSERT_EQ(points.size(), size_t(kScenes));
    char expected[128];
    for (int i = 1; i <= kScenes; ++i) {
        char prev[32] = "null";
        if (i > 1) std::snprintf(prev, sizeof prev, "00000030-0000-%04x", i - 1);
        // Ids are traced in hexadecimal with four digits, so scene 260 is expected as 0104 with
        // 0103 before it.
        std::snprintf(expected, sizeof expected, "point 00000030-0000-%04x prev %s delay 4294967295 actors [] true", i, prev);
        EXPECT_EQ(points[size_t(i - 1)], expected);
    }
    EXPECT_EQ(branches, (std::vector<std::string>{
                            "  branch 1 00000031-0000-0001 prev 00000030-0000-0064 first 00000030-0000-0065",
                            "  branch 2 00000032-0000-0001 prev 00000030-0000-0064 first 00000030-0000-0065",
                        }));
}
