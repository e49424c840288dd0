// The Studio's act, scene and action classes: the act's drag payload, the scene's
// setting and actions, and the actions bound to their assets.

#include <unistd.h>

#include <gtest/gtest.h>

#include "presentation/data/VQActionGeneralData.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/studio/VQCPresentationPoint.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "presentation/studio/VQCPresentationSection.h"
#include "presentation/tests/document_fixture.h"
#include "presentation/tests/studio_test_support.h"

using namespace pres_test;
using namespace studio_test;

namespace {

// A drop target inside the drag: it finds the act the payload names.
struct DropTarget : VQSectionDropSource {
    // Stays null unless the lookup during the drag finds a living act, so it also shows whether
    // the drag ran at all.
    VQCPresentationSection* found = nullptr;
    std::u16string format;
    uint32_t effects = 0;
    // Stands in for the whole drag and drop: it looks the payload up while StartDrag is still
    // running and answers 2 for an act found or 0 for none, which StartDrag passes back to its
    // caller.
    uint32_t RunDrag(const char16_t* name, uint16_t, const std::vector<uint8_t>& payload,
                     uint32_t allowedEffects) override {
        format = name;
        effects = allowedEffects;
        found = VQCPresentationSection::FindDraggedSection(payload.data(), payload.size());
        return found ? 2 : 0;
    }
};

// The caller owns the one reference taken here and must Release it; the act is deleted when no one
// else holds it.
VQCPresentationSection* NewAct() {
    auto* act = new VQCPresentationSection(nullptr, u"Act");
    act->SetRefCounted();
    act->AddRef();
    return act;
}

}  // namespace

// Without the mend the payload was the act's address, which a drop in another process or
// after the act was deleted read as an act.
TEST(StudioSection, ADragNamesTheActByProcessAndIdNeverByAddress) {
    VQCPresentationSection* act = NewAct();
    // Registered clipboard formats are numbered from 0xC000 up, and registering the same name
    // again gives the same number, which lets both ends of a drag agree by name.
    EXPECT_GE(act->GetClipboardFormat(), 0xC000);
    EXPECT_EQ(act->GetClipboardFormat(), VQRegisterClipboardFormat(u"VQPresentationSectionClipboardFormat"));
    DropTarget target;
    EXPECT_EQ(act->StartDrag(&target), 2u);
    EXPECT_EQ(target.found, act);
    EXPECT_EQ(target.format, u"VQPresentationSectionClipboardFormat");
    EXPECT_EQ(target.effects, 7u);

    std::vector<uint8_t> payload = act->MakeDragPayload();
    // The length is fixed: the process id takes the first four bytes, lowest byte first, and the
    // bytes after it serve to name the act.
    ASSERT_EQ(payload.size(), 28u);
    const uint32_t pid = uint32_t(getpid());
    // The top byte is widened to unsigned before the shift by 24, since as a plain int it could
    // run into the sign bit.
    EXPECT_EQ(payload[0] | payload[1] << 8 | payload[2] << 16 | uint32_t(payload[3]) << 24, pid);
    EXPECT_EQ(VQCPresentationSection::FindDraggedSection(payload.data(), payload.size()), act);
    // Another process, a cut payload, an id no act has.
    std::vector<uint8_t> foreign = payload;
    // Flipping the lowest bit gives a different process id, 1000 becoming 1001 for instance, while
    // the act's id stays right. The lookup must still refuse it.
    foreign[0] ^= 1;
    EXPECT_EQ(VQCPresentationSection::FindDraggedSection(foreign.data(), foreign.size()), nullptr);
    // One byte short of the full 28: the size is checked before the contents count. The null
    // pointer below comes with the right size, so that it is refused for itself.
    EXPECT_EQ(VQCPresentationSection::FindDraggedSection(payload.data(), 27), nullptr);
    EXPECT_EQ(VQCPresentationSection::FindDraggedSection(nullptr, 28), nullptr);
    std::vector<uint8_t> unknown = payload;
    // Byte 10 lies past the process id, so the payload still belongs to this process but names an
    // act that does not exist.
    unknown[10] ^= 0xFF;
    EXPECT_EQ(VQCPresentationSection::FindDraggedSection(unknown.data(), unknown.size()), nullptr);
    // An act that is gone is found no more.
    act->Release();
    // The payload has not changed since it was found above. The Release dropped the last
    // reference, so the lookup must go by the acts alive at the time of the drop.
    EXPECT_EQ(VQCPresentationSection::FindDraggedSection(payload.data(), payload.size()), nullptr);
}

// Both refusals give 0, the same answer as a drop that found nothing. As the act is alive, running
// the target would have set its found field, so null there shows that it was not run.
TEST(StudioSection, NoDragWithoutAFormatOrASource) {
    VQCPresentationSection* act = NewAct();
    DropTarget target;
    EXPECT_EQ(act->StartDrag(nullptr), 0u);
    act->SetClipboardFormat(0);
    EXPECT_EQ(act->StartDrag(&target), 0u);
    EXPECT_EQ(target.found, nullptr);
    act->Release();
}

TEST(StudioSection, ACopyKeepsTheFormatAndClonesTheScenesAsStudioScenes) {
    VQCPresentationSection* act = NewAct();
    auto* scene = new VQCPresentationPoint;
    scene->SetRefCounted();
    scene->AddRef();
    scene->SetSetting(7);
    act->AddPoint(scene);
    // The act holds the scene from here on, so the pointer stays good for the comparison with the
    // copy below.
    scene->Release();
    // A number set by hand, so that a copy which merely registered the format again would not
    // match it.
    act->SetClipboardFormat(0xC123);
    VQPresentationSection* copy = act->Duplicate(nullptr);
    // Duplicate returns the base type; the casts here and below check that the copy and its scenes
    // are still of the Studio's classes, without which the setting would be lost.
    auto* studioCopy = VQDynamicCast<VQCPresentationSection>(copy);
    ASSERT_NE(studioCopy, nullptr);
    EXPECT_EQ(studioCopy->GetClipboardFormat(), 0xC123);
    ASSERT_EQ(copy->GetPointCount(), 1);
    auto* copiedScene = VQDynamicCast<VQCPresentationPoint>(copy->GetPointAt(0));
    ASSERT_NE(copiedScene, nullptr);
    EXPECT_NE(copiedScene, scene);
    EXPECT_EQ(copiedScene->GetSetting(), 7);
    // Duplicate hands its caller a reference, so the copy is released separately from the act it
    // was made from.
    copy->Release();
    act->Release();
}

// The record is a version word of 1, the base scene's own record, then the setting in four bytes.
// The three parts are cut out of the bytes and compared one by one.
TEST(StudioPoint, StoresItsSettingAfterTheSceneAndReadsItBack) {
    auto* scene = new VQCPresentationPoint;
    scene->SetRefCounted();
    scene->AddRef();
    scene->SetName(u"S");
    scene->SetSetting(-5);
    const Bytes bytes = StoreWith([&](VQArchive& ar) { scene->Serialize(ar); });
    // The qualified call goes past the override and writes the base scene alone, which gives both
    // the expected middle part and its length.
    const Bytes body = StoreWith([&](VQArchive& ar) { scene->VQPresentationPoint::Serialize(ar); });
    ASSERT_EQ(bytes.size(), 4 + body.size() + 4);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.end() - 4), body);
    // -5 as a 32-bit number is 0xFFFFFFFB, written lowest byte first.
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0xFB, 0xFF, 0xFF, 0xFF}));
    auto* loaded = new VQCPresentationPoint;
    loaded->SetRefCounted();
    loaded->AddRef();
    LoadWith(bytes, [&](VQArchive& ar) { loaded->Serialize(ar); });
    EXPECT_EQ(loaded->GetSetting(), -5);
    EXPECT_EQ(loaded->GetName(), VQString(u"S"));
    Bytes wrong = bytes;
    // The first byte is the low byte of the version word, so this makes it version 2, which the
    // reader refuses with an exception.
    wrong[0] = 2;
    EXPECT_THROW(LoadWith(wrong, [&](VQArchive& ar) { loaded->Serialize(ar); }), VQArchiveException);
    loaded->Release();
    scene->Release();
}

// An actor's later action is chained to the action that adds that actor. Action 3 moves actor 4,
// so it waits for action 1 and not for action 2, which was made later but belongs to actor 5.
TEST(StudioPoint, NewActionsWaitForTheActorsAddActionAndAreAnnounced) {
    AssetPool assets;
    FakeAsset* element = assets.Make(VQPresentationAsset::kKindDesignElement, u"Box");
    // FindActorAction looks for an action with a timeline, so the fake must report at least one
    // for anything to be found.
    element->timelineCount = 1;
    auto* scene = new VQCPresentationPoint;
    scene->SetRefCounted();
    scene->AddRef();
    struct Heard : VQChangeListener {
        std::vector<std::pair<int, void*>> changes;
        void OnChange(VQChangeObject*, int code, void* parameter) override { changes.emplace_back(code, parameter); }
    } heard;
    scene->AddListener(&heard);
    VQCPresentationPointAction* add = scene->AddAction(element, 4, 1, VQString(u"VQAddActor"), VQString(u"VQA4"), 0);
    VQCPresentationPointAction* other = scene->AddAction(element, 5, 2, VQString(u"VQAddActor"), VQString(u"VQA5"), 0);
    VQCPresentationPointAction* move = scene->AddAction(element, 4, 3, VQString(u"Spin"), VQString(u"VQA4"), 0);
    EXPECT_EQ(move->GetPredecessor(), add);
    EXPECT_EQ(other->GetPredecessor(), nullptr);
    EXPECT_EQ(add->GetPredecessor(), nullptr);
    // New actions go to the front of the list: the head is the newest, and the order in which they
    // run is read from the tail.
    EXPECT_EQ(static_cast<VQCPresentationPointAction*>(*scene->GetActions()->begin()), move);
    bool announced = false;
    // Making three actions sends several notices, so the list is searched for the one with code
    // 5102 whose parameter is the new action, not compared as a whole.
    for (auto& change : heard.changes) announced |= change.first == 5102 && change.second == move;
    EXPECT_TRUE(announced);
    // The actor's oldest action with a timeline.
    EXPECT_EQ(scene->FindActorAction(4), add);
    EXPECT_EQ(scene->FindActorAction(9), nullptr);
    // A change of an action is a change of the scene, but for its variables.
    heard.changes.clear();
    // The setter sends its own notice, which the scene passes on. The variable notice after it is
    // held back, so just one change is heard.
    move->SetDuration(1234);
    move->NotifyChange(VQPresentationPointAction::kChangeVariable, nullptr);
    ASSERT_EQ(heard.changes.size(), 1u);
    EXPECT_EQ(heard.changes[0].first, VQPresentationPointAction::kChangeDuration);
    // The listener lives on this function's stack, so it is taken off while the scene still
    // exists.
    scene->RemoveListener(&heard);
    scene->Release();
}

TEST(StudioAction, TakesItsDurationNameAndVariablesFromTheAsset) {
    AssetPool assets;
    FakeAsset* element = assets.Make(VQPresentationAsset::kKindDesignElement, u"Box");
    FakeAsset* spin = assets.Make(VQPresentationAsset::kKindSequenceAction, u"Spin");
    spin->duration = 750;
    // The action's name picks this entry among the element's sequences. That is where the 750
    // comes from, while the asset and symbol names come from the element itself.
    element->elements[u"Spin"] = spin;
    VQCPresentationPointAction action(element, 1, 1, VQString(u"Spin"), VQString(u"VQA1"), 3);
    EXPECT_EQ(action.GetDuration(), 750);
    EXPECT_EQ(action.GetAssetName(), VQString(u"Box"));
    EXPECT_EQ(action.GetSymbolName(), VQString(u"Box"));
    // Creating the action binds its data once and builds the property variables once; the second
    // build below comes from the data's notice alone.
    EXPECT_EQ(element->bindCalls, 1);
    EXPECT_EQ(element->buildCalls, 1);
    EXPECT_EQ(element->GetRefCount(), 2u);
    // A data reporting more raises the duration.
    auto* data = new VQActionGeneralData;
    data->SetRefCounted();
    data->AddRef();
    ASSERT_TRUE(action.AddActionData(data));
    // The action's list keeps the data alive after this, so the pointer can still be used to send
    // the notice below.
    data->Release();
    // The data's variables changed: the property variables are built again.
    data->NotifyChange(VQCPresentationPointAction::kChangeDataVariables, nullptr);
    EXPECT_EQ(element->buildCalls, 2);
    // The asset's new duration.
    element->duration = 2000;
    // Setting the fake's field tells no one, so the notice is needed to make the action read it.
    // The action then takes the element's own 2000 in place of the 750 it had.
    element->NotifyChange(VQCPresentationPointAction::kChangeAssetSoundDuration, nullptr);
    EXPECT_EQ(action.GetDuration(), 2000);
    // Without an asset: no name, no duration.
    VQCPresentationPointAction bare(nullptr, 1, 2, VQString(u"Spin"), VQString(u"VQA1"), 0);
    EXPECT_TRUE(bare.GetAssetName().IsEmpty());
    EXPECT_EQ(bare.GetDuration(), 0);
}

// An action lasts as long as the longest among its start sequence and its data. Here it goes from
// 2000 for the fade against a start of 0, to 3500 as the fade grows, to 4000 with the transform,
// and to 5000 when the loaded fade passes the transform.
TEST(StudioAction, ItsDurationCountsTheDataItsAssetBindsAndIsTheSameAfterALoad) {
    AssetPool assets;
    FakeAsset* theme = assets.Make(VQPresentationAsset::kKindTheme, u"Theme");
    FakeAsset* library = assets.Make(VQPresentationAsset::kKindTheme, u"Library");
    FakeAsset* chime = assets.Make(VQPresentationAsset::kKindSound, u"Chime");
    FakeAsset* start = assets.Make(VQPresentationAsset::kKindSequenceAction, u"VQAddSound");
    theme->themeLibrary = library;
    library->children = {chime};
    chime->elements[u"VQAddSound"] = start;
    // The sound starts at once; the fade its data carries lasts 2 s.
    start->duration = 0;
    // The action calls this while it is being made. The list holds its own reference to the fade,
    // so the one taken here is given back.
    chime->bind = [](VQActionDataList& list) {
        auto* fade = new VQActionSoundData;
        fade->SetRefCounted();
        fade->AddRef();
        list.AddTail(fade);
        fade->Release();
    };
    VQCPresentationPointAction action(chime, 1, 1, VQString(u"VQAddSound"), VQString(u"VQSA1"), 0);
    // Taken before the data was bound, the duration was 0 here and 2000 after a load.
    EXPECT_EQ(action.GetDuration(), 2000);
    // The author lengthens the fade: the action follows at once.
    auto* fade = dynamic_cast<VQActionSoundData*>(action.GetActionDataList().GetHead());
    ASSERT_NE(fade, nullptr);
    fade->SetEffectDuration(3500);
    EXPECT_EQ(action.GetDuration(), 3500);
    // A longer transform added by the stage raises it too.
    auto* transform = new VQActionTransformData;
    transform->SetRefCounted();
    transform->AddRef();
    // Set before the transform is added, so adding it is what raises the action from 3500 to 4000.
    transform->SetDuration(4000);
    ASSERT_TRUE(action.AddActionData(transform));
    transform->Release();
    EXPECT_EQ(action.GetDuration(), 4000);

    static FakeAsset* s_theme = nullptr;
    s_theme = theme;
    VQPresentationAssetResolver previous =
        VQSetPresentationAssetResolver([](VQArchive&) -> VQPresentationAsset* { return s_theme; });
    const Bytes bytes = StoreWith([&](VQArchive& ar) { action.Serialize(ar); });
    VQCPresentationPointAction loaded;
    LoadWith(bytes, [&](VQArchive& ar) { loaded.Serialize(ar); });
    VQSetPresentationAssetResolver(previous);
    EXPECT_EQ(loaded.GetAsset(), static_cast<VQPresentationAsset*>(chime));
    EXPECT_EQ(loaded.GetDuration(), 4000);
    // The loaded action follows its data as the made one does.
    auto* loadedFade = dynamic_cast<VQActionSoundData*>(loaded.GetActionDataList().GetHead());
    ASSERT_NE(loadedFade, nullptr);
    loadedFade->SetEffectDuration(5000);
    EXPECT_EQ(loaded.GetDuration(), 5000);
    // The new duration fills the same space as the old, so an equal size shows that loading did
    // not let the asset bind a second fade beside the stored one.
    EXPECT_EQ(StoreWith([&](VQArchive& ar) { loaded.Serialize(ar); }).size(), bytes.size());
}

// Three things decide a start: the action's name gives the rule, the sequence gives the loop
// count, and without data nothing starts. The table holds one row for each outcome.
TEST(StudioAction, StartsSequencesByTheLoopRulesOfItsKind) {
    AssetPool assets;
    FakeAsset* element = assets.Make(VQPresentationAsset::kKindDesignElement, u"Box");
    FakeAsset* sequence = assets.Make(VQPresentationAsset::kKindSequenceAction, u"Seq");
    struct Case {
        const char16_t* actionName;
        uint8_t loopCount;
        bool withData;
        bool started;
        bool loop;
    } cases[] = {
        {u"Wave", 0, true, false, false},          // a theme action: loop count 0 starts nothing
        {u"Wave", 1, true, true, false},           // once
        {u"Wave", 2, true, true, true},            // above 1 loops
        {u"VQAddContent", 0, true, true, true},    // added content loops, whatever the count
        {u"VQAddActor", 5, true, true, false},     // the others never loop
        {u"Wave", 2, false, false, false},         // no data: nothing
    };
    for (const Case& c : cases) {
        // The names are char16_t, so the first four characters are narrowed one by one for the
        // trace: "Wave" shows whole and the others as "VQAd", told apart by the loop count.
        SCOPED_TRACE(testing::Message() << std::string(c.actionName, c.actionName + 4) << int(c.loopCount));
        // The element and the sequence are shared by the rows, so the recorded starts are cleared
        // and the loop count is set anew each time.
        element->starts.clear();
        sequence->loopCount = c.loopCount;
        VQCPresentationPointAction action(element, 1, 1, VQString(c.actionName), VQString(u"VQA1"), 0);
        // A theme's own action has its caption.
        action.SetCaption(VQString(u"Caption"));
        if (c.withData) AddEveryData(&action);
        EXPECT_EQ(action.StartSequenceAction(sequence), c.started);
        // An assertion and not an expectation, because the checks below read the first entry and
        // must not run on an empty list.
        ASSERT_EQ(element->starts.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(element->starts[0].loop, c.loop);
            EXPECT_EQ(element->starts[0].sequence, sequence);
        }
    }
    // Without an asset nothing can start; a theme action without its sequence has no
    // loop count and starts nothing either.
    VQCPresentationPointAction bare(nullptr, 1, 1, VQString(u"VQAddActor"), VQString(u"VQA1"), 0);
    AddEveryData(&bare);
    EXPECT_FALSE(bare.StartSequenceAction(sequence));
    element->starts.clear();
    VQCPresentationPointAction wave(element, 1, 1, VQString(u"Wave"), VQString(u"VQA1"), 0);
    wave.SetCaption(VQString(u"Caption"));
    AddEveryData(&wave);
    EXPECT_FALSE(wave.StartSequenceAction(nullptr));
    EXPECT_TRUE(element->starts.empty());
}

// Three outcomes of the lookup by name: "Box" is found one folder down, "Seq" is there but of a
// kind that does not match, and "Gone" is nowhere. The last two load without an asset and without
// an error.
TEST(StudioAction, LoadingFindsTheAssetAgainInTheThemesLibrary) {
    AssetPool assets;
    FakeAsset* theme = assets.Make(VQPresentationAsset::kKindTheme, u"Theme");
    FakeAsset* library = assets.Make(VQPresentationAsset::kKindTheme, u"Library");
    FakeAsset* folder = assets.Make(0, u"Folder");
    FakeAsset* element = assets.Make(VQPresentationAsset::kKindDesignElement, u"Box");
    FakeAsset* sequenceNamedLikeAnAsset = assets.Make(VQPresentationAsset::kKindSequenceAction, u"Seq");
    theme->themeLibrary = library;
    library->children = {folder, sequenceNamedLikeAnAsset};
    folder->children = {element};
    static FakeAsset* s_theme = nullptr;
    s_theme = theme;
    VQPresentationAssetResolver previous = VQSetPresentationAssetResolver([](VQArchive&) -> VQPresentationAsset* {
        return s_theme;
    });
    struct Case {
        const char16_t* assetName;
        FakeAsset* expected;
    } cases[] = {{u"Box", element}, {u"Seq", nullptr}, {u"Gone", nullptr}};
    for (const Case& c : cases) {
        // A throwaway asset that lends the action its name and is not in the library, so a loaded
        // action bound to the element must have found it by name. It is declared before the action
        // and so outlives it.
        FakeAsset named(VQPresentationAsset::kKindDesignElement, c.assetName);
        VQCPresentationPointAction stored(&named, 1, 1, VQString(u"VQAddActor"), VQString(u"VQA1"), 0);
        const Bytes bytes = StoreWith([&](VQArchive& ar) { stored.Serialize(ar); });
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{1, 0, 0, 0}));
        VQCPresentationPointAction loaded;
        LoadWith(bytes, [&](VQArchive& ar) { loaded.Serialize(ar); });
        EXPECT_EQ(loaded.GetAsset(), static_cast<VQPresentationAsset*>(c.expected));
        // The name is kept even when no asset was found. Saving again therefore gives the same
        // bytes, and the action can still find its asset once a theme has it.
        EXPECT_EQ(loaded.GetSymbolName(), VQString(c.assetName));
        EXPECT_EQ(StoreWith([&](VQArchive& ar) { loaded.Serialize(ar); }), bytes);
    }
    // The resolver is shared by the whole process, and the theme behind the static goes away with
    // this test's pool.
    VQSetPresentationAssetResolver(previous);
}
