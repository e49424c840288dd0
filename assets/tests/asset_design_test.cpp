// Design elements: the analysis of actors (their sequence actions, content containers,
// media rectangle and badges), its bounds on hostile actors, updates after an actor
// changed, the point-action variables built from property panels, and the stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "assets/content/VQCAssetContentContainer.h"
#include "assets/design/VQActorsForAssets.h"
#include "assets/design/VQBadgeStrip.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "design_test_support.h"
#include "foundation/errors/VQException.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionDataList.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/exec/VQActionEngine.h"
#include "script/value/VQRenderActionVariable.h"

using namespace asset_test;
using namespace design_test;

namespace {

constexpr int32_t kUnset = VQRect::kUnset;

struct ActorTheme : ::testing::Test {
    RecordedActions actions;
    std::optional<Held<VQCAssetTheme>> held;
    VQCAssetTheme* theme = nullptr;
    void SetUp() override {
        if (!std::filesystem::exists(ActorMovie())) GTEST_SKIP() << "the actor movie was not built";
        held.emplace(ThemeOf(ActorMovie()));
        theme = held->get();
        ASSERT_NE(theme->GetActorRenderer(), nullptr);
    }
    VQCAssetDesignElement* Element(const char16_t* symbol) {
        VQCAssetDesignElement* element = AddElement(*theme, symbol);
        EXPECT_NE(element, nullptr);
        return element;
    }
    // A preview of the symbol on the actor renderer, held by the test.
    VQRenderActionObject Preview(const char16_t* symbol) {
        VQPlayerMovieClip* clip = theme->GetActorRenderer()->CreateActorPreview(VQString(symbol), nullptr, nullptr, true);
        return clip ? VQRenderActionObject(clip) : VQRenderActionObject();
    }
    static VQPlayerMovieClip* Clip(VQRenderActionObject& held) {
        return dynamic_cast<VQPlayerMovieClip*>(held.Dereference());
    }
};

std::vector<std::string> NamesIn(VQCAsset* folder) {
    std::vector<std::string> names;
    for (VQUndoObject* child : *folder->GetChildren()) names.push_back(static_cast<VQCAsset*>(child)->GetName().ToUtf8());
    return names;
}

VQCAssetContentContainer* ContainerOf(VQCAssetDesignElement& element, const char16_t* path) {
    return dynamic_cast<VQCAssetContentContainer*>(element.GetContainersFolder()->FindChildByName(VQString(path)));
}

// ---- the analysis of an actor ----

TEST_F(ActorTheme, AnalysisOfAnActorGivesItsSequenceActions) {
    VQCAssetDesignElement* element = Element(u"FullActor");
    element->UpdateFromDefinition();
    EXPECT_TRUE(element->GetAnalysisMessage().IsEmpty()) << element->GetAnalysisMessage().ToUtf8();
    EXPECT_EQ(element->GetName(), u"Full Actor");
    EXPECT_EQ(element->GetDescription(), u"An actor with every kind of slot and action.");

    struct Expected {
        const char* name;
        bool custom;
        int32_t duration;
        const char* prompt;
        const char* shortName;
        bool parse;
    };
    // VQAddActor reports at 1.23 s on a frame of its own; its duration is checked below.
    // The others report from a timer of N ms, which fires on the first tick past N ms.
    const Expected table[] = {
        {"VQAddActor", false, -1, "Bring In", "", false},
        {"VQExchange", false, 260, "Swap Content", "", false},
        {"VQAddContent", false, 110, "", "", false},
        {"VQPreview", false, 0, "", "", false},
        {"VQRemoveActor", false, 610, "Take Away", "", false},
        {"VQTransformActor", false, 2000, "", "", false},
        {"Pulse", true, 2010, "Pulse Once", "Pulse Once", false},
        {"Spin", true, 510, "Spin Around", "Spin", true},
    };
    std::vector<std::string> standard, custom;
    for (const Expected& row : table) {
        SCOPED_TRACE(row.name);
        (row.custom ? custom : standard).push_back(row.name);
        RecordedAction* action = AsRecorded(element->FindSequenceAction(VQString::FromUtf8(row.name)));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetParent(), row.custom ? element->GetCustomActionsFolder() : element->GetSequenceActionsFolder());
        if (row.duration >= 0) {
            EXPECT_EQ(action->duration, row.duration);
        }
        EXPECT_EQ(action->menuPrompt.ToUtf8(), row.prompt);
        EXPECT_EQ(action->shortName.ToUtf8(), row.shortName);
        EXPECT_EQ(action->parse, row.parse);
        EXPECT_EQ(action->GetSourceId(), element->GetSourceId());
    }
    // The empty prompt refuses VQRemoveContent; "Mute" has no prompt, "Ghost" no function.
    std::sort(standard.begin(), standard.end());
    std::sort(custom.begin(), custom.end());
    EXPECT_EQ(NamesIn(element->GetSequenceActionsFolder()), standard);
    EXPECT_EQ(NamesIn(element->GetCustomActionsFolder()), custom);

    const int32_t add = element->FindSequenceAction(u"VQAddActor")->GetDuration();
    EXPECT_EQ(add % 10, 0);
    EXPECT_GE(add, 1230);
    EXPECT_LT(add, 1300);
    // The flare grows 400 ms after the report: only the tick a second after the report
    // sees it (400 px each way of the actor's origin).
    EXPECT_EQ(element->GetMediaRect(), VQRect(-8000, -8000, 8000, 8000));
}

// Without a stand-in the analysis makes the media assets' own sequence actions.
TEST(DesignElementActions, AreTheMediaAssetsSequenceActionsWithTheirSettings) {
    if (!std::filesystem::exists(ActorMovie())) GTEST_SKIP() << "the actor movie was not built";
    Held<VQCAssetTheme> theme(ThemeOf(ActorMovie()));
    VQCAssetDesignElement* element = AddElement(*theme.get(), u"FullActor");
    ASSERT_NE(element, nullptr);
    element->UpdateFromDefinition();
    auto* spin = dynamic_cast<VQCAssetSequenceAction*>(element->FindSequenceAction(u"Spin"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetParent(), element->GetCustomActionsFolder());
    EXPECT_EQ(spin->GetDurationMs(), 510);
    EXPECT_EQ(spin->GetMenuPrompt(), u"Spin Around");
    EXPECT_EQ(spin->GetShortName(), u"Spin");
    EXPECT_EQ(spin->GetParseFlag(), 1);
    auto* remove = dynamic_cast<VQCAssetSequenceAction*>(element->FindSequenceAction(u"VQRemoveActor"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->GetDurationMs(), 610);
    EXPECT_EQ(remove->GetParseFlag(), 0);
}

TEST_F(ActorTheme, ReadDescriptorIsTrueOnlyWhenTheRequiredActionsReport) {
    struct Row {
        const char16_t* symbol;
        bool result;
    };
    for (const Row& row : {Row{u"FullActor", true}, Row{u"SlotTextActor", true}, Row{u"SilentActor", false},
                           Row{u"StrangerActor", false}, Row{u"LateActor", false}}) {
        SCOPED_TRACE(VQString(row.symbol).ToUtf8());
        VQCAssetDesignElement* element = Element(row.symbol);
        EXPECT_EQ(element->ReadDescriptor(nullptr, false), row.result);
    }
}

TEST_F(ActorTheme, AnActionThatNeverReportsGetsNoSequenceActionNorDoTheOptionalOnes) {
    VQCAssetDesignElement* element = Element(u"SilentActor");
    EXPECT_FALSE(element->ReadDescriptor(nullptr, false));
    EXPECT_EQ(element->FindSequenceAction(u"VQAddActor"), nullptr);
    // Its exchange reports, but is analysed only after an entrance that did.
    EXPECT_EQ(element->FindSequenceAction(u"VQExchange"), nullptr);
    EXPECT_NE(element->FindSequenceAction(u"VQRemoveActor"), nullptr);
    EXPECT_NE(element->FindSequenceAction(u"VQPreview"), nullptr);
    EXPECT_TRUE(element->GetAnalysisMessage().IsEmpty());
}

TEST_F(ActorTheme, ACallbackWithAnotherArgumentDoesNotEndTheAction) {
    VQCAssetDesignElement* element = Element(u"StrangerActor");
    EXPECT_FALSE(element->ReadDescriptor(nullptr, false));
    EXPECT_EQ(element->FindSequenceAction(u"VQAddActor"), nullptr);
    EXPECT_NE(element->FindSequenceAction(u"VQRemoveActor"), nullptr);
}

TEST_F(ActorTheme, AnActionCountsWhenItReportsWithinThirtySecondsOfMovieTime) {
    VQCAssetDesignElement* element = Element(u"LateActor");
    EXPECT_FALSE(element->ReadDescriptor(nullptr, false));
    // Its timer of 30000 ms fires on the tick at 30010 ms: the first past the limit, the
    // last the analysis waits for.
    ASSERT_NE(element->FindSequenceAction(u"VQAddActor"), nullptr);
    EXPECT_EQ(element->FindSequenceAction(u"VQAddActor")->GetDuration(), 30010);
    // Its report comes in the extra tick a second later, after the wait had ended. Without
    // the mend it counted, with the duration of the tick before it.
    EXPECT_EQ(element->FindSequenceAction(u"VQRemoveActor"), nullptr);
}

// ---- content containers ----

TEST_F(ActorTheme, AnalysisFindsTheActorsContentSlots) {
    VQCAssetDesignElement* element = Element(u"FullActor");
    element->ReadDescriptor(nullptr, false);
    struct Expected {
        const char* path;
        int32_t kind;
        const char* target;
        const char* media;
        VQRect content;
        VQRect bounds;
    };
    const Expected table[] = {
        // The read-only label is passed over for the editable field.
        {"mTitle", 2, "mText", "", VQRect(), VQRect(-2000, -800, 2000, 0)},
        {"mPicture", 3, "mImage", "Placeholder", VQRect(-400, -300, 800, 500), VQRect(-1200, -800, 1200, 800)},
        // A clip of two named library sprites is no slot; its children are.
        {"mGroup.mLeft", 2, "mField", "", VQRect(), VQRect(-2000, -400, 2000, 400)},
        {"mGroup.mRight", 2, "mField", "", VQRect(), VQRect(-2000, -400, 2000, 400)},
        // No "mContentBounds" anywhere: the media clip's own bounds.
        {"mBare", 3, "mPhoto", "Placeholder", VQRect(), VQRect(-1060, -800, 1340, 800)},
    };
    std::vector<std::string> paths;
    for (const Expected& row : table) {
        SCOPED_TRACE(row.path);
        paths.push_back(row.path);
        VQCAssetContentContainer* container = ContainerOf(*element, VQString::FromUtf8(row.path).c_str());
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->GetKind(), row.kind);
        EXPECT_EQ(container->GetTargetName().ToUtf8(), row.target);
        EXPECT_EQ(container->GetMediaName().ToUtf8(), row.media);
        EXPECT_EQ(container->GetContentRect(), row.content);
        if (row.kind == 3) {
            EXPECT_EQ(container->GetBounds(), row.bounds);
        } else {
            EXPECT_FALSE(container->GetBounds().IsEmpty());
        }
        EXPECT_EQ(container->GetKindText(), row.kind == 2 ? u"Text Content Container" : u"Media Content Container");
        // The dotted path finds the container through the element too.
        EXPECT_EQ(element->FindByName(VQString::FromUtf8(row.path)), container);
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(NamesIn(element->GetContainersFolder()), paths);
}

TEST_F(ActorTheme, UpdatingASlotThatTurnedFromTextToMediaMakesItsNewContainerInTheSamePass) {
    VQCAssetDesignElement* element = Element(u"SlotTextActor");
    VQRenderActionObject text = Preview(u"SlotTextActor");
    VQRenderActionObject media = Preview(u"SlotMediaActor");
    ASSERT_NE(Clip(text), nullptr);
    ASSERT_NE(Clip(media), nullptr);
    VQCAssetContentContainer::CreateContentContainers(element, Clip(text));
    ASSERT_NE(ContainerOf(*element, u"mSlot"), nullptr);
    EXPECT_EQ(ContainerOf(*element, u"mSlot")->GetKind(), 2);

    VQCAssetContentContainer::UpdateContentContainers(Clip(media), element);
    // Without the mend the text container was dropped and a second update was needed.
    VQCAssetContentContainer* container = ContainerOf(*element, u"mSlot");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetKind(), 3);
    EXPECT_EQ(container->GetTargetName(), u"mTarget");
    EXPECT_EQ(container->GetMediaName(), u"Placeholder");
    EXPECT_EQ(element->GetContainersFolder()->GetChildren()->GetCount(), 1);
}

TEST_F(ActorTheme, ContainersGiveOneActionDataRecordPerSlot) {
    VQCAssetDesignElement* element = Element(u"FullActor");
    element->ReadDescriptor(nullptr, false);
    Held<VQActionDataList> list;
    for (VQUndoObject* child : *element->GetContainersFolder()->GetChildren())
        static_cast<VQCAsset*>(child)->AddActionData(list.get(), VQString(u"VQAddActor"));
    std::vector<std::string> records;
    for (VQUndoObject* object : *list) {
        auto* data = static_cast<VQActionData*>(object);
        std::string kind = dynamic_cast<VQActionGeneralData*>(data) ? "media " : "text ";
        if (auto* general = dynamic_cast<VQActionGeneralData*>(data)) kind += general->GetMedia().ToUtf8() + " ";
        records.push_back(kind + data->GetContentName().ToUtf8() + " " + data->GetName().ToUtf8());
    }
    EXPECT_EQ(records, (std::vector<std::string>{"media Placeholder mBare mPhoto", "text mGroup.mLeft mField",
                                                 "text mGroup.mRight mField", "media Placeholder mPicture mImage",
                                                 "text mTitle mText"}));
}

TEST_F(ActorTheme, UpdateActionDataMakesARecordWhoseTargetChangedAgainInTheSamePass) {
    VQCAssetDesignElement* element = Element(u"SlotMediaActor");
    VQRenderActionObject media = Preview(u"SlotMediaActor");
    VQCAssetContentContainer::CreateContentContainers(element, Clip(media));
    ASSERT_NE(ContainerOf(*element, u"mSlot"), nullptr);

    Held<VQActionDataList> list;
    Held<VQActionGeneralData> old;
    old->SetContentName(u"mSlot");
    old->SetName(u"mOldTarget");
    old->SetMedia(u"Placeholder");
    list->AddTail(old.get());
    element->UpdateActionData(list.get(), nullptr, false);
    // Without the mend the stale record was only removed: the slot had no data until a
    // second update.
    ASSERT_EQ(list->GetCount(), 1);
    auto* data = static_cast<VQActionData*>(list->GetHead());
    EXPECT_EQ(data->GetContentName(), u"mSlot");
    EXPECT_EQ(data->GetName(), u"mTarget");

    // With only existing set, nothing is ever appended.
    Held<VQActionDataList> empty;
    element->UpdateActionData(empty.get(), nullptr, true);
    EXPECT_EQ(empty->GetCount(), 0);
}

// ---- the media rectangle ----

TEST_F(ActorTheme, AnActorThatNeverReportedBoundsKeepsAnUnsetMediaRectangle) {
    VQCAssetDesignElement* element = Element(u"UnsizedActor");
    VQRenderActionObject held = Preview(u"UnsizedActor");
    ASSERT_NE(Clip(held), nullptr);
    Clip(held)->SetMember(u"_x", VQRenderActionObject(100));
    Clip(held)->SetMember(u"_y", VQRenderActionObject(50));
    element->ReadDescriptor(Clip(held), false);
    // Without the mend the unset rectangle was moved by (-2000, -1000) into a real one.
    EXPECT_EQ(element->GetMediaRect(), VQRect(kUnset, kUnset, kUnset, kUnset));
}

TEST_F(ActorTheme, TheMediaRectangleIsRelativeToTheInstancesOrigin) {
    VQCAssetDesignElement* element = Element(u"SlotTextActor");
    VQRenderActionObject held = Preview(u"SlotTextActor");
    Clip(held)->SetMember(u"_x", VQRenderActionObject(100));
    element->ReadDescriptor(Clip(held), false);
    // The body is 100 px square around the origin; the slot's field reaches right and down.
    EXPECT_EQ(element->GetMediaRect().left, -1000);
    EXPECT_EQ(element->GetMediaRect().top, -1000);
}

// ---- hostile actors ----

TEST_F(ActorTheme, HostileActorsEndTheirAnalysisBoundedWithAClearResult) {
    struct Row {
        const char16_t* symbol;
        bool stopped;
        const char* messagePart;  // null: no message
        int customActions;
    };
    const Row table[] = {
        // Waits out its 30 s of movie time for an entrance that never reports.
        {u"SilentActor", false, nullptr, 0},
        // Its entrance never returns: the run is stopped and so is the analysis.
        {u"LoopActor", true, "was stopped", 0},
        // Lists 10,000 custom actions: the first thousand are read.
        {u"CrowdActor", false, "10000 custom actions", VQCAssetDesignElement::kMaxCustomActions},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(VQString(row.symbol).ToUtf8());
        VQCAssetDesignElement* element = Element(row.symbol);
        element->ReadDescriptor(nullptr, false);
        EXPECT_EQ(element->WasAnalysisStopped(), row.stopped);
        const std::string message = element->GetAnalysisMessage().ToUtf8();
        if (row.messagePart) {
            EXPECT_NE(message.find(row.messagePart), std::string::npos) << message;
            EXPECT_NE(message.find(VQString(row.symbol).ToUtf8()), std::string::npos) << message;
        } else {
            EXPECT_TRUE(message.empty()) << message;
        }
        if (row.stopped) {
            // Without the mend the entrance's call ran on the engine's own 15 s limit.
            EXPECT_NE(message.find("2000000 actions"), std::string::npos) << message;
        }
        EXPECT_EQ(element->GetCustomActionsFolder()->GetChildren()->GetCount(), row.customActions);
        // The engine's limits are the process's again.
        EXPECT_EQ(VQActionEngine::Get().GetTimeLimit(), std::chrono::milliseconds(15000));
        EXPECT_EQ(VQActionEngine::Get().GetActionLimitPerRun(), INT64_MAX);
        EXPECT_EQ(VQActionEngine::Get().GetTraceSink(), nullptr);
    }
}

// On a loaded machine every wall-clock budget is as good as tiny; here the process's
// own limit of a run is. Without the mend the analysis took the tighter of it and its
// own 2 s per run, and the actor's construction was stopped: 0 custom actions instead
// of 1,000, stored as the actor's.
TEST_F(ActorTheme, WhatTheAnalysisFindsDoesNotDependOnTheWallClock) {
    VQCAssetDesignElement* element = Element(u"CrowdActor");
    VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(1));
    element->ReadDescriptor(nullptr, false);
    VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(15000));
    EXPECT_FALSE(element->WasAnalysisStopped()) << element->GetAnalysisMessage().ToUtf8();
    EXPECT_EQ(element->GetCustomActionsFolder()->GetChildren()->GetCount(), VQCAssetDesignElement::kMaxCustomActions);
}

TEST_F(ActorTheme, AnActorWhoseConstructorNeverReturnsIsStoppedAndTheProcessGoesOn) {
    VQCAssetDesignElement* element = Element(u"EndlessBirthActor");
    // Without the mend the stopped constructor's fault left a destructor and ended the
    // process.
    element->ReadDescriptor(nullptr, false);
    EXPECT_EQ(VQActionEngine::Get().GetTimeLimit(), std::chrono::milliseconds(15000));
    VQCAssetDesignElement* after = Element(u"SlotTextActor");
    EXPECT_TRUE(after->ReadDescriptor(nullptr, false));
}

// ---- updates ----

TEST_F(ActorTheme, AnUpdateAfterAnActorLostACustomActionRemovesExactlyThatAction) {
    VQCAssetDesignElement* element = Element(u"FullActor");
    element->UpdateFromDefinition();
    VQCAsset* spin = element->FindSequenceAction(u"Spin");
    VQCAsset* add = element->FindSequenceAction(u"VQAddActor");
    ASSERT_NE(element->FindSequenceAction(u"Pulse"), nullptr);
    const int containers = element->GetContainersFolder()->GetChildren()->GetCount();

    VQRenderActionObject less = Preview(u"FullActorLess");
    ASSERT_NE(Clip(less), nullptr);
    element->RebuildCustomActions(Clip(less));
    EXPECT_TRUE(element->ReadDescriptor(Clip(less), true));
    EXPECT_EQ(element->FindSequenceAction(u"Pulse"), nullptr);
    EXPECT_EQ(NamesIn(element->GetCustomActionsFolder()), (std::vector<std::string>{"Spin"}));
    // The others were updated in place.
    EXPECT_EQ(element->FindSequenceAction(u"Spin"), spin);
    EXPECT_EQ(element->FindSequenceAction(u"VQAddActor"), add);
    EXPECT_EQ(NamesIn(element->GetSequenceActionsFolder()),
              (std::vector<std::string>{"VQAddActor", "VQAddContent", "VQExchange", "VQPreview", "VQRemoveActor",
                                        "VQTransformActor"}));
    EXPECT_EQ(element->GetContainersFolder()->GetChildren()->GetCount(), containers);
}

TEST_F(ActorTheme, RefreshGivesTheActionsTheirPropertyObjectsAndNotifies) {
    VQCAssetDesignElement* element = Element(u"FullActor");
    element->UpdateFromDefinition();
    CodeRecorder recorder;
    element->AddListener(&recorder);
    element->Refresh(nullptr, element->GetSourceId());
    element->RemoveListener(&recorder);
    EXPECT_NE(std::find(recorder.codes.begin(), recorder.codes.end(), 7400), recorder.codes.end());
    VQRenderActionObject panels;
    EXPECT_TRUE(element->FindSequenceAction(u"VQAddActor")->GetPropertyObject().Dereference()->GetMember(u"VQPanels", panels));
    EXPECT_TRUE(element->FindSequenceAction(u"Spin")->GetPropertyObject().IsUndefined());
}

// ---- point-action variables ----

TEST_F(ActorTheme, BuildPropertyVariablesFollowsThePanels) {
    VQCAssetDesignElement* element = Element(u"FullActor");
    element->UpdateFromDefinition();
    element->Refresh(nullptr, element->GetSourceId());
    VQRenderActionObject actor = Preview(u"FullActor");
    VQRenderActionObject variables, overrides, formatBefore;
    ASSERT_TRUE(actor.Dereference()->GetMember(u"mKeptVariables", variables));
    ASSERT_TRUE(actor.Dereference()->GetMember(u"mOverrides", overrides));
    variables.Dereference()->GetMember(u"mFormat", formatBefore);

    VQCAssetDesignElement::BuildPropertyVariables(element->FindSequenceAction(u"VQAddActor"), &variables, &overrides);

    struct Expected {
        const char16_t* name;
        const char* value;  // as text
        const char* title;
        int command;
        bool visuals;
    };
    const Expected table[] = {
        {u"mSpeed", "9", "Speed", 100, true},              // the author's value stays
        {u"mDirection", "right", "Direction", 101, false},  // the override, the description title
        {u"mSteps", "2", "Steps", 102, true},               // an array's initial value
        {u"mTint", "3368601", "Tint", 112, true},  // 0x336699FF without its low byte
    };
    VQRenderActionObject* object = variables.Dereference();
    for (const Expected& row : table) {
        SCOPED_TRACE(VQString(row.name).ToUtf8());
        // The description rides on the stored value itself (a number keeps members only
        // where it is stored).
        VQRenderActionVariable* record = object->FindOwnMember(VQRenderActionObject(row.name));
        ASSERT_NE(record, nullptr);
        VQRenderActionObject* value = record->m_value.Dereference();
        VQRenderActionObject title, command, visuals;
        EXPECT_EQ(value->ToText().ToUtf8(), row.value);
        ASSERT_TRUE(value->GetMember(u"VQTitle", title));
        EXPECT_EQ(title.ToText().ToUtf8(), row.title);
        ASSERT_TRUE(value->GetMember(u"VQCommandID", command));
        EXPECT_EQ(command.ToNumber(), row.command);
        ASSERT_TRUE(value->GetMember(u"VQAffectsVisuals", visuals));
        EXPECT_EQ(visuals.ToBoolean(), row.visuals);
    }
    VQRenderActionObject value;
    // Gone: a variable no panel describes, items without a value or a command id.
    for (const char16_t* gone : {u"mStale", u"mNothing", u"mNoCommand"}) EXPECT_FALSE(object->GetMember(gone, value));
    // A date is copied; the author's TextFormat keeps its identity and takes the panel's
    // formatting.
    ASSERT_TRUE(object->GetMember(u"mWhen", value));
    EXPECT_EQ(value.Dereference()->GetType(), kActionDate);
    ASSERT_TRUE(object->GetMember(u"mFormat", value));
    EXPECT_EQ(value.Dereference(), formatBefore.Dereference());
    const auto* format = static_cast<VQRenderActionTextFormat*>(value.Dereference());
    EXPECT_EQ(format->GetProperty(VQRenderActionTextFormat::kFont).ToText(), u"_sans");
    EXPECT_EQ(format->GetProperty(VQRenderActionTextFormat::kSize).ToNumber(), 24);
}

// ---- badges ----

TEST_F(ActorTheme, ThePreviewCarriesTheBadgesOfWhatTheActorOffers) {
    VQCAssetDesignElement* full = Element(u"FullActor");
    full->UpdateFromDefinition();
    full->GeneratePreview();
    VQMemoryDIB preview;
    ASSERT_TRUE(full->UnpackPreview(preview));
    ASSERT_GE(preview.GetWidth(), 80);
    ASSERT_GE(preview.GetHeight(), 30);
    const VQMemoryDIB& strip = VQBadgeStrip::Get();
    auto pixel = [](const VQMemoryDIB& image, int x, int y) {
        const uint8_t* p = image.GetRow(y) + size_t(x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    };
    const int w = preview.GetWidth(), h = preview.GetHeight();
    // Containers at 25 px from the right, content added at 47, exchange at 69.
    const int centre = VQCAssetDesignElement::kBadgeSize / 2;
    EXPECT_EQ(pixel(preview, w - 25 + centre, h - 25 + centre), pixel(strip, 2 * 20 + centre, centre));
    EXPECT_EQ(pixel(preview, w - 47 + centre, h - 25 + centre), pixel(strip, 1 * 20 + centre, centre));
    EXPECT_EQ(pixel(preview, w - 69 + centre, h - 25 + centre), pixel(strip, 0 * 20 + centre, centre));

    VQCAssetDesignElement* plain = Element(u"SilentActor");
    plain->SetSymbolName(VQString(u"SilentActor"));
    plain->ReadDescriptor(nullptr, false);
    plain->GeneratePreview();
    VQMemoryDIB plainPreview;
    ASSERT_TRUE(plain->UnpackPreview(plainPreview));
    for (int badge = 0; badge < 3; ++badge)
        EXPECT_NE(pixel(plainPreview, w - 25 + centre, h - 25 + centre), pixel(strip, badge * 20 + centre, centre));
}

// ---- actors for assets ----

TEST_F(ActorTheme, ActorsForAssetsUseTheAssetsSymbolName) {
    VQCAssetDesignElement* element = Element(u"SlotTextActor");
    VQAssetRenderer* renderer = theme->GetActorRenderer();
    VQPlayerMovieClip* instance = VQCreateActorInstanceForAsset(renderer, element, 7, nullptr, nullptr, true, false);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(renderer->FindActorClip(7), instance);
    EXPECT_NE(VQCreateActorPreviewForAsset(renderer, element, nullptr), nullptr);
    Held<VQCAsset> unnamed;
    EXPECT_EQ(VQCreateActorPreviewForAsset(renderer, unnamed.get(), nullptr), nullptr);
    EXPECT_EQ(VQCreateActorInstanceForAsset(renderer, nullptr, 8, nullptr, nullptr, true, false), nullptr);
}

// ---- symbols and action data ----

TEST_F(ActorTheme, TheWrapperSymbolIsNamedAfterTheActorAndTheActionsAsset) {
    VQCAssetDesignElement* element = Element(u"SlotTextActor");
    element->ReadDescriptor(nullptr, false);
    Held<VQPresentationPointAction> action;
    action->SetSymbolName(VQString(u"Sunrise"));
    VQString name;
    ASSERT_TRUE(element->CreateWrapperSymbol(name, 0, 0, action.get()));
    EXPECT_EQ(name, u"__SlotTextActor__Sunrise__");
    auto* sprite = dynamic_cast<VQRenderSpriteDef*>(theme->GetDictionary()->FindByName(name));
    ASSERT_NE(sprite, nullptr);
    EXPECT_GE(sprite->GetId(), 0x8001);
    EXPECT_TRUE(sprite->GetOptions() & VQRenderSpriteDef::kOptionPlayerFlag);
    // Made again, the symbol replaces the first under its id.
    const int32_t id = sprite->GetId();
    VQString again;
    ASSERT_TRUE(element->CreateWrapperSymbol(again, 0, 0, action.get()));
    ASSERT_NE(theme->GetDictionary()->FindByName(again), nullptr);
    EXPECT_EQ(theme->GetDictionary()->FindByName(again)->GetId(), id);

    Held<VQCAssetDesignElement> orphan;
    orphan->SetSymbolName(VQString(u"SlotTextActor"));
    EXPECT_FALSE(orphan->CreateWrapperSymbol(name, 0, 0, action.get()));
    EXPECT_TRUE(name.IsEmpty());
}

TEST_F(ActorTheme, AnElementGivesTransformDataToEveryActionButTheTransformItself) {
    VQCAssetDesignElement* element = Element(u"SlotTextActor");
    Held<VQActionDataList> list;
    element->AddActionData(list.get(), VQString(u"VQTransformActor"));
    EXPECT_EQ(list->GetCount(), 0);
    element->AddActionData(list.get(), VQString(u"VQAddActor"));
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_NE(dynamic_cast<VQActionTransformData*>(list->GetHead()), nullptr);
    EXPECT_EQ(static_cast<VQActionData*>(list->GetHead())->GetName(), u"VQAddActor");
    // Before the analysis the element knows no such action: the transform's own 2 s.
    EXPECT_EQ(static_cast<VQActionData*>(list->GetHead())->GetDuration(), 2000);
    // Analysed, the transform lasts as long as the actor's action (none for a preview
    // that reports at once).
    VQCAssetDesignElement* full = Element(u"FullActor");
    full->UpdateFromDefinition();
    for (const char16_t* name : {u"Spin", u"VQExchange", u"VQPreview"}) {
        SCOPED_TRACE(VQString(name).ToUtf8());
        VQCAsset* action = full->FindSequenceAction(VQString(name));
        ASSERT_NE(action, nullptr);
        Held<VQActionDataList> analysed;
        full->AddActionData(analysed.get(), VQString(name));
        ASSERT_EQ(analysed->GetCount(), 1);
        EXPECT_EQ(static_cast<VQActionData*>(analysed->GetHead())->GetDuration(), action->GetDuration());
    }
    EXPECT_EQ(full->FindSequenceAction(u"Spin")->GetDuration(), 510);
}

TEST_F(ActorTheme, AStageInstanceIsAnActorOfTheElementsDefinition) {
    VQCAssetDesignElement* element = Element(u"SlotTextActor");
    VQAssetRenderer* renderer = theme->GetActorRenderer();
    VQPlayerMovieClip* instance = element->CreateStageInstance(renderer, nullptr, nullptr);
    ASSERT_NE(instance, nullptr);
    VQRenderActionObject marker;
    EXPECT_TRUE(instance->GetMember(u"VQActor", marker));
    Held<VQCAssetDesignElement> orphan;
    EXPECT_EQ(orphan->CreateStageInstance(renderer, nullptr, nullptr), nullptr);
}

// ---- stored form ----

TEST_F(ActorTheme, ADesignElementStoresAndLoadsWithItsFoldersAndContainers) {
    VQCAssetDesignElement* element = Element(u"FullActor");
    element->ReadDescriptor(nullptr, false);
    // The stand-in actions are no stored class: store the containers only.
    element->GetSequenceActionsFolder()->GetChildren()->RemoveAll(false);
    element->GetCustomActionsFolder()->GetChildren()->RemoveAll(false);
    const Bytes first = StoreObject(element);
    auto* loaded = LoadObject<VQCAssetDesignElement>(first);
    ASSERT_NE(loaded, nullptr);
    Held<VQCAssetDesignElement> held(loaded);
    EXPECT_EQ(StoreObject(loaded), first);
    ASSERT_NE(loaded->GetContainersFolder(), nullptr);
    EXPECT_EQ(loaded->GetSequenceActionsFolder()->GetName(), u"Sequence Actions");
    EXPECT_EQ(loaded->GetCustomActionsFolder()->GetName(), u"Custom Sequence Actions");
    auto* picture = dynamic_cast<VQCAssetContentContainer*>(loaded->FindByName(VQString(u"mPicture")));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetKind(), 3);
    EXPECT_EQ(picture->GetContentRect(), VQRect(-400, -300, 800, 500));
    EXPECT_EQ(picture->GetMediaName(), u"Placeholder");
    EXPECT_EQ(loaded->GetImageIndex(), -1);
}

TEST(AssetContentContainer, AnotherVersionIsRefusedAndTheKindIsUndoable) {
    Held<VQCAssetContentContainer> fresh;
    LoadWith(StoreWith([](VQArchive& ar) { ar.WriteU32(2); }),
             [&](VQArchive& ar) { EXPECT_THROW(fresh->Serialize(ar), VQArchiveException); });

    ActiveHistory history;
    Held<VQCAssetContentContainer> container;
    container->SetKind(2);
    {
        VQUndoTransaction step(u"kind");
        container->SetKind(3);
    }
    EXPECT_EQ(container->GetKindText(), u"Media Content Container");
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(container->GetKind(), 2);
    EXPECT_EQ(container->GetKindText(), u"Text Content Container");
}

}  // namespace
