// The sample theme's own actors as the Studio learns them: a theme built from the theme
// movie's asset data analyses every actor, and each one offers exactly the sequence
// actions, content containers, media rectangle and badges its scripts and symbols say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/content/VQCAssetContentContainer.h"
#include "assets/design/VQBadgeStrip.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "foundation/image/VQMemoryDIB.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "sample_theme_support.h"
#include "script/builtins/VQRenderActionDate.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/value/VQRenderActionVariable.h"

using namespace sample_theme;

// A named namespace: the unity build compiles this file with the other design tests.
namespace sample_actor_table {

constexpr int32_t kUnset = VQRect::kUnset;

// One row of the expected action list. A row is compared as a line of text, so each field must
// equal exactly what the analysed action reports; the duration too, with no tolerance.
struct ExpectedAction {
    const char* name;
    int32_t durationMs;
    const char* prompt;
    const char* shortName;
    bool parse;
};

// Expected container, compared as text in the same way. In the table kind 2 goes with text fields,
// which name no media, and kind 3 with media slots, which name their placeholder.
struct ExpectedContainer {
    const char* path;
    int32_t kind;
    const char* target;
    const char* media;
    VQRect content;
    VQRect bounds;
};

// Everything expected of one actor. Two tests walk these rows: one compares names, rectangles and
// folders, the other only the badges, so a new actor needs both halves filled in.
struct ExpectedActor {
    const char* symbol;
    const char* name;  // the actor's "VQDisplayName"
    VQRect mediaRect;
    std::vector<ExpectedAction> actions;  // the standard folder, in name order
    // The actions of the custom folder, kept apart from the standard ones. Order counts here as
    // well, since whole lists are compared.
    std::vector<ExpectedAction> custom;
    std::vector<ExpectedContainer> containers;
    // Each number is the index of a badge in the strip, and the first entry is the rightmost slot.
    // In the table 2 goes with actors that have containers, 1 with the one that has
    // "VQAddContent", and 0 with those that have "VQExchange". The preview test looks at three
    // slots, so a fourth entry would not be checked.
    std::vector<int> badges;  // drawn from the right edge leftwards
};

// All four sides are unset. It matches only a rectangle whose sides all hold the unset value,
// because rectangles are compared side by side as text.
const VQRect kNoRect(kUnset, kUnset, kUnset, kUnset);

// The fades of the theme last 1 s (actors), 0.8 s (a list), 0.5 s (a date, dimming) and
// 0.4 s (a highlight); an analysed action ends on the 10 ms step at which its fade's last
// frame reported, never before the fade's time and within a frame (1000/24 ms) of it. The
// exchanges report at once. Every actor also gets the 2 s transform.
const ExpectedAction kAdd{"VQAddActor", 1030, "Add the Actor", "", false};
const ExpectedAction kPreview{"VQPreview", 0, "", "", false};
const ExpectedAction kRemove{"VQRemoveActor", 1030, "Remove the Actor", "", false};
const ExpectedAction kTransform{"VQTransformActor", 2000, "", "", false};
// A function rather than a constant because the prompt depends on what the actor holds: text,
// media, or nothing to prompt for, as with the movie player.
ExpectedAction Exchange(const char* prompt) { return {"VQExchange", 0, prompt, "", false}; }

// Slots: text fields give their bounds in the actor's space and no content rectangle;
// media slots the frame of the placeholder and the "mContentBounds" box inside it.
const std::vector<ExpectedActor>& SampleActors() {
    // Built on the first call and shared by the tests after that. Keep each action list sorted by
    // name, so "VQAddContent" stands between "VQAddActor" and "VQExchange". In the media rows the
    // content box lies 260 inside the bounds on every side: -3260 + 260 = -3000 and -2460 + 260 =
    // -2200.
    static const std::vector<ExpectedActor> actors = {
        {"PlainPanel", "Plain Panel", VQRect(-4060, -2460, 4060, 2460), {kAdd, kPreview, kRemove, kTransform}, {}, {}, {}},
        {"PlainText",
         "Plain Text",
         VQRect(-6060, -1260, 6060, 1260),
         {kAdd, Exchange("Change the Text"), kPreview, kRemove, kTransform},
         {},
         {{"mBody", 2, "mCaption", "", kNoRect, VQRect(-5800, -1000, 5800, 1000)}},
         {2, 0}},
        {"PlainTitle",
         "Plain Title",
         VQRect(-7260, -5060, 7260, 5060),
         {kAdd, Exchange("Change the Text"), kPreview, kRemove, kTransform},
         {{"VQShowDate", 500, "Show a Date", "Show a Date", false}},
         {{"mSubtitle", 2, "mSubtitleText", "", kNoRect, VQRect(-6600, 400, 6600, 2600)},
          {"mTitle", 2, "mTitleText", "", kNoRect, VQRect(-6600, -2000, 6600, -200)}},
         {2, 0}},
        {"PlainBulletSlide",
         "Plain Bullet Slide",
         VQRect(-7260, -5060, 7260, 5060),
         {kAdd,
          {"VQAddContent", 820, "Show the List", "", false},
          Exchange("Change the Text"),
          kPreview,
          kRemove,
          {"VQRemoveContent", 820, "Hide the List", "", false},
          kTransform},
         {{"VQDimList", 500, "Dim the List", "Dim the List", true},
          {"VQHighlightHeading", 410, "Highlight the Heading", "Highlight", false}},
         {{"mHeading", 2, "mHeadingText", "", kNoRect, VQRect(-6000, -4700, 6400, -3500)},
          {"mList", 2, "mListText", "", kNoRect, VQRect(-6400, -3000, 6400, 4800)}},
         {2, 1, 0}},
        {"_VQImageActor",
         "Plain Picture",
         VQRect(-3260, -2460, 3260, 2460),
         {kAdd, Exchange("Change the Media"), kPreview, kRemove, kTransform},
         {},
         {{"mSlot", 3, "mImage", "PlainImagePlaceholder", VQRect(-3000, -2200, 3000, 2200),
           VQRect(-3260, -2460, 3260, 2460)}},
         {2, 0}},
        {"_VQMediaPlayer",
         "Plain Video",
         VQRect(-3260, -2460, 3260, 2460),
         {kAdd, Exchange("Change the Media"), kPreview, kRemove, kTransform},
         {},
         {{"mSlot", 3, "mVideo", "PlainVideoPlaceholder", VQRect(-3000, -2200, 3000, 2200),
           VQRect(-3260, -2460, 3260, 2460)}},
         {2, 0}},
        // The movie player shows nothing until a movie is loaded into it: no bounds.
        {"_VQSWFPlayer",
         "Plain Movie",
         kNoRect,
         {kAdd, Exchange(""), kPreview, kRemove, kTransform},
         {},
         {},
         {0}},
    };
    return actors;
}

// Rectangles are compared through this text, in the order left, top, right, bottom, so that a
// failing check prints the numbers.
std::string RectText(const VQRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Turns a folder into one line of text per child, in child order, for example "VQAddActor 1030
// [Add the Actor] [] -". Comparing two such lists catches a missing, extra or misplaced action at
// once. The folder must not be null.
std::vector<std::string> ActionsIn(VQCAsset* folder) {
    std::vector<std::string> out;
    for (VQUndoObject* child : *folder->GetChildren()) {
        auto* action = dynamic_cast<VQCAssetSequenceAction*>(child);
        // A child of another type leaves a marker instead of being skipped. The marker equals no
        // expected line, so a stray child makes the comparison fail.
        if (!action) {
            out.push_back("not a sequence action");
            continue;
        }
        // The layout must stay the same, character for character, as in the Expected overload for
        // actions; change both together. The brackets keep an empty prompt or short name visible.
        out.push_back(action->GetName().ToUtf8() + " " + std::to_string(action->GetDurationMs()) + " [" +
                      action->GetMenuPrompt().ToUtf8() + "] [" + action->GetShortName().ToUtf8() + "] " +
                      (action->GetParseFlag() ? "parse" : "-"));
    }
    return out;
}

// The expected side of ActionsIn. An empty table list gives an empty result, which requires the
// folder to be empty too.
std::vector<std::string> Expected(const std::vector<ExpectedAction>& actions) {
    std::vector<std::string> out;
    for (const ExpectedAction& a : actions)
        out.push_back(std::string(a.name) + " " + std::to_string(a.durationMs) + " [" + a.prompt + "] [" + a.shortName +
                      "] " + (a.parse ? "parse" : "-"));
    return out;
}

// The same flattening for containers: "mSlot 3 mImage [PlainImagePlaceholder]
// -3000,-2200,3000,2200 -3260,-2460,3260,2460" has the content rectangle first and the bounds
// second.
std::vector<std::string> ContainersIn(VQCAsset* folder) {
    std::vector<std::string> out;
    for (VQUndoObject* child : *folder->GetChildren()) {
        auto* container = dynamic_cast<VQCAssetContentContainer*>(child);
        // As with actions, a child of the wrong type has to show up in the list rather than vanish
        // from it.
        if (!container) {
            out.push_back("not a container");
            continue;
        }
        out.push_back(container->GetName().ToUtf8() + " " + std::to_string(container->GetKind()) + " " +
                      container->GetTargetName().ToUtf8() + " [" + container->GetMediaName().ToUtf8() + "] " +
                      RectText(container->GetContentRect()) + " " + RectText(container->GetBounds()));
    }
    return out;
}

// The expected side of ContainersIn, chosen by the element type of the vector. The order of the
// fields and the spacing must follow that function.
std::vector<std::string> Expected(const std::vector<ExpectedContainer>& containers) {
    std::vector<std::string> out;
    for (const ExpectedContainer& c : containers)
        out.push_back(std::string(c.path) + " " + std::to_string(c.kind) + " " + c.target + " [" + c.media + "] " +
                      RectText(c.content) + " " + RectText(c.bounds));
    return out;
}

// Packs the first three bytes of a four-byte pixel, the first one lowest: bytes 10, 20, 30 give
// 0x1E140A. The fourth byte is left out, so it cannot make two pixels differ. The position is not
// checked here and must lie inside the image.
uint32_t PixelAt(const VQMemoryDIB& image, int x, int y) {
    const uint8_t* p = image.GetRow(y) + size_t(x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// The suite passes itself as the template argument, which gives it an instance of the base class
// of its own. Static members of that base are therefore not shared with other suites.
struct SampleTheme : SampleThemeSuite<SampleTheme> {};

}  // namespace sample_actor_table

using namespace sample_actor_table;

TEST_F(SampleTheme, EveryActorOffersTheActionsContainersAndBoundsItsScriptsDescribe) {
    for (const ExpectedActor& expected : SampleActors()) {
        SCOPED_TRACE(expected.symbol);
        VQCAssetDesignElement* actor = Actor(expected.symbol);
        // The lines below dereference the actor, so a missing one ends the whole test, including
        // the actors after it. The checks that follow only record a failure and carry on.
        ASSERT_NE(actor, nullptr);
        EXPECT_TRUE(actor->GetAnalysisMessage().IsEmpty()) << actor->GetAnalysisMessage().ToUtf8();
        EXPECT_EQ(actor->GetName().ToUtf8(), expected.name);
        EXPECT_FALSE(actor->GetDescription().IsEmpty());
        EXPECT_EQ(RectText(actor->GetMediaRect()), RectText(expected.mediaRect));
        EXPECT_EQ(ActionsIn(actor->GetSequenceActionsFolder()), Expected(expected.actions));
        EXPECT_EQ(ActionsIn(actor->GetCustomActionsFolder()), Expected(expected.custom));
        EXPECT_EQ(ContainersIn(actor->GetContainersFolder()), Expected(expected.containers));
    }
}

// States the rule behind the durations that the actor table pins to exact numbers. If the table
// has to change, this test still limits how far a duration may move from its fade.
TEST_F(SampleTheme, DurationsAreTenMillisecondStepsWithinAFrameOfTheFade) {
    struct Fade {
        const char* symbol;
        const char* action;
        int32_t fadeMs;
    };
    const Fade fades[] = {{"PlainPanel", "VQAddActor", 1000},        {"PlainPanel", "VQRemoveActor", 1000},
                          {"PlainBulletSlide", "VQAddContent", 800}, {"PlainBulletSlide", "VQHighlightHeading", 400},
                          {"PlainBulletSlide", "VQDimList", 500},    {"PlainTitle", "VQShowDate", 500}};
    for (const Fade& fade : fades) {
        SCOPED_TRACE(std::string(fade.symbol) + " " + fade.action);
        VQCAssetDesignElement* actor = Actor(fade.symbol);
        ASSERT_NE(actor, nullptr);
        // The lookup has to find actions of both folders: "VQAddActor" is a standard action,
        // "VQDimList" and "VQShowDate" are custom ones.
        const VQCAsset* action = actor->FindSequenceAction(VQString::FromUtf8(fade.action));
        ASSERT_NE(action, nullptr);
        const int32_t duration = action->GetDuration();
        EXPECT_EQ(duration % 10, 0);
        EXPECT_GE(duration, fade.fadeMs);
        // 1000 / 24 is an integer division and gives 41; the further 10 leaves room for rounding
        // up to the step. A fade of 1000 ms may thus last up to 1051 ms, and the table's 1030
        // fits.
        EXPECT_LE(duration, fade.fadeMs + 1000 / 24 + 10);
    }
}

TEST_F(SampleTheme, EachPreviewCarriesTheBadgesOfWhatItsActorOffers) {
    const VQMemoryDIB& strip = VQBadgeStrip::Get();
    // One pixel in the middle of a badge stands for the whole badge. This tells the badges apart
    // only while their middle pixels differ in colour.
    const int centre = VQCAssetDesignElement::kBadgeSize / 2;
    // Distance of each slot's left edge from the right edge of the preview, rightmost slot first,
    // in steps of 22. In a preview 200 pixels wide the slots start at 175, 153 and 131.
    const int slots[] = {25, 47, 69};
    for (const ExpectedActor& expected : SampleActors()) {
        SCOPED_TRACE(expected.symbol);
        VQCAssetDesignElement* actor = Actor(expected.symbol);
        ASSERT_NE(actor, nullptr);
        VQMemoryDIB preview;
        ASSERT_TRUE(actor->UnpackPreview(preview));
        const int w = preview.GetWidth(), h = preview.GetHeight();
        for (size_t i = 0; i < 3; ++i) {
            // All slots share one row, whose top lies 25 pixels above the bottom edge of the
            // preview.
            const uint32_t seen = PixelAt(preview, w - slots[i] + centre, h - 25 + centre);
            if (i < expected.badges.size()) {
                // Badges lie side by side in the strip, 20 pixels apart, so badge 2 is sampled at
                // x = 40 + centre.
                EXPECT_EQ(seen, PixelAt(strip, expected.badges[i] * 20 + centre, centre)) << "slot " << i;
            } else {
                // A slot without a badge shows the preview itself, whose colour is not known here.
                // The check is therefore that it matches none of the three badges.
                for (int badge = 0; badge < 3; ++badge)
                    EXPECT_NE(seen, PixelAt(strip, badge * 20 + centre, centre)) << "slot " << i << " badge " << badge;
            }
        }
    }
}

namespace sample_actor_table {

// The items of an action's property panels in order (labels and separators too).
std::vector<VQRenderActionObject> PanelItems(VQCAsset* action) {
    // The panels are an array of arrays. Their items are joined into one list, so an index runs on
    // from one panel into the next.
    std::vector<VQRenderActionObject> items;
    VQRenderActionObject panels, count;
    // An action without panels gives an empty list, not a failure; a caller that needs items has
    // to check for that.
    if (!action->GetPropertyObject().Dereference()->GetMember(VQRenderActionObject(u"VQPanels"), panels)) return items;
    panels.Dereference()->GetMember(VQRenderActionObject(u"length"), count);
    for (int p = 0; p < int(count.ToNumber()); ++p) {
        VQRenderActionObject panel, itemCount;
        panels.Dereference()->GetMember(VQRenderActionObject(p), panel);
        panel.Dereference()->GetMember(VQRenderActionObject(u"length"), itemCount);
        for (int i = 0; i < int(itemCount.ToNumber()); ++i) {
            VQRenderActionObject item;
            panel.Dereference()->GetMember(VQRenderActionObject(i), item);
            // The list refers to the theme's own items rather than to duplicates. A member set
            // through it is therefore seen when the property variables are built from the action.
            items.push_back(item);
        }
    }
    return items;
}

// Names a value's type for comparison with the table. Numbers are asked for first, through
// IsNumber, before the type codes are looked at; an unlisted type gives its code, so that a
// failure shows what was found.
std::string KindOf(const VQRenderActionObject* value) {
    if (value->IsNumber()) return "number";
    switch (value->GetType()) {
    case kActionBoolean: return "boolean";
    case kActionString: return "string";
    case kActionTextFormat: return "format";
    case kActionDate: return "date";
    default: return "type " + std::to_string(value->GetType());
    }
}

// The Studio gives every control of a panel its command id; numbered from first on.
void GiveCommandIds(std::vector<VQRenderActionObject>& items, int first) {
    // Labels and separators use up a number as well, so an id is always the first one plus the
    // item's index. Counting from 100, the highlight's font tools get 103, the separator 104 and
    // the slider 105.
    for (VQRenderActionObject& item : items)
        item.Dereference()->SetMember(VQRenderActionObject(u"VQCommandID"), VQRenderActionObject(first++));
}

// Undoes GiveCommandIds on the same items, so that the theme's panels do not keep the ids of one
// test. Call it once the variables have been built, since they take their ids from the items.
void TakeCommandIds(std::vector<VQRenderActionObject>& items) {
    for (VQRenderActionObject& item : items) item.Dereference()->DeleteMember(VQRenderActionObject(u"VQCommandID"));
}

}  // namespace sample_actor_table

TEST_F(SampleTheme, PropertyVariablesComeFromEveryKindOfControlOfTheActorsPanels) {
    struct Variable {
        const char* name;
        const char* kind;   // of the variable's value
        const char* value;  // as text; null: not compared
        const char* title;
        // The number the item got from GiveCommandIds, here 100 plus its place among all the items
        // of the action.
        int command;
    };
    struct Case {
        const char* symbol;
        const char* action;
        std::vector<Variable> variables;  // in the order they are made
    };
    // Items that hold no value make no variable, which is why the highlight's list starts at 101
    // and skips 104.
    const Case cases[] = {
        // The highlight's panels hold a label (0), a colour, a check box, the font tools,
        // a separator (4), a slider, a gallery of the theme's bitmaps, a list, an edit box
        // and the seconds.
        {"PlainBulletSlide",
         "VQHighlightHeading",
         {{"mHighlightColor", "number", "11549230", "Colour", 101},  // 0xB03A2EFF without its low byte
          {"mHighlightBold", "boolean", "true", "Bold", 102},
          {"mHighlightFormat", "format", nullptr, "Font", 103},
          {"mHighlightSize", "number", "36", "Size", 105},
          {"mMarker", "number", "0", "Marker", 106},
          {"mUnderline", "number", "0", "Underline", 107},
          {"mNote", "string", "", "Note", 108},
          {"VQTransformDuration", "number", "0.4", "Seconds", 109}}},
        {"PlainTitle",
         "VQShowDate",
         {{"mDate", "date", nullptr, "Date", 100}, {"VQTransformDuration", "number", "0.5", "Seconds", 101}}},
        {"PlainBulletSlide",
         "VQDimList",
         {{"mDimAlpha", "number", "40", "Opacity", 100},
          {"VQTransformDuration", "number", "0.5", "Seconds", 101}}},
        {"PlainPanel", "VQRemoveActor", {{"VQTransformDuration", "number", "1", "Seconds", 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + c.action);
        VQCAssetDesignElement* actor = Actor(c.symbol);
        ASSERT_NE(actor, nullptr);
        VQCAsset* action = actor->FindSequenceAction(VQString::FromUtf8(c.action));
        ASSERT_NE(action, nullptr);
        std::vector<VQRenderActionObject> items = PanelItems(action);
        ASSERT_FALSE(items.empty());
        // The ids must be in place before the variables are built, because each variable is
        // expected to carry the id of its item.
        GiveCommandIds(items, 100);
        VQRenderActionObject variables;
        // The variables are stored as members, so the value has to be an object before anything is
        // built into it.
        variables.SetPlainObject();
        VQCAssetDesignElement::BuildPropertyVariables(action, &variables, nullptr);
        // Taken away before the checks. The ids found on the variables below are thus their own,
        // and an assertion that ends the test early leaves none behind on the items.
        TakeCommandIds(items);
        std::vector<std::string> names;
        // Walks the member list itself, because the order in which the variables were made is part
        // of what is compared. A surplus variable shows up here too.
        for (VQRenderActionVariable* at = variables.Dereference()->GetFirstMember(); at; at = at->m_next)
            names.push_back(at->m_name.ToText().ToUtf8());
        std::vector<std::string> expectedNames;
        for (const Variable& v : c.variables) expectedNames.push_back(v.name);
        EXPECT_EQ(names, expectedNames);
        for (const Variable& v : c.variables) {
            SCOPED_TRACE(v.name);
            // Looks only at the object's own members, so that an inherited one of the same name
            // cannot pass for the variable.
            VQRenderActionVariable* record =
                variables.Dereference()->FindOwnMember(VQRenderActionObject(VQString::FromUtf8(v.name)));
            ASSERT_NE(record, nullptr);
            VQRenderActionObject* value = record->m_value.Dereference();
            EXPECT_EQ(KindOf(value), v.kind);
            if (v.value) {
                // Compared as text, so one column serves numbers, booleans and strings; 0.4 has to
                // read "0.4".
                EXPECT_EQ(value->ToText().ToUtf8(), v.value);
            }
            // The description travels on the value itself: even a plain number or boolean answers
            // for its title, command id and effect on the visuals.
            VQRenderActionObject title, command, visuals;
            ASSERT_TRUE(value->GetMember(VQRenderActionObject(u"VQTitle"), title));
            EXPECT_EQ(title.ToText().ToUtf8(), v.title);
            ASSERT_TRUE(value->GetMember(VQRenderActionObject(u"VQCommandID"), command));
            EXPECT_EQ(command.ToNumber(), v.command);
            ASSERT_TRUE(value->GetMember(VQRenderActionObject(u"VQAffectsVisuals"), visuals));
            EXPECT_TRUE(visuals.ToBoolean());
        }
    }
}

TEST_F(SampleTheme, PropertyVariablesKeepTheAuthorsValuesTakeOverridesAndDropWhatNoPanelDescribes) {
    VQCAsset* action = Actor("PlainBulletSlide")->FindSequenceAction(VQString(u"VQHighlightHeading"));
    ASSERT_NE(action, nullptr);
    std::vector<VQRenderActionObject> items = PanelItems(action);
    GiveCommandIds(items, 200);
    // What the author set before: a size, a font of their own, and a variable of an
    // item the theme no longer has.
    VQRenderActionObject variables, overrides;
    variables.SetPlainObject();
    overrides.SetPlainObject();
    // 48 differs from the 36 the panel offers, so the check below can tell a kept value from a
    // fresh one.
    variables.Dereference()->SetMember(VQRenderActionObject(u"mHighlightSize"), VQRenderActionObject(48));
    // Font and size both differ from the panel's "_sans" and 36. The checks below expect the very
    // same object to be still in place but with these two properties replaced, so object identity
    // and contents are tested separately.
    auto* own = VQRenderActionTextFormat::Create(nullptr);
    own->SetProperty(VQRenderActionTextFormat::kFont, VQRenderActionObject(u"_serif"));
    own->SetProperty(VQRenderActionTextFormat::kSize, VQRenderActionObject(12));
    const VQRenderActionObject ownFormat(static_cast<VQRenderActionObject*>(own));
    variables.Dereference()->SetMember(VQRenderActionObject(u"mHighlightFormat"), ownFormat);
    variables.Dereference()->SetMember(VQRenderActionObject(u"mOldGlow"), VQRenderActionObject(3));
    overrides.Dereference()->SetMember(VQRenderActionObject(u"mNote"), VQRenderActionObject(u"(new)"));
    // The variables are input and output at once: existing values are kept, missing ones added,
    // and "mOldGlow", which matches no item, is removed. The override for "mNote" wins over the
    // panel's empty text.
    VQCAssetDesignElement::BuildPropertyVariables(action, &variables, &overrides);
    TakeCommandIds(items);

    VQRenderActionObject value;
    VQRenderActionObject* object = variables.Dereference();
    ASSERT_TRUE(object->GetMember(VQRenderActionObject(u"mHighlightSize"), value));
    EXPECT_EQ(value.ToNumber(), 48);
    ASSERT_TRUE(object->GetMember(VQRenderActionObject(u"mNote"), value));
    EXPECT_EQ(value.ToText(), u"(new)");
    EXPECT_FALSE(object->GetMember(VQRenderActionObject(u"mOldGlow"), value));
    // The author's format is kept and takes the panel's formatting.
    ASSERT_TRUE(object->GetMember(VQRenderActionObject(u"mHighlightFormat"), value));
    EXPECT_EQ(value.Dereference(), ownFormat.Dereference());
    EXPECT_EQ(own->GetProperty(VQRenderActionTextFormat::kFont).ToText(), u"_sans");
    EXPECT_EQ(own->GetProperty(VQRenderActionTextFormat::kSize).ToNumber(), 36);
    // A Date item's variable is a copy, never the theme's own Date.
    VQCAsset* showDate = Actor("PlainTitle")->FindSequenceAction(VQString(u"VQShowDate"));
    ASSERT_NE(showDate, nullptr);
    std::vector<VQRenderActionObject> dateItems = PanelItems(showDate);
    GiveCommandIds(dateItems, 300);
    VQRenderActionObject dates;
    dates.SetPlainObject();
    VQCAssetDesignElement::BuildPropertyVariables(showDate, &dates, nullptr);
    TakeCommandIds(dateItems);
    VQRenderActionObject date, panelDate;
    ASSERT_TRUE(dates.Dereference()->GetMember(VQRenderActionObject(u"mDate"), date));
    // The date is the first item of the action's panels, which is also why its variable has id 100
    // in the test above.
    ASSERT_TRUE(dateItems[0].Dereference()->GetMember(VQRenderActionObject(u"VQValue"), panelDate));
    // Different objects holding the same moment: changing the variable must not change the date in
    // the theme's panel.
    EXPECT_NE(date.Dereference(), panelDate.Dereference());
    ASSERT_NE(VQRenderActionDate::From(&date), nullptr);
    EXPECT_EQ(VQRenderActionDate::From(&date)->GetDateTime().GetValue(),
              VQRenderActionDate::From(&panelDate)->GetDateTime().GetValue());
}

// An actor's action carries a transform named after it, which hands the theme the
// action's length as "VQTransformDuration" after the author's own variables: the length
// the timeline shows is the one the theme plays, and a "Seconds" item stored under that
// name is overridden by it. The action's length follows the actor's analysis, never the
// variable.
TEST_F(SampleTheme, AnActionsTransformOverridesASecondsVariableOfTheSameName) {
    VQCAssetDesignElement* actor = Actor("PlainPanel");
    ASSERT_NE(actor, nullptr);
    VQCAsset* remove = actor->FindSequenceAction(VQString(u"VQRemoveActor"));
    ASSERT_NE(remove, nullptr);
    // Read from the analysed action instead of written down here, so the test holds for whatever
    // length the analysis finds.
    const int32_t length = remove->GetDuration();
    ASSERT_GT(length, 0);

    VQPresentationPointAction action(1, 1, VQString(u"VQRemoveActor"), nullptr, nullptr);
    // A reference to the action's own variables: what is built and set here is what
    // PrepareArguments later works from.
    VQRenderActionObject& variables = action.GetVariables();
    variables.SetPlainObject();
    VQCAssetDesignElement::BuildPropertyVariables(remove, &variables, nullptr);
    const VQRenderActionObject seconds(u"VQTransformDuration");
    // Replaces the panel's 1 second. 0.25 is neither that nor the analysed length, so the result
    // shows which source supplied it.
    variables.Dereference()->SetMember(seconds, VQRenderActionObject(0.25));
    // Prepares the arguments afresh on every call, so the second call sees the data bound in
    // between. The check inside is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    const auto passed = [&] {
        action.PrepareArguments(nullptr, false);
        VQRenderActionObject value;
        EXPECT_TRUE(action.GetArguments().GetMember(seconds, value));
        return value.ToNumber();
    };
    EXPECT_DOUBLE_EQ(passed(), 0.25);  // no data bound: the author's value

    // Binds the actor's data for this action. From here on the arguments are expected to include
    // the transform's length, set after the variables.
    actor->AddActionData(&action.GetActionDataList(), VQString(u"VQRemoveActor"));
    ASSERT_EQ(action.GetActionDataList().GetCount(), 1);
    // Milliseconds to seconds as a floating-point division: 1030 gives 1.03. An integer division
    // would give 1, the same as the panel's own value.
    EXPECT_DOUBLE_EQ(passed(), length / 1000.0);
}
