// Edits of a presentation as the Studio makes them, in seeded random chains of steps with
// undos and redos among them: the stage's pointer, keys and commands, text edited in
// place, the clipboard, theme assets dropped on the stage, create buttons, the act map, the
// timeline, the scene strip, the act list and the document's commands. After every undo
// the presentation and its media library stored as the document saves them are the bytes
// from before the step undone, after every redo the bytes from after it, and an edit that
// left no step changed nothing stored.
//
// UNDO_CHAIN_SEEDS=N runs N further chains after the fixed ones, UNDO_CHAIN_STEPS=M makes
// each chain M steps long (a hand run: UNDO_CHAIN_SEEDS=40 UNDO_CHAIN_STEPS=500), and
// UNDO_CHAIN_STATS=1 prints the steps the chains made, by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/core/VQAssetCodes.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/media/VQCAssetSound.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/tests/sample_theme_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/headless/VQEngineSession.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/layout/VQPresentationLayoutContext.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/actmap/VQActMap.h"
#include "studio/document/actmap/VQActMapGeometry.h"
#include "studio/document/actmap/VQActMapHost.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/publish/VQPublishOptionCommands.h"
#include "studio/document/stage/VQPresentationCommands.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/text/VQCustomPropertyControls.h"
#include "studio/document/text/VQStageClipboardCommands.h"
#include "studio/document/text/VQTextEditor.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/document/timeline/VQTimeline.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/panes/VQActList.h"
#include "studio/shell/panes/VQSceneStrip.h"
#include "studio/shell/stage/VQStageWindow.h"
#include "studio/shell/tests/shell_test_folder.h"
#include "studio/shell/text/VQStageTextTools.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"

namespace undo_chain {

namespace Commands = VQPresentationCommands;
namespace Options = VQPublishOptionCommands;
using Bytes = std::vector<uint8_t>;

// The frame's side of the stage: a clipboard in memory and the aspect dialog's answer.
class ChainPaneHost : public VQStudioStagePaneHost {
public:
    // Painting, timers and the cursor have no effect here, and a command the window posts is
    // dropped. The chain gives its commands itself through RunCommand, so what an operation does
    // is over when its calls return.
    void RepaintPane(const VQRect&) override {}
    void StartPaneTimer(uint32_t) override {}
    void StopPaneTimer() override {}
    void SetPaneCursor(int32_t) override {}
    void PostCommand(uint32_t) override {}
    bool HasClipboardFormat(const std::string& format) override { return clipboard.count(format) != 0; }
    // A format that is missing and one longer than maxBytes both answer nullopt; data of exactly
    // maxBytes is still handed out.
    std::optional<std::vector<uint8_t>> GetClipboardData(const std::string& format, size_t maxBytes) override {
        const auto found = clipboard.find(format);
        if (found == clipboard.end() || found->second.size() > maxBytes) return std::nullopt;
        return found->second;
    }
    // The new set replaces the old one whole, so a paste cannot meet a format left from an earlier
    // copy. If a name comes twice, the later bytes stay.
    void SetClipboardData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats) override {
        clipboard.clear();
        for (const auto& [name, bytes] : formats) clipboard[name] = bytes;
    }
    // Without an answer set this returns false, as a cancelled dialog would, and leaves the three
    // outputs as they were. OpPresentationCommand sets the answer just before the command that
    // asks for it, and it stays set afterwards.
    bool EditAspect(std::string& name, int32_t& width, int32_t& height) override {
        if (!aspect) return false;
        name = aspect->name;
        width = aspect->width;
        height = aspect->height;
        return true;
    }
    struct Aspect {
        std::string name;
        int32_t width, height;
    };
    std::optional<Aspect> aspect;
    std::map<std::string, std::vector<uint8_t>> clipboard;
    // The ribbon's create buttons of the theme's custom actions.
    class Ribbon : public VQPropertyControlHost {
    public:
        // OpenDocument fills this with consecutive ids from kFirstCreateButton, and OpCreateAction
        // searches it by the keys text, which holds the name of the custom action.
        std::map<uint32_t, VQPropertyControl> controls;
        // An unknown id answers false and does not touch out. The setters below keep nothing, so a
        // control reads the same for as long as the document is open.
        bool GetControl(uint32_t id, bool, VQPropertyControl& out) override {
            const auto found = controls.find(id);
            if (found == controls.end()) return false;
            out = found->second;
            return true;
        }
        void SetSelected(uint32_t, int32_t) override {}
        void SetText(uint32_t, const VQString&) override {}
        void SetColor(uint32_t, uint32_t) override {}
        void SetPosition(uint32_t, int32_t) override {}
        void SetTime(uint32_t, int64_t) override {}
    } ribbon;
    VQPropertyControlHost* GetRibbonControls() override { return &ribbon; }
};

class ChainActMapHost : public VQActMapHost {
public:
    bool IsNoticeShown(uint32_t) const override { return false; }
};

class ChainActListHost : public VQActListHost {
public:
    void ActsChanged() override {}
    void SelectionChanged() override {}
    void PostRebuild() override {}
};

// These notices go nowhere. The strip is brought up to date by FollowModel and by OpSceneStrip,
// which call RefreshSection themselves.
class ChainSceneStripHost : public VQSceneStripHost {
public:
    void ScenesChanged() override {}
    void CurrentChanged() override {}
    void PostRebuild() override {}
};

// The stored form in named parts: the whole presentation and the library with the theme
// entries decide; the parts of the acts, scenes and actions only say where two differ.
struct Stored {
    // Keys look like "act0(Intro)/scene2/action17". SameAs reads "presentation" and "library" with
    // at(), which throws when one is missing, so a form has to come from Store, which sets both.
    std::map<std::string, Bytes> parts;
    bool SameAs(const Stored& other) const {
        return parts.at("presentation") == other.parts.at("presentation") &&
               parts.at("library") == other.parts.at("library");
    }
    // Where this differs from the expected form: the parts' names, then the bytes around
    // the first difference of the first few parts below the whole (the actions first).
    std::string DifferencesFrom(const Stored& expected) const {
        // The result starts with a space before each name because the caller writes it straight
        // after "differs in". It is meant for a message and takes no part in deciding whether two
        // forms are equal.
        std::string out;
        int listed = 0;
        auto note = [&](const std::string& key) {
            // The counter goes on past twelve although no more names are added, and the check
            // after the loops needs that: thirteen differing parts give twelve names and then "
            // ...".
            if (listed++ < 12) out += " " + key;
        };
        for (const auto& [key, bytes] : parts) {
            const auto found = expected.parts.find(key);
            if (found == expected.parts.end()) note(key + "(new)");
            else if (found->second != bytes) note(key);
        }
        for (const auto& [key, bytes] : expected.parts)
            if (!parts.count(key)) note(key + "(gone)");
        if (listed > 12) out += " ...";
        int detailed = 0;
        // Two passes over the same map bring the parts with "/action" in their key before the
        // others. Parts that are new or gone have no counterpart to compare bytes with, so they
        // appear by name alone.
        for (const bool actions : {true, false}) {
            for (const auto& [key, bytes] : parts) {
                const auto found = expected.parts.find(key);
                if (key == "presentation" || found == expected.parts.end() || found->second == bytes) continue;
                if ((key.find("/action") != std::string::npos) != actions || detailed++ == 3) continue;
                out += "\n  " + key + ": " + ByteDifference(found->second, bytes);
            }
        }
        return out;
    }
    static std::string ByteDifference(const Bytes& before, const Bytes& now) {
        // When one form is the beginning of the other, the loop stops at the length of the shorter
        // one. That length is then the place reported, and the shorter dump ends just before it.
        size_t at = 0;
        while (at < before.size() && at < now.size() && before[at] == now[at]) ++at;
        auto dump = [at](const Bytes& b) {
            std::string line;
            char hex[4];
            // The window runs from 16 bytes before the difference to 32 bytes from it on: a
            // difference at 100 prints bytes 84 to 131, one at 5 starts at 0. The test against 16
            // keeps the unsigned subtraction from wrapping round.
            for (size_t k = at > 16 ? at - 16 : 0; k < b.size() && k < at + 32; ++k) {
                // The buffer of four holds two hex digits, the space and the closing zero.
                std::snprintf(hex, sizeof hex, "%02x ", b[k]);
                line += hex;
            }
            return line;
        };
        return std::to_string(before.size()) + " bytes before, " + std::to_string(now.size()) +
               " now, first difference at " + std::to_string(at) + ":\n    before: " + dump(before) +
               "\n    now:    " + dump(now);
    }
};

Bytes StoreWith(const std::function<void(VQArchive&)>& write) {
    // The file is declared outside the inner block so that it outlives the archive writing into
    // it. The bytes are copied out at the end because the file's buffer goes with the function.
    VQMemoryFile file(1 << 16);
    {
        VQArchive archive(&file, VQDocumentStreams::kStoreMode);
        write(archive);
        // Closed before the file's data and length are read, so that nothing the archive may still
        // hold back is missing from the result.
        archive.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// The three state bits that SetAside clears for the comparison. The other state bits of an action
// are still compared, so a bit added here is no longer checked by the chains.
constexpr uint32_t kRunMarks = VQPresentationPointAction::kStateFinished | VQPresentationPointAction::kStateStarted |
                               VQPresentationPointAction::kStateWaiting;

// The maps of actors are stored in the order of their hash buckets, which an undo that
// enters removed keys again may change without changing what they hold: entered again in
// key order they store alike.
void PutInKeyOrder(VQUndoMapDWORDToDWORD& map) {
    // The std::map sorts by key as it is filled: entries met as 9, 2, 5 are entered again as 2, 5,
    // 9. All of them are read before RemoveAll, since the walk by position needs the map
    // unchanged.
    std::map<uint32_t, uint32_t> content;
    uint32_t key = 0, value = 0;
    for (VQPosition pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, key, value);
        content[key] = value;
    }
    // Emptying and filling the map must not be recorded. Otherwise taking the stored form would
    // itself add to the undo steps that the chain counts.
    VQUndoRecordingSuspender quiet;
    map.RemoveAll();
    for (const auto& [k, v] : content) map.SetAt(k, v);
}

VQRenderActionTextField* FindNamedField(VQPlayerDisplayObject* object) {
    // A text field ends the search at its own level: with an empty name it answers null, and the
    // loop of the caller goes on with the next child.
    if (auto* field = VQRenderActionTextField::From(object)) return field->GetName().IsEmpty() ? nullptr : field;
    auto* button = dynamic_cast<VQRenderActionButton*>(object);
    // Buttons are the one kind of object searched inside, depth first, and the first named field
    // found wins.
    if (!button) return nullptr;
    for (auto* e = button->GetChildren().GetHead(); e; e = e->next)
        if (VQRenderActionTextField* field = FindNamedField(e->instance)) return field;
    return nullptr;
}

// Every layout of the presentation: the listed ones, the acts that follow them and the
// acts hung below their scenes.
void CollectLayouts(VQPresentationLayout* first, std::vector<VQPresentationLayout*>& out) {
    // The loop follows the child chain and the recursion goes into the layouts below each scene,
    // so a layout comes before those that hang from it. The order must be the same for equal
    // models, because AddParts numbers the "layoutN" parts by it.
    for (VQPresentationLayout* layout = first; layout; layout = layout->GetChildLayout()) {
        out.push_back(layout);
        for (int i = 0; i < layout->GetPointCount(); ++i)
            if (VQPresentationLayoutContext* context = layout->FindContext(layout->GetPointByIndex(i)))
                for (VQUndoObject* nested : *context->GetLayouts())
                    CollectLayouts(static_cast<VQPresentationLayout*>(nested), out);
    }
}

std::vector<VQPresentationLayout*> AllLayouts(const VQPresentation& p) {
    std::vector<VQPresentationLayout*> layouts;
    for (VQUndoObject* element : *p.GetLayouts()) CollectLayouts(static_cast<VQPresentationLayout*>(element), layouts);
    return layouts;
}

void CollectAssets(VQCAsset* folder, int32_t type, std::vector<VQCAsset*>& out) {
    // A null folder adds nothing, so callers can pass on a folder without testing it.
    if (!folder) return;
    // A match is searched further as well, so assets of the wanted type inside one another are all
    // found, the outer one first. Results are appended, and a caller that uses a list again has to
    // clear it.
    if (folder->GetType() == type) out.push_back(folder);
    if (!folder->GetChildren()) return;
    for (VQUndoObject* child : *folder->GetChildren()) CollectAssets(static_cast<VQCAsset*>(child), type, out);
}

// What the stored form caches and the Studio makes again after changes is left out of the
// comparison: the scene previews and act strips with the scenes' and acts' places in the
// strips and the act map (arranged again without pictures), the run marks of actions, the
// next new id (never given back) and the order of the actor maps. So are the settings the
// Studio changes without an undo step: the option bits and print settings of the publish
// commands and of the options 33670 and 33672. Set aside while one lives, the settings
// and marks come back after.
class SetAside {
public:
    // Only these bits are masked out. A command that changes another option bit or print flag
    // without an undo step still makes the chain fail, so a newly untracked setting has to be
    // added to one of these two masks.
    static constexpr uint32_t kUntrackedOptions =
        VQCPresentation::kOptionCloseActorsAtLayoutStart | VQCPresentation::kOptionClicksStopPlayback |
        VQPresentation::kOptionPlayerControls | VQPresentation::kOptionClickToAdvance;
    static constexpr uint32_t kUntrackedPrintFlags =
        VQCPresentation::kPrintTitle | VQCPresentation::kPrintPageNumbers | VQCPresentation::kPrintLabels |
        VQCPresentation::kPrintTitleUnderline | VQCPresentation::kPrintBodyUnderline;

    // The initialisers read the settings as they are; the body then overwrites them with fixed
    // values. A setting newly set aside needs all three: a member read here, a fixed value in the
    // body and a line in the destructor.
    explicit SetAside(VQCPresentation& p)
        : m_p(p),
          m_nextId(p.GetNextID()),
          m_options(p.GetOptions()),
          m_printFlags(p.GetPrintFlags()),
          m_printTitle(p.GetPrintTitle()),
          m_titleColor(p.GetTitleColor()),
          m_bodyColor(p.GetBodyColor()),
          m_titleSize(p.GetTitleFontSize()),
          m_bodySize(p.GetBodyFontSize()) {
        // The previews and the strips are dropped for good and do not come back in the destructor.
        for (VQUndoObject* element : *p.GetLayouts()) static_cast<VQPresentationLayout*>(element)->ClearPreviews();
        for (VQUndoObject* element : *p.GetSections()) static_cast<VQPresentationSection*>(element)->FreeStrips();
        for (VQUndoObject* element : *p.GetSections())
            for (VQUndoObject* scene : *static_cast<VQPresentationSection*>(element)->GetPoints())
                m_scenes.push_back(static_cast<VQPresentationPoint*>(scene));
        // Layouts are scenes too, so their rectangles and actions get the same treatment. An
        // object entered twice would save its already emptied rectangle the second time and end up
        // with that one, so a further source added here must not repeat objects.
        for (VQPresentationLayout* layout : AllLayouts(p)) m_scenes.push_back(layout);
        for (VQPresentationPoint* scene : m_scenes) {
            // Saved by index beside m_scenes: entry i belongs to scene i, and the destructor
            // relies on the two lists having the same length and order.
            m_sceneRects.push_back(scene->GetSceneRect());
            scene->SetSceneRect(VQRect(0, 0, 0, 0));
        }
        for (VQUndoObject* element : *p.GetLayouts()) {
            // The extent starts inside out, the smallest corner at the largest value and the
            // largest corner at the smallest, so that any real place lies beyond both. Each listed
            // layout gets a fresh origin and extent, and the resulting corners are not used here.
            VQPoint position(0, 0), minCorner(INT32_MAX, INT32_MAX), maxCorner(INT32_MIN, INT32_MIN);
            static_cast<VQPresentationLayout*>(element)->ArrangeTree(position, minCorner, maxCorner);
        }
        // Like the arrangement above, the key order stays in the maps afterwards, as it does not
        // change what they hold.
        PutInKeyOrder(*p.GetActorDepths());
        PutInKeyOrder(*p.GetActorFlags());
        // From here on fixed values replace what is not compared, so two forms that differ in
        // these settings alone store the same bytes. The true values are already in the members.
        p.SetNextID(0);
        // The mask keeps the remaining bits in the comparison: if just the untracked options
        // changed between two forms, both store the same word here.
        p.SetOptions(m_options & ~kUntrackedOptions);
        p.SetPrintFlags(m_printFlags & ~kUntrackedPrintFlags);
        p.SetPrintTitle(VQString());
        p.SetTitleColor(0);
        p.SetBodyColor(0);
        p.SetTitleFontSize(0);
        p.SetBodyFontSize(0);
        for (VQPresentationPoint* scene : m_scenes) {
            if (!scene->GetActions()) continue;
            for (VQUndoObject* element : *scene->GetActions()) {
                auto* action = static_cast<VQPresentationPointAction*>(element);
                // The flags are saved whole before the marks are cleared, so the destructor can
                // put back the exact word and need not know which marks were set.
                m_marks.emplace_back(action, action->GetStateFlags());
                action->SetStateFlags(action->GetStateFlags() & ~kRunMarks);
            }
        }
    }
    ~SetAside() {
        // Previews, strips, arrangement and map order are left as the constructor made them; what
        // returns here are the flags, the rectangles and the settings. The recording is still
        // suspended, since members are destroyed after this body.
        for (const auto& [action, flags] : m_marks) action->SetStateFlags(flags);
        for (size_t i = 0; i < m_scenes.size(); ++i) m_scenes[i]->SetSceneRect(m_sceneRects[i]);
        m_p.SetBodyFontSize(m_bodySize);
        m_p.SetTitleFontSize(m_titleSize);
        m_p.SetBodyColor(m_bodyColor);
        m_p.SetTitleColor(m_titleColor);
        m_p.SetPrintTitle(m_printTitle);
        m_p.SetPrintFlags(m_printFlags);
        m_p.SetOptions(m_options);
        m_p.SetNextID(m_nextId);
    }
    // A copy would write the saved values back a second time when it ends, over whatever had
    // changed in between.
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

private:
    // This has to stay the first member. It is then made before the constructor changes anything
    // and goes after the destructor has put everything back, so neither leaves an undo step.
    VQUndoRecordingSuspender m_quiet;
    VQCPresentation& m_p;
    const uint32_t m_nextId, m_options, m_printFlags;
    const VQString m_printTitle;
    const uint32_t m_titleColor, m_bodyColor;
    const int32_t m_titleSize, m_bodySize;
    std::vector<VQPresentationPoint*> m_scenes;
    std::vector<VQRect> m_sceneRects;
    // Plain pointers to the actions: nothing may delete an action while the object lives, which
    // holds in Store because it only writes.
    std::vector<std::pair<VQPresentationPointAction*, uint32_t>> m_marks;
};

// The parts that say where two stored forms differ: every scene of every act and every
// layout's own scene with their actions, the actor maps, the aspect and the single words.
void AddPointParts(const std::string& key, VQPresentationPoint& scene, Stored& stored) {
    // The qualified name bypasses the virtual call. For a layout this stores just what it has as a
    // scene, so a difference in the layout's other data does not show under this key.
    stored.parts[key] = StoreWith([&](VQArchive& ar) { scene.VQPresentationPoint::Serialize(ar); });
    if (!scene.GetActions()) return;
    for (VQUndoObject* element : *scene.GetActions()) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        // The key uses the action's id and not its place, so an action that merely moved in the
        // list keeps its key and does not make its neighbours look changed.
        stored.parts[key + "/action" + std::to_string(action->GetActionId())] =
            StoreWith([&](VQArchive& ar) { action->Serialize(ar); });
    }
}

void AddParts(VQCPresentation& p, Stored& stored) {
    // Must run while a SetAside lives, as it does in Store, or the run marks and untracked
    // settings would show up as differences.
    int a = 0;
    for (VQUndoObject* element : *p.GetSections()) {
        auto* act = static_cast<VQPresentationSection*>(element);
        // The number keeps acts of equal names apart. Because the name is part of the key, a
        // renamed act is reported as one key new and another gone, together with the keys of its
        // scenes.
        const std::string key = "act" + std::to_string(a++) + "(" + act->GetName().ToUtf8() + ")";
        int s = 0;
        for (VQUndoObject* scene : *act->GetPoints())
            AddPointParts(key + "/scene" + std::to_string(s++), *static_cast<VQPresentationPoint*>(scene), stored);
    }
    int l = 0;
    for (VQPresentationLayout* layout : AllLayouts(p)) AddPointParts("layout" + std::to_string(l++), *layout, stored);
    stored.parts["actor depths"] = StoreWith([&](VQArchive& ar) { p.GetActorDepths()->Serialize(ar); });
    stored.parts["actor flags"] = StoreWith([&](VQArchive& ar) { p.GetActorFlags()->Serialize(ar); });
    VQPresentationAspect aspect;
    aspect.Copy(p.GetAspect());
    stored.parts["aspect"] = StoreWith([&](VQArchive& ar) { aspect.Serialize(ar); });
    // The place printed by ByteDifference counts through these writes in turn, so the order here
    // is the key to reading it. The options, the print title and the print flags arrive with their
    // untracked content already taken out.
    stored.parts["words"] = StoreWith([&](VQArchive& ar) {
        ar.WriteU32(p.GetBackgroundColor());
        ar.WriteU32(p.GetOptions());
        ar.WriteU32(p.GetNextDepth());
        ar.WriteS32(p.GetOperatingMode());
        ar.WriteS32(p.GetPrintLayout());
        ar.WriteS32(p.GetTakeAwayLayout());
        ar.WriteS32(p.GetTimelineSplitter());
        ar.WriteDouble(p.GetPreviewScale());
        ar.WriteS32(p.GetCurrentPointIndex());
        ar.WriteS32(p.GetAuxWord());
        ar.WriteS32(p.GetSettingB());
        ar.WriteS32(p.GetStageScroll().x);
        ar.WriteS32(p.GetStageScroll().y);
        ar.WriteS32(p.GetPreviewSize().x);
        ar.WriteS32(p.GetPreviewSize().y);
        VQUniqueID remembered = p.GetRememberedPointId();
        remembered.Serialize(ar);
        ar << p.GetPrintTitle() << p.GetTitleFontFace() << p.GetBodyFontFace() << p.GetTextB() << p.GetTextC();
        ar.WriteU32(p.GetPrintFlags());
    });
}

constexpr uint32_t kFirstCreateButton = VQCustomPropertyControls::kFirstCreateId;

// The custom actions a design element offers, each with a create button.
std::vector<VQCAsset*> CustomActionsOf(VQCAsset* element) {
    // Anything other than a design element, null included, gives an empty list. OpenDocument makes
    // the buttons from these lists and OpCreateAction finds them again by name, so both have to
    // use this function.
    std::vector<VQCAsset*> actions;
    if (auto* designElement = dynamic_cast<VQCAssetDesignElement*>(element))
        CollectAssets(designElement->GetCustomActionsFolder(), VQAssetType::kSequenceAction, actions);
    return actions;
}

struct UndoChain : sample_theme::SampleThemeSuite<UndoChain> {
    void SetUp() override {
        SampleThemeSuite::SetUp();
        // A skip in the base returns to this function and does not end it, hence the test.
        // TearDown still runs after a skip and then finds empty pointers, which reset accepts.
        if (IsSkipped()) return;
        VQStudioResources::Register();
        VQBuiltinMovies::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType, 1);
        themeFile = folder / "Chain.vqct";
        VQFileException error;
        ASSERT_TRUE(VQThemeFile::Write(VQString::FromUtf8(themeFile), Theme(), nullptr, nullptr, &error))
            << error.what();
        // A copy of its own: a theme file is opened for its document alone.
        sampleFile = folder / "sample.vqct";
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", sampleFile);
    }
    void TearDown() override {
        // The document and its views go before the engine session, the reverse of the order in
        // which they were made.
        CloseDocument();
        engine.reset();
    }

    // A new presentation on the theme with its actors analysed, or the sample presentation
    // of the installed sample theme (three acts of actors, text, a picture and a sound,
    // made without the Studio's library), with a sound of the theme's and the views around it.
    void OpenDocument(bool sample) {
        // A failed ASSERT below leaves only this function, with the rest of the views unmade.
        // RunChain therefore asks HasFatalFailure before it uses anything.
        CloseDocument();
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        if (sample) ASSERT_TRUE(doc->LoadThemeFile(VQString::FromUtf8(sampleFile), true, true));
        else ASSERT_TRUE(doc->LoadThemeFile(VQString::FromUtf8(themeFile), false, true));
        // The stage's edits need this mode, so a chain starts in it; OpOperatingMode switches away
        // and back later.
        ASSERT_TRUE(doc->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        // Added before the assets are collected, so that the tone is among the sounds OpDrop
        // chooses from even when the theme brings none. The chain takes its first stored form
        // later, so the tone belongs to the starting state.
        AddTone();
        // CollectAssets appends, and the old entries belong to the theme of the document closed
        // above.
        designElements.clear();
        images.clear();
        sounds.clear();
        CollectAssets(doc->GetTheme(), VQAssetType::kDesignElement, designElements);
        CollectAssets(doc->GetTheme(), VQAssetType::kImage, images);
        CollectAssets(doc->GetTheme(), VQAssetType::kSound, sounds);
        // A create button for every custom action of the theme's design elements.
        paneHost.ribbon.controls.clear();
        // The ids run on across the elements: if the first offers two actions and the second one,
        // they get the first id and the two after it.
        uint32_t button = kFirstCreateButton;
        for (VQCAsset* element : designElements)
            for (VQCAsset* action : CustomActionsOf(element)) {
                VQPropertyControl control;
                control.kind = VQPropertyControlKind::kButton;
                control.keys = action->GetName().ToUtf8();
                paneHost.ribbon.controls[button++] = control;
            }
        // The window comes after the ribbon's controls and the document's mode are in place. There
        // is no real window to report a size, so the stage, the timeline and the act map are given
        // theirs here.
        window = std::make_unique<VQStageWindow>(paneHost, *doc);
        window->OnSize(1000, 700);
        timeline = std::make_unique<VQTimeline>();
        timeline->SetPresentation(doc->GetPresentation());
        timeline->SetClientSize(900, 400);
        actList = std::make_unique<VQActList>(&actListHost);
        actList->SetPresentation(doc->GetPresentation());
        sceneStrip = std::make_unique<VQSceneStrip>(&sceneStripHost);
        sceneStrip->SetPresentation(doc->GetPresentation());
        actMap = std::make_unique<VQActMap>(*doc, actMapHost);
        actMap->Recalc(1000, 700);
    }
    void CloseDocument() {
        // The payload and the views go before the document they refer to. Calling this again, or
        // before a document was opened, does nothing. The asset lists keep their old pointers
        // until OpenDocument clears them, so they may be read only while a document is open.
        payload.reset();
        actMap.reset();
        sceneStrip.reset();
        actList.reset();
        timeline.reset();
        window.reset();
        doc.reset();
    }
    // A short tone of the theme, as an imported sound is kept.
    void AddTone() {
        VQCAssetTheme* theme = doc->GetTheme();
        VQRenderDictionary* dictionary = theme->GetDictionary();
        // The id serves both the definition and the exported name, so the free id is looked up
        // once and must be positive.
        const int32_t defId = dictionary->FindFreeId();
        ASSERT_GT(defId, 0);
        auto* tone = new VQRenderSoundDef(defId, dictionary, 0x02, 5512, 0);
        tone->SetRefCounted();
        dictionary->SetDefinition(defId, tone);
        // The exported name and the sound's symbol name further down have to be the same text, as
        // the name is what the asset and the definition have in common.
        dictionary->SetExportName(u"Tone", defId);
        auto* sound = new VQCAssetSound;
        sound->SetRefCounted();
        // A reference of our own keeps the sound alive while it is handed to the folder. It is
        // given back after AddChild, and from then on the code counts on the folder's hold for the
        // last call.
        sound->AddRef();
        sound->SetName(u"Tone");
        sound->SetSymbolName(u"Tone");
        ASSERT_TRUE(theme->GetFolder(VQCAssetBase::kSoundsSlot)->AddChild(sound, true));
        sound->Release();
        sound->UpdateFromDefinition();
    }

    // These two go through pointers without a test and are valid only between OpenDocument and
    // CloseDocument.
    VQCPresentation* Presentation() const { return doc->GetPresentation(); }
    VQStageEditor& Editor() const { return window->GetEditor(); }

    // ---- the stored form ----
    Stored Store() {
        VQCPresentation* p = Presentation();
        // Lives until the function returns, so the two deciding parts and the smaller ones are all
        // written from the same prepared state, and the presentation gets its settings back before
        // the next operation.
        const SetAside setAside(*p);
        Stored stored;
        stored.parts["presentation"] = StoreWith([&](VQArchive& ar) { ar.WriteObject(p); });
        // The library's asset and the theme's dictionary entries share one part, so an undo that
        // takes an asset out of the library but leaves its entries behind is noticed.
        stored.parts["library"] = StoreWith([&](VQArchive& ar) {
            ar.WriteObject(doc->GetPresentationAsset());
            VQThemeEntries::Write(ar, *doc->GetTheme()->GetDictionary());
        });
        AddParts(*p, stored);
        return stored;
    }

    // ---- where things are ----
    int Pick(int n) { return n <= 0 ? 0 : int(random() % uint32_t(n)); }
    // Chance(15) is true for the draws 0 to 14 out of 0 to 99.
    bool Chance(int percent) { return Pick(100) < percent; }
    const VQRect& StageRect() const { return window->GetStageRect(); }
    // A scene of an act in the map, other than its own first entry when it has one.
    int SomeSceneOf(const VQActMapNode& node) {
        // With four scenes this gives 1, 2 or 3. A node with one scene or none gives 0.
        const int n = int(node.scenes.size());
        return n > 1 ? 1 + Pick(n - 1) : 0;
    }
    VQPoint AnywhereOnStage() {
        // Right and bottom are outside the range, and an empty stage gives its left top corner.
        const VQRect& r = StageRect();
        return VQPoint(r.left + Pick(r.right - r.left), r.top + Pick(r.bottom - r.top));
    }
    // The actor clips on the stage.
    std::vector<VQPlayerDisplayObject*> Actors() const {
        // Looks at the direct children of the presentation's clip only. The pointers are good for
        // immediate use; an operation that changes the scene may replace the clips, so each
        // operation asks again.
        std::vector<VQPlayerDisplayObject*> actors;
        VQPresentationRenderer* renderer = doc->GetRenderer();
        if (!renderer || !renderer->GetPresentationClip()) return actors;
        for (auto* e = renderer->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next) {
            // The path decides what counts as an actor: Find answers a negative number when the
            // text is not in it, and one of the two markers is enough.
            VQString path;
            e->instance->GetPath(path);
            if (path.Find(u".VQA") >= 0 || path.Find(u".VQSA") >= 0) actors.push_back(e->instance);
        }
        return actors;
    }
    VQPoint PaneCentreOf(VQPlayerDisplayObject* object) const {
        object->EnsureBounds();
        const VQRect r = object->GetGlobalRect();
        // An object without bounds (an empty clip) has no centre: the middle of the stage.
        if (r.right < r.left || r.bottom < r.top)
            return VQPoint((StageRect().left + StageRect().right) / 2, (StageRect().top + StageRect().bottom) / 2);
        // The sums are made in 64 bits because two large 32-bit coordinates can overflow when
        // added: 2,000,000,000 twice is beyond the 32-bit limit, while half the sum fits again.
        const VQPoint view = doc->GetRenderer()->StageToView(
            VQPoint(int32_t((int64_t(r.left) + r.right) / 2), int32_t((int64_t(r.top) + r.bottom) / 2)));
        // The renderer's view starts at the stage's corner, the mouse calls count from the pane's
        // corner, so the stage's offset is added.
        return VQPoint(view.x + StageRect().left, view.y + StageRect().top);
    }
    // An actor's centre, or anywhere on the stage.
    VQPoint SomeActorOrAnywhere() {
        const std::vector<VQPlayerDisplayObject*> actors = Actors();
        // The 15 percent let clicks and drops land beside the actors too, so that empty places are
        // tried as well. With no actors the chance is not drawn at all.
        if (actors.empty() || Chance(15)) return AnywhereOnStage();
        return PaneCentreOf(actors[size_t(Pick(int(actors.size())))]);
    }
    uint32_t SomeKeys() {
        // The two keys are drawn apart from each other, so both together come up in about one case
        // in 27.
        return (Chance(25) ? VQStageEditor::kKeyShift : 0) | (Chance(15) ? VQStageEditor::kKeyControl : 0);
    }

    void Click(VQPoint at, uint32_t keys = 0) {
        window->OnMouse(at.x, at.y, 4, true, keys);
        window->OnMouse(at.x, at.y, 5, false, keys);
    }
    void Drag(VQPoint from, VQPoint to, uint32_t keys) {
        // A move without the button comes first, so the window has seen the pointer at the
        // starting point before the press.
        window->OnMouse(from.x, from.y, 3, false, keys);
        window->OnMouse(from.x, from.y, 4, true, keys);
        const int steps = 1 + Pick(4);
        // The last step lands exactly on the target whatever the number of steps: from 100 to 180
        // in four steps gives 120, 140, 160 and 180. Multiplying before dividing keeps the
        // whole-number rounding from adding up.
        for (int i = 1; i <= steps; ++i)
            window->OnMouse(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps, 3, true, keys);
        window->OnMouse(to.x, to.y, 5, false, keys);
    }
    uint32_t DropAsset(VQCAsset* asset, VQPoint at) {
        // The offered entry has to live until the drop is done, as the bytes handed to the window
        // are the token that stands for it. It is released when the function returns.
        const std::unique_ptr<VQDragTokenEntry> offered = VQDragPayloads::OfferThemeAsset(asset);
        const VQDragToken::Bytes bytes = offered->Bytes();
        if (window->OnDragEnter(std::string(VQDragPayloads::kThemeAssetFormat), bytes.data(), bytes.size(), at.x, at.y,
                                0) == 0)
            return 0;
        window->OnDragOver(at.x, at.y, 0);
        // One drag in twenty leaves the stage again without a drop. RunChain then expects an
        // unchanged presentation, which checks that hovering alone edits nothing.
        if (Chance(5)) {
            window->OnDragLeave();
            return 0;
        }
        return window->OnDrop(at.x, at.y);
    }
    // Text typed through the stage's keys.
    void Type(const std::string& letters) {
        for (char c : letters) {
            // The letter serves as key code and as character in one call, followed by the release.
            // The callers type small letters only.
            window->OnKey(uint16_t(c), uint16_t(c), true, 0);
            window->OnKey(uint16_t(c), uint16_t(c), false, 0);
        }
    }
    VQTextToolsTarget& TextTools() { return *window->GetTextTools(); }
    // Selects an action of the current scene whose name is one of names (any with none),
    // as the timeline's choice reaches the stage; false when there is none.
    bool SelectActionNamed(std::initializer_list<const char16_t*> names) {
        VQPresentationPoint* scene = Presentation()->GetCurrentPoint();
        if (!scene || !scene->GetActions()) return false;
        std::vector<VQPresentationPointAction*> found;
        for (VQUndoObject* element : *scene->GetActions()) {
            auto* action = static_cast<VQPresentationPointAction*>(element);
            // An empty list of names makes this true from the start, so every action of the scene
            // qualifies.
            bool wanted = names.size() == 0;
            for (const char16_t* name : names) wanted = wanted || action->GetActionName() == VQString(name);
            if (wanted) found.push_back(action);
        }
        if (found.empty()) return false;
        // The choice is handed to the editor and true is returned without asking whether it took
        // it; callers that need the handles test BeginTransformEditing as well.
        Editor().SelectSequenceAction(found[size_t(Pick(int(found.size())))], true, false);
        // Brings the action controls in line with the new selection before a caller works them.
        Editor().RefreshActionControls();
        return true;
    }

    // ---- the chain ----
    struct Step {
        // The stored forms around one undo step: an undo must give back before, a redo after. A
        // Step moves between the two lists of RunChain unchanged.
        Stored before, after;
        std::string what;
    };
    struct Op {
        const char* name;
        // A share, not a percentage: RunChain adds up the weights and gives undo and redo their
        // part on top.
        int weight;
        void (UndoChain::*run)();
    };
    static std::vector<Op> Operations();
    void OpClick();
    void OpDrag();
    void OpHandleDrag();
    void OpTransformAction();
    void OpSoundAction();
    void OpDeleteKey();
    void OpSelectAction();
    void OpStageCommand();
    void OpSceneBeforeOrAfter();
    void OpGoToScene();
    void OpTransformControls();
    void OpSoundControls();
    void OpDrop();
    void OpTextEdit();
    void OpCreateAction();
    void OpClipboard();
    void OpPresentationCommand();
    void OpOperatingMode();
    void OpPublishSetting();
    void OpSceneStrip();
    void OpActList();
    void OpTimeline();
    void OpActMap();

    // The views follow the model after a change made outside the stage's window.
    void FollowModel() {
        // Needed after edits that bypass the window, and after undo and redo, because the next
        // operation aims by the places the views report. The size given to the act map is the one
        // from OpenDocument.
        window->OnDocumentChanged();
        timeline->Refresh();
        sceneStrip->RefreshSection();
        actMap->Recalc(1000, 700);
    }
    // Runs a chain; the first fault found, or empty.
    std::string RunChain(uint32_t seed, int steps, bool sample);
    // The steps the chains made, by the first part of their names.
    std::map<std::string, int> stepsMade;

    ShellTestFolder folder;
    std::string themeFile, sampleFile;
    std::unique_ptr<VQEngineSession> engine;
    // The hosts stand before the document and the views that refer to them. Members are destroyed
    // in reverse order, so the hosts would outlive them even without CloseDocument.
    VQDocumentHost documentHost;
    ChainPaneHost paneHost;
    ChainActMapHost actMapHost;
    ChainActListHost actListHost;
    ChainSceneStripHost sceneStripHost;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageWindow> window;
    std::unique_ptr<VQTimeline> timeline;
    std::unique_ptr<VQActList> actList;
    std::unique_ptr<VQSceneStrip> sceneStrip;
    std::unique_ptr<VQActMap> actMap;
    // Holds the entry of an act map drag while the drop is under way, since the target is given
    // only the entry's bytes.
    std::unique_ptr<VQDragTokenEntry> payload;
    // Borrowed from the open document's theme and not owned here.
    std::vector<VQCAsset*> designElements, images, sounds;
    std::mt19937 random;
};

// The weights add up to 136. The order of the entries and their weights decide which operation a
// drawn number means, so changing either gives the same seed a different chain, and a fault noted
// by its seed may no longer come up.
std::vector<UndoChain::Op> UndoChain::Operations() {
    return {
        // ---- the stage's pointer and keys ----
        {"click", 10, &UndoChain::OpClick},
        {"drag", 10, &UndoChain::OpDrag},
        {"handle drag", 8, &UndoChain::OpHandleDrag},
        {"transform action", 5, &UndoChain::OpTransformAction},
        {"sound action", 4, &UndoChain::OpSoundAction},
        {"delete key", 3, &UndoChain::OpDeleteKey},
        // ---- the stage's commands ----
        {"select action", 4, &UndoChain::OpSelectAction},
        {"stage command", 14, &UndoChain::OpStageCommand},
        {"scene before or after", 2, &UndoChain::OpSceneBeforeOrAfter},
        {"go to scene", 3, &UndoChain::OpGoToScene},
        {"transform controls", 6, &UndoChain::OpTransformControls},
        {"sound controls", 5, &UndoChain::OpSoundControls},
        // ---- theme assets dropped on the stage ----
        {"drop", 12, &UndoChain::OpDrop},
        // ---- text edited in place ----
        {"text edit", 8, &UndoChain::OpTextEdit},
        // ---- the create buttons of the selected actor's custom actions ----
        {"create action", 3, &UndoChain::OpCreateAction},
        // ---- the clipboard ----
        {"clipboard", 5, &UndoChain::OpClipboard},
        // ---- the document's commands ----
        {"presentation command", 8, &UndoChain::OpPresentationCommand},
        // Publishing is visited and left (the stage edits in the presentation mode).
        {"operating mode", 2, &UndoChain::OpOperatingMode},
        {"publish setting", 3, &UndoChain::OpPublishSetting},
        // ---- the scene strip and the act list ----
        {"scene strip", 5, &UndoChain::OpSceneStrip},
        {"act list", 3, &UndoChain::OpActList},
        // ---- the timeline ----
        {"timeline", 6, &UndoChain::OpTimeline},
        // ---- the act map ----
        {"act map", 7, &UndoChain::OpActMap},
    };
}

void UndoChain::OpClick() { Click(SomeActorOrAnywhere(), Chance(10) ? VQStageEditor::kKeyControl : 0); }

void UndoChain::OpDrag() {
    // Moves by up to 80 in both directions, so a drag may also end where it began or leave the
    // stage.
    const VQPoint from = SomeActorOrAnywhere();
    Drag(from, VQPoint(from.x + Pick(161) - 80, from.y + Pick(161) - 80), SomeKeys());
}

void UndoChain::OpHandleDrag() {
    // Without a transform being edited there are no handles to pull, and the operation is a plain
    // click.
    if (!Editor().HasState(VQStageEditor::kTransformEditing)) {
        Click(SomeActorOrAnywhere());
        return;
    }
    const VQStageTransform::HandlePoints& handles = Editor().GetViewHandlePoints();
    const auto& h = handles[size_t(Pick(int(handles.size())))];
    // Handle points count from the stage's corner. The grab misses the point by up to 4 each way,
    // so it is also tried from the edge of a handle.
    const VQPoint from(StageRect().left + int32_t(h.x) + Pick(9) - 4, StageRect().top + int32_t(h.y) + Pick(9) - 4);
    Drag(from, VQPoint(from.x + Pick(121) - 60, from.y + Pick(121) - 60), SomeKeys());
}

void UndoChain::OpTransformAction() {
    // A transform action's handles, or a new one for an actor.
    if (Chance(60) && SelectActionNamed({u"VQTransformActor"}) && Editor().BeginTransformEditing()) {
        // Reached when a transform action was found and the editor accepted to edit it. The pull
        // starts exactly on the handle here and goes up to 40 each way.
        const VQStageTransform::HandlePoints& handles = Editor().GetViewHandlePoints();
        const auto& h = handles[size_t(Pick(int(handles.size())))];
        const VQPoint from(StageRect().left + int32_t(h.x), StageRect().top + int32_t(h.y));
        Drag(from, VQPoint(from.x + Pick(81) - 40, from.y + Pick(81) - 40), SomeKeys());
        return;
    }
    // Also the way taken when the chance came up but the scene has no such action, or the editor
    // refused.
    Click(SomeActorOrAnywhere());
    window->RunCommand(33337);
}

void UndoChain::OpSoundAction() {
    // Without a sound action in the current scene nothing is done, and RunChain just confirms that
    // nothing changed.
    if (!SelectActionNamed({u"VQAddSound", u"VQSoundVolume", u"VQSoundPan"})) return;
    switch (Pick(4)) {
    case 0: window->RunCommand(33320); break;
    case 1: window->RunCommand(33321); break;
    case 2: window->RunCommand(33318); break;
    default:
        window->OnKey(VQStageEditor::kVirtualKeyDelete, 0, true, Chance(30) ? VQStageEditor::kKeyShift : 0);
        window->OnKey(VQStageEditor::kVirtualKeyDelete, 0, false, 0);
        break;
    }
}

void UndoChain::OpDeleteKey() {
    window->OnKey(VQStageEditor::kVirtualKeyDelete, 0, true, Chance(50) ? VQStageEditor::kKeyShift : 0);
    window->OnKey(VQStageEditor::kVirtualKeyDelete, 0, false, 0);
}

void UndoChain::OpSelectAction() { SelectActionNamed({}); }

void UndoChain::OpStageCommand() {
    if (Chance(60)) Click(SomeActorOrAnywhere());
    // The sound commands and 33337 are in this list too. Here they meet whatever happens to be
    // selected, or nothing, while the operations above choose a fitting target first.
    static const uint32_t kIds[] = {33217, 33241, 33221, 33317, 33223, 33224, 33225, 33226, 33337, 33365,
                                    33320, 33321, 33318, 25002, 33642, 33711, 33285, 33284, 33713, 33643};
    window->RunCommand(kIds[Pick(int(std::size(kIds)))]);
}

void UndoChain::OpSceneBeforeOrAfter() {
    VQPresentationPoint* scene = Presentation()->GetCurrentPoint();
    if (!scene) return;
    if (Chance(50)) Editor().InsertSceneAfter(scene);
    else Editor().InsertSceneBefore(scene);
}

void UndoChain::OpGoToScene() {
    VQPresentationLayout* act = Presentation()->GetCurrentLayout();
    // An act without scenes has no index to pick: Pick(0) would answer 0, which is no scene there.
    if (!act || act->GetPointCount() == 0) return;
    window->GoToScene(act, act->GetPointByIndex(Pick(act->GetPointCount())));
}

void UndoChain::OpTransformControls() {
    // Fixed separators make "1.25" mean the same on every machine, whatever its regional settings.
    const VQNumberSeparators separators{u'.', u','};
    // In the other cases the controls work on what earlier operations left selected, which may be
    // nothing fitting.
    if (Chance(70) && SelectActionNamed({u"VQTransformActor"})) Editor().BeginTransformEditing();
    switch (Pick(3)) {
    case 0: {
        // Zero, a negative number and a letter are among the texts on purpose: an entry the editor
        // turns down must leave the presentation as it was, which RunChain checks.
        static const char16_t* kTexts[] = {u"0.5", u"2", u"1.25", u"0", u"-1", u"x"};
        Editor().OnTransformDuration(VQString(kTexts[Pick(6)]), separators);
        break;
    }
    case 1: {
        const int moves = 1 + Pick(3);
        // The slider reports its moves with true and the end of the pull with false. RunChain
        // allows an operation one undo step at most, so all the moves of one pull have to come
        // together in a single step.
        for (int i = 0; i < moves; ++i) Editor().OnOpacitySlider(Pick(101), true);
        Editor().OnOpacitySlider(Pick(101), false);
        break;
    }
    default: Editor().OnClearOpacity(); break;
    }
}

void UndoChain::OpSoundControls() {
    const VQNumberSeparators separators{u'.', u','};
    if (Chance(70)) SelectActionNamed({u"VQAddSound", u"VQSoundVolume", u"VQSoundPan"});
    switch (Pick(3)) {
    case 0: {
        static const char16_t* kCounts[] = {u"1", u"3", u"12", u"0", u"q"};
        Editor().OnLoopCount(VQString(kCounts[Pick(5)]), separators);
        break;
    }
    case 1: {
        static const uint32_t kSliders[] = {VQStageEditor::kControlFinalVolume, VQStageEditor::kControlFinalBalance,
                                            VQStageEditor::kControlInitialVolume,
                                            VQStageEditor::kControlInitialBalance};
        const uint32_t id = kSliders[Pick(4)];
        const int moves = 1 + Pick(3);
        // All moves of a pull go to the same slider, with values from -100 to 100. As with the
        // opacity, the closing call with false belongs to the pull, and the whole may make one
        // step at most.
        for (int i = 0; i < moves; ++i) Editor().OnSoundSlider(id, Pick(201) - 100, true);
        Editor().OnSoundSlider(id, Pick(201) - 100, false);
        break;
    }
    default: {
        static const char16_t* kTimes[] = {u"0.5", u"3", u"0", u"7.25"};
        Editor().OnSoundDuration(
            Chance(50) ? VQStageEditor::kControlVolumeDuration : VQStageEditor::kControlBalanceDuration,
            VQString(kTimes[Pick(4)]), separators);
        break;
    }
    }
}

void UndoChain::OpDrop() {
    VQCAsset* asset = nullptr;
    // Six in ten drops are design elements, two are images and two are sounds. A kind the theme
    // lacks passes on to the next: a draw of 6 without images becomes a sound, and with no sounds
    // either nothing is dropped.
    const int kind = Pick(10);
    if (kind < 6 && !designElements.empty()) asset = designElements[size_t(Pick(int(designElements.size())))];
    else if (kind < 8 && !images.empty()) asset = images[size_t(Pick(int(images.size())))];
    else if (!sounds.empty()) asset = sounds[size_t(Pick(int(sounds.size())))];
    if (asset) DropAsset(asset, Chance(50) ? SomeActorOrAnywhere() : AnywhereOnStage());
}

void UndoChain::OpTextEdit() {
    // Collected anew each time from the actors now on the stage. At most one field is taken from
    // an actor, the first that FindNamedField meets.
    std::vector<VQRenderActionTextField*> fields;
    for (VQPlayerDisplayObject* actor : Actors())
        if (VQRenderActionTextField* field = FindNamedField(actor)) fields.push_back(field);
    if (fields.empty()) return;
    const VQPoint at = PaneCentreOf(fields[size_t(Pick(int(fields.size())))]);
    // A double click arrives as a whole click, then the double click, then one more release. The
    // centre may lie beside the actual field, so the editing state is asked for before anything is
    // typed.
    window->OnMouse(at.x, at.y, 4, true, 0);
    window->OnMouse(at.x, at.y, 5, false, 0);
    if (!window->OnDoubleClick(at.x, at.y, 0)) return;
    window->OnMouse(at.x, at.y, 5, false, 0);
    if (!TextTools().IsEditingText()) return;
    static const uint32_t kTools[] = {
        VQTextEditor::kBold,       VQTextEditor::kItalic,     VQTextEditor::kUnderline,
        VQTextEditor::kGrowFont,   VQTextEditor::kShrinkFont, VQTextEditor::kAlignCenter,
        VQTextEditor::kAlignRight, VQTextEditor::kBullets,    VQTextEditor::kIncreaseIndent};
    const int actions = 1 + Pick(4);
    for (int i = 0; i < actions; ++i) {
        // Half of the actions type one or two letters, 35 percent run a tool and 15 percent select
        // everything, so later letters and tools also meet a full selection.
        if (Chance(50)) Type(std::string(1, char('a' + Pick(26))) + (Chance(50) ? "x" : ""));
        else if (Chance(70)) TextTools().RunTextCommand(kTools[Pick(int(std::size(kTools)))]);
        else window->RunCommand(VQStageClipboardCommands::kSelectAll);
    }
    // One edit in four ends with Escape, one with Return followed by a click, and two with the
    // click alone.
    switch (Pick(4)) {
    case 0:
        window->OnKey(VQTextEditor::kVirtualKeyEscape, 0, true, 0);
        window->OnKey(VQTextEditor::kVirtualKeyEscape, 0, false, 0);
        break;
    case 1:
        window->OnKey(VQTextEditor::kVirtualKeyReturn, 0, true, 0);
        window->OnKey(VQTextEditor::kVirtualKeyReturn, 0, false, 0);
        [[fallthrough]];
    // Half the stage's left offset lies in the margin beside the stage, so the click hits no
    // actor: with the stage starting at 200 it goes to 100.
    default: Click(VQPoint(StageRect().left / 2, 350)); break;
    }
    // Whichever way was taken, the edit must be over here. One left open would reach into the next
    // operation, and its undo step would be counted there.
    if (TextTools().IsEditingText()) Click(VQPoint(StageRect().left / 2, 350));
}

void UndoChain::OpCreateAction() {
    if (Chance(60)) Click(SomeActorOrAnywhere());
    // The buttons of the selected actor's element, as its category shows them.
    std::vector<uint32_t> buttons;
    // Without a selected element the list stays empty and no command runs. The match goes by name,
    // so actions of equal names in different elements bring in each other's buttons.
    if (VQCAsset* element = Editor().GetSelectedDesignElement())
        for (VQCAsset* action : CustomActionsOf(element))
            for (const auto& [id, control] : paneHost.ribbon.controls)
                if (control.keys == action->GetName().ToUtf8()) buttons.push_back(id);
    if (!buttons.empty()) window->RunCommand(buttons[size_t(Pick(int(buttons.size())))]);
}

void UndoChain::OpClipboard() {
    // Paste stands here twice and so gets half of the draws. Early in a chain it can also meet an
    // empty clipboard.
    static const uint32_t kIds[] = {VQStageClipboardCommands::kCopy, VQStageClipboardCommands::kCut,
                                    VQStageClipboardCommands::kPaste, VQStageClipboardCommands::kPaste};
    if (Chance(50)) Click(SomeActorOrAnywhere());
    window->RunCommand(kIds[Pick(4)]);
}

void UndoChain::OpPresentationCommand() {
    switch (Pick(6)) {
    case 0: {
        static const uint32_t kColors[] = {0x000000, 0xFFFFFF, 0x3366CC, 0x00FF00};
        // The commands take the document directly and not through the window, which is why
        // FollowModel closes this function.
        Commands::SetBackgroundColor(*doc, kColors[Pick(4)]);
        break;
    }
    case 1: Commands::AddAct(*doc, &Editor()); break;
    case 2: {
        static const char16_t* kNames[] = {u"Intro", u"Middle", u"", u"The End"};
        Commands::SetSceneName(*doc, VQString(kNames[Pick(4)]));
        break;
    }
    case 3: {
        int32_t selected = -1;
        // An empty list is skipped, because Pick(0) would name a choice that is not there.
        const std::vector<std::string> choices = window->GetAspectChoices(selected);
        if (!choices.empty()) window->ChooseAspect(Pick(int(choices.size())));
        break;
    }
    case 4: {
        // The answer has to be in place before the command asks for it. Widths run from 400 to 800
        // by 100 and heights from 300 to 600 by 75.
        paneHost.aspect = ChainPaneHost::Aspect{Chance(50) ? "Wide" : "Tall", 400 + Pick(5) * 100, 300 + Pick(5) * 75};
        window->RunCommand(33388);
        break;
    }
    default:
        // Both options are among those SetAside masks out, so the toggle passes as an operation
        // without a step.
        Commands::ToggleOption(*doc, Chance(50) ? VQCPresentation::kOptionCloseActorsAtLayoutStart
                                                : VQCPresentation::kOptionClicksStopPlayback);
        break;
    }
    FollowModel();
}

void UndoChain::OpOperatingMode() {
    // The mode is switched once and not straight back, so the following operations run in the
    // other mode until something switches it again.
    window->SetOperatingMode(Presentation()->GetOperatingMode() == VQCPresentation::kModePresentation
                                 ? VQCPresentation::kModePublish
                                 : VQCPresentation::kModePresentation);
    FollowModel();
}

void UndoChain::OpPublishSetting() {
    using namespace VQPublishCommands;
    switch (Pick(6)) {
    // Unlike the toggles, the title, the colours and the sizes below, the two layouts are not set
    // aside. They stay in the compared form, so changing them has to make an undo step.
    case 0: Options::SelectPrintLayout(*doc, Pick(VQCPresentation::kPrintLayoutCount)); break;
    case 1: Options::SelectTakeAwayLayout(*doc, Pick(VQCPresentation::kTakeAwayLayoutCount)); break;
    case 2: {
        static const uint32_t kToggles[] = {kIncludeTitle,  kIncludePageNumbers, kIncludeLabels,        kTitleUnderline,
                                            kBodyUnderline, kPlaybackButtons,    kClicksAdvancePlayback};
        Options::Toggle(*doc, kToggles[Pick(int(std::size(kToggles)))]);
        break;
    }
    case 3: Options::SetPrintTitle(*doc, VQString(Chance(50) ? u"Handout" : u"Notes")); break;
    case 4:
        Options::SetTextColor(*doc, Chance(50) ? Options::PrintText::title : Options::PrintText::body,
                              Chance(50) ? 0x0000FF : 0x00FF00);
        break;
    default:
        Options::SetFontSizeText(*doc, Chance(50) ? Options::PrintText::title : Options::PrintText::body,
                                 VQString(Chance(50) ? u"14" : u"22"));
        break;
    }
    FollowModel();
}

void UndoChain::OpSceneStrip() {
    // Refreshed first so that the count belongs to the current act.
    sceneStrip->RefreshSection();
    const int32_t index = Pick(sceneStrip->GetSceneCount());
    switch (Pick(4)) {
    case 0: sceneStrip->SetTiming(index, static_cast<VQSceneStrip::Timing>(Pick(3))); break;
    case 1: {
        std::string message;
        // The entries mix plain numbers with zero, a word and a large value. The message for a
        // refused entry is not looked at; what counts is that a refusal changes nothing.
        static const char* kTexts[] = {"2.5", "1", "0", "abc", "86401"};
        sceneStrip->CommitPause(index, kTexts[Pick(5)], message);
        break;
    }
    default: sceneStrip->TogglePrint(index); break;
    }
    FollowModel();
}

void UndoChain::OpActList() {
    const std::vector<VQPresentationSection*> acts = actList->GetActs();
    if (acts.empty()) return;
    actList->Select(Pick(int(acts.size())));
    VQString message;
    // Seven in ten rename the selected act, once in a while with a blank name. A deletion is tried
    // only when the list allows it, and otherwise the operation does nothing.
    if (Chance(70)) {
        static const char16_t* kNames[] = {u"Opening", u"Act Two", u" ", u"Finale"};
        actList->Rename(VQString(kNames[Pick(4)]), message);
    } else if (actList->CanDelete()) {
        actList->Delete(message);
    }
    FollowModel();
}

void UndoChain::OpTimeline() {
    timeline->Refresh();
    const std::vector<VQTimeline::Row>& rows = timeline->Rows();
    if (rows.empty()) return;
    // A copy, not a reference: the mouse calls below may make the timeline build its rows again,
    // and row is still used after some of them.
    const VQTimeline::Row row = rows[size_t(Pick(int(rows.size())))];
    const VQRect r = timeline->RowInWindow(row);
    const int32_t y = (r.top + r.bottom) / 2;
    if (row.action) {
        if (Chance(20)) {
            // The menu call picks the action under the point, one unit inside the left end of its
            // bar, and the deletion then works on that pick.
            timeline->OnContextMenu(VQPoint(timeline->BarInWindow(row.action).left + 1, y));
            timeline->DeleteSequenceAction();
        } else {
            const VQRect bar = timeline->BarInWindow(row.action);
            // The pull starts just inside the left end of the bar and stays at the height of the
            // row, moving up to 150 either way with a stop halfway.
            const VQPoint from(bar.left + 1, y);
            const VQPoint to(from.x + Pick(301) - 150, y);
            timeline->OnMouseMove(from);
            timeline->OnButtonDown(from);
            timeline->OnMouseMove(VQPoint((from.x + to.x) / 2, y));
            timeline->OnMouseMove(to);
            timeline->OnButtonUp(to);
        }
    } else if (Chance(50)) {
        // Three places in the row, 20 apart, counted back from the splitter: with the splitter at
        // 200 they are 141, 161 and 181.
        const int32_t m = timeline->SplitterRect().left - 64;
        const VQPoint at(m + 20 * Pick(3) + 5, r.top + 2);
        timeline->OnButtonDown(at);
        timeline->OnButtonUp(at);
    } else {
        const VQTimeline::Row other = rows[size_t(Pick(int(rows.size())))];
        const VQRect o = timeline->RowInWindow(other);
        const VQPoint from(20, y), to(20, (o.top + o.bottom) / 2);
        timeline->OnMouseMove(from);
        timeline->OnButtonDown(from);
        // A first move of 12 towards the target comes before the jump to it, so the pull is under
        // way when the pointer reaches the other row. The other row may be the same one, and then
        // the row is let go where it was.
        timeline->OnMouseMove(VQPoint(20, y + (to.y > y ? 12 : -12)));
        timeline->OnMouseMove(to);
        timeline->OnButtonUp(to);
    }
    FollowModel();
}

void UndoChain::OpActMap() {
    // Arranged again first, so that the nodes match the present acts. The references taken from
    // the tree below are not used any more once an act has been inserted, removed or dropped.
    actMap->Recalc(1000, 700);
    const VQActMapTree& tree = actMap->Tree();
    if (tree.nodes.empty()) return;
    const VQPoint pan = actMap->GetPan();
    auto view = [&](const VQRect& r) {
        // The tree's rectangles do not include the scroll position, the mouse points do: a box
        // from 100 to 200 with a pan of 30 has its centre at 180.
        return VQPoint((r.left + r.right) / 2 + pan.x, (r.top + r.bottom) / 2 + pan.y);
    };
    const int node = Pick(int(tree.nodes.size()));
    const VQActMapNode& n = tree.nodes[size_t(node)];
    switch (Pick(5)) {
    case 0: {  // a new act after, before or below a scene
        const int zone = Pick(3);
        const VQPoint at = zone == 0   ? view(VQActMapGeometry::AfterZone(n.box))
                           : zone == 1 ? view(VQActMapGeometry::BeforeZone(n.box))
                                       : view(tree.SceneRect(node, Pick(int(n.scenes.size()))));
        // The hover comes first because the command is given no place of its own; it can only go
        // by where the pointer was last.
        actMap->OnMouseMove(at, false);
        actMap->Run(VQActMap::kInsertNewAct);
        break;
    }
    case 1: {  // the selected act removed (picked by the arrow into it)
        // A node without a parent has no arrow leading into it, so there is nothing to click.
        if (n.parent < 0) break;
        const VQPoint at = view(n.linkRect);
        actMap->OnMouseMove(at, false);
        actMap->OnButtonDown(at);
        actMap->OnButtonUp(at);
        actMap->Run(VQActMap::kRemoveSelectedAct);
        break;
    }
    case 2: {  // a scene chosen
        if (n.scenes.empty()) break;
        const VQPoint at = view(tree.SceneRect(node, Pick(int(n.scenes.size()))));
        actMap->OnMouseMove(at, false);
        actMap->OnButtonDown(at);
        actMap->OnButtonUp(at);
        break;
    }
    case 3: {  // an act of the act list dropped, cloned or copied
        const std::vector<VQPresentationSection*> acts = actList->GetActs();
        if (acts.empty()) break;
        VQActMap::Dragged dragged;
        dragged.act = acts[size_t(Pick(int(acts.size())))];
        actMap->OnDropEnter(dragged);
        const int target = Pick(int(tree.nodes.size()));
        const VQActMapNode& t = tree.nodes[size_t(target)];
        const VQPoint at =
            Chance(50) ? view(VQActMapGeometry::AfterZone(t.box)) : view(tree.SceneRect(target, SomeSceneOf(t)));
        const uint32_t keys = Chance(50) ? VQActMap::kKeyControl : 0;
        const uint32_t effect = actMap->OnDropOver(keys, at);
        // An effect of 0 means the place refuses the act. The drag is then ended with a leave, so
        // that no drop mark or dragged act stays behind in the map.
        if (effect) actMap->OnDropData(effect, at);
        else actMap->OnDropLeave();
        break;
    }
    default: {  // an act of the map moved, copied or cloned
        if (n.parent < 0) break;
        const VQPoint at = view(n.linkRect);
        actMap->OnMouseMove(at, false);
        actMap->OnButtonDown(at);
        // Ten units with the button held are meant to turn the press into a drag. If the map does
        // not report one, the button is released and the operation ends there.
        actMap->OnMouseMove(VQPoint(at.x + 10, at.y), true);
        if (!actMap->TakeDragStart()) {
            actMap->OnButtonUp(at);
            break;
        }
        payload = actMap->OfferDragPayload();
        const VQDragToken::Bytes bytes = payload->Bytes();
        actMap->OnDropEnter(VQDragPayloads::kLayoutFormat, bytes.data(), bytes.size());
        const int target = Pick(int(tree.nodes.size()));
        const VQActMapNode& t = tree.nodes[size_t(target)];
        const int zone = Pick(3);
        const VQPoint to = zone == 0   ? view(VQActMapGeometry::AfterZone(t.box))
                           : zone == 1 ? view(VQActMapGeometry::AboveZone(t.box))
                                       : view(tree.SceneRect(target, SomeSceneOf(t)));
        // Three in ten hold Control; of the rest three in ten hold Shift, which is 21 percent of
        // all, and 49 percent hold neither.
        const uint32_t keys = Chance(30) ? VQActMap::kKeyControl : Chance(30) ? VQActMap::kKeyShift : 0;
        const uint32_t effect = actMap->OnDropOver(keys, to);
        bool dropped = false;
        if (effect) dropped = actMap->OnDropData(effect, to);
        else actMap->OnDropLeave();
        // The map is source and target at once, so it has to hear as the source how the drop went:
        // the effect if it was carried out, none if it was refused or failed. The payload is
        // released after that.
        actMap->EndOwnDrag(dropped ? effect : VQActMap::kEffectNone);
        payload.reset();
        break;
    }
    }
    FollowModel();
}

// undoable and redoable mirror the document's two lists step by step, and current is the stored
// form last found right. Each turn either takes one undo or redo and compares, or runs an
// operation and checks that it made one step, or none and changed nothing.
std::string UndoChain::RunChain(uint32_t seed, int steps, bool sample) {
    random.seed(seed);
    OpenDocument(sample);
    // An ASSERT that fails in OpenDocument or AddTone ends only that function. The failure stays
    // on record for the whole test, so the chains after it stop here too.
    if (HasFatalFailure()) return "the document did not open";
    const std::vector<Op> ops = Operations();
    int total = 0;
    for (const Op& op : ops) total += op.weight;
    // With a total of 136 undo gets 45 and redo 22: a roll below 136 is an operation, 136 to 180
    // an undo and 181 to 202 a redo.
    const int undoWeight = total / 3, redoWeight = total / 6;
    std::vector<Step> undoable, redoable;
    Stored current = Store();
    std::vector<std::string> log;
    auto fault = [&](int i, const std::string& what, const Stored& expected, const Stored& now) {
        std::ostringstream out;
        out << "seed " << seed << ", step " << i << ": " << what << "; differs in" << now.DifferencesFrom(expected)
            << "\n  last operations:";
        // The last eight entries, or all when there are fewer; the test keeps the unsigned
        // subtraction from wrapping round.
        for (size_t k = log.size() > 8 ? log.size() - 8 : 0; k < log.size(); ++k) out << " [" << log[k] << "]";
        return out.str();
    };
    for (int i = 0; i < steps; ++i) {
        const int roll = Pick(total + undoWeight + redoWeight);
        if (roll >= total) {
            const bool undo = roll < total + undoWeight;
            // With nothing to undo or redo the turn is used up without effect, so a chain may do
            // fewer things than it has steps.
            if (undo ? !doc->CanUndo() : !doc->CanRedo()) continue;
            // Read before the call, because afterwards the front of the list is a different step.
            const VQString name = undo ? doc->GetUndoNames().front() : doc->GetRedoNames().front();
            if (undo) doc->OnUndo(-1);
            else doc->OnRedo(-1);
            FollowModel();
            const Stored now = Store();
            log.push_back(std::string(undo ? "undo " : "redo ") + name.ToUtf8());
            std::vector<Step>& from = undo ? undoable : redoable;
            std::vector<Step>& to = undo ? redoable : undoable;
            // The document had a step that the mirror lacks, so there is no form to compare with.
            if (from.empty()) return "seed " + std::to_string(seed) + ": a step the chain did not see";
            Step step = std::move(from.back());
            from.pop_back();
            // Refers into the local step, so it must not be used after the step is moved to the
            // other list below.
            const Stored& expected = undo ? step.before : step.after;
            if (!now.SameAs(expected))
                return fault(i, std::string(undo ? "undo of \"" : "redo of \"") + step.what + "\"", expected, now);
            current = now;
            to.push_back(std::move(step));
            continue;
        }
        // Takes the weights off the roll until it falls inside one: a roll of 25 passes click (15
        // left) and drag (5 left) and stops at handle drag, whose weight is 8. The roll is below
        // the total, so the walk ends within the table.
        int at = roll;
        size_t which = 0;
        while (at >= ops[which].weight) at -= ops[which++].weight;
        // A double click beside a text field brings the act map up in the stage: the
        // stage's operations run on the scene.
        if (Editor().IsActMapShown()) window->RunCommand(33390);
        // Counted after the act map was closed, so the comparison covers the operation alone.
        const size_t undoCount = doc->GetUndoNames().size();
        (this->*ops[which].run)();
        // Checked before the form is stored and the steps are counted: with a transaction still
        // open the step would not be finished, and later edits would fall into it.
        if (VQUndoManager::Get().GetNestingLevel() != 0)
            return "seed " + std::to_string(seed) + ", step " + std::to_string(i) + ": " + ops[which].name +
                   " left a transaction open";
        Stored now = Store();
        const size_t newCount = doc->GetUndoNames().size();
        if (newCount == undoCount) {
            if (!now.SameAs(current))
                return fault(i, std::string(ops[which].name) + " changed without a step", current, now);
            // The forms are equal, so current stays valid and the redoable steps are kept.
            continue;
        }
        const std::string name = doc->GetUndoNames().front().ToUtf8();
        log.push_back(std::string(ops[which].name) + ": " + name);
        // Fewer steps than before end up here as well. The signed difference then prints as a
        // negative number, and the bound by newCount keeps the loop within the list.
        if (newCount != undoCount + 1) {
            std::string names;
            for (size_t k = 0; k < newCount - undoCount && k < newCount; ++k)
                names += " \"" + doc->GetUndoNames()[k].ToUtf8() + "\"";
            return "seed " + std::to_string(seed) + ", step " + std::to_string(i) + ": " + ops[which].name + " made " +
                   std::to_string(int(newCount) - int(undoCount)) + " steps:" + names;
        }
        // A new edit makes the undone steps unreachable in the document, so the mirror drops them
        // too. If the document still offered one, the next redo would report a step the chain did
        // not see.
        redoable.clear();
        // Names are cut at the first colon so that steps of one kind count together; a name
        // without a colon is counted whole, and so is one with "Content" in it.
        ++stepsMade[name.find("Content") != std::string::npos ? name : name.substr(0, name.find(':'))];
        // The old form moves into the step and the new one is copied, so current is empty until
        // the next line fills it. The two lines belong together in this order.
        undoable.push_back(Step{std::move(current), now, name});
        current = std::move(now);
    }
    // Everything undone gives the first bytes back.
    while (doc->CanUndo()) {
        const VQString name = doc->GetUndoNames().front();
        doc->OnUndo(-1);
        FollowModel();
        const Stored now = Store();
        log.push_back("undo " + name.ToUtf8());
        if (undoable.empty()) return "seed " + std::to_string(seed) + ": a step the chain did not see";
        // Each undo is compared with the form before its own step, so a fault is reported at the
        // step that causes it and not just at the start of the chain.
        if (!now.SameAs(undoable.back().before))
            return fault(steps, "final undo of \"" + undoable.back().what + "\"", undoable.back().before, now);
        undoable.pop_back();
    }
    return {};
}

TEST_F(UndoChain, EveryUndoAndRedoGivesBackTheStoredPresentation) {
    int steps = 120;
    // A text that is no number reads as 0 and is raised to 1, so a chain makes at least one step.
    if (const char* env = std::getenv("UNDO_CHAIN_STEPS")) steps = std::max(1, std::atoi(env));
    std::vector<uint32_t> seeds = {20260101, 7, 31337};
    // Further seeds count up from 1000: a value of 3 adds 1000, 1001 and 1002, while 0 or a word
    // adds none.
    if (const char* env = std::getenv("UNDO_CHAIN_SEEDS"))
        for (int i = 0, n = std::atoi(env); i < n; ++i) seeds.push_back(uint32_t(1000 + i));
    for (size_t i = 0; i < seeds.size(); ++i) {
        // Every other chain edits the sample presentation.
        const std::string fault = RunChain(seeds[i], steps, i % 2 == 1);
        // An expectation and not an assertion, so a fault in one chain still lets the others run.
        EXPECT_EQ(fault, "") << (i % 2 == 1 ? "the sample presentation" : "a new presentation");
        CloseDocument();
    }
    // Being set is enough, whatever the value. The counts cover all the chains together, up to the
    // fault in those that failed.
    if (std::getenv("UNDO_CHAIN_STATS"))
        for (const auto& [name, count] : stepsMade) std::printf("%6d %s\n", count, name.c_str());
}

}  // namespace undo_chain
