/*
 * Carries out the ribbon's commands on a document's presentation and works out what the ribbon
 * shows for it. A changing command checks its preconditions, opens a VQUndoTransaction whose scope
 * gathers the model calls that follow into one undo step, and returns false if it stopped early.
 * Old names and sizes are read before the model changes, because step names and offsets depend on
 * them. The queries open no transaction and cope with a document that has no presentation or
 * theme.
 */
#include "studio/document/stage/VQPresentationCommands.h"

#include <algorithm>
#include <cmath>

#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQNamedUndoObjectList.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageStrings.h"

namespace VQPresentationCommands {

bool SetEditMode(VQAppThemeDoc& doc, int32_t mode, VQStageEditor* editor) {
    VQCPresentation* p = doc.GetPresentation();
    if (!p) return false;
    VQUndoTransaction step(VQStageString(VQStageText::kOperatingMode).c_str());
    if (mode == VQCPresentation::kModePublish && editor) {
        editor->SelectDisplayObject(nullptr, false, true, true);
        editor->LeaveActMap();
    }
    // Remembered before the switch, since changing the mode can change the current act. The stage
    // is refreshed only if the two pointers differ.
    VQPresentationLayout* act = p->GetCurrentLayout();
    if (!p->SetOperatingMode(mode)) return false;
    if (p->GetCurrentLayout() != act) p->RefreshStage(doc.GetRenderer(), true, false);
    return true;
}

bool IsStageEditingMode(const VQAppThemeDoc& doc) { return doc.IsStageEditing(); }

// A position of 10 sets 15; no upper limit is applied here.
void OnZoomSlider(VQStageEditor& editor, int32_t position) { editor.SetZoom(std::max(position, kMinimumZoom)); }

VQString ZoomPaneText(const VQAppThemeDoc& doc, const VQStageEditor& editor) {
    int percent = 0;
    if (IsStageEditingMode(doc)) {
        const VQCPresentation* p = doc.GetPresentation();
        // The act map shows its own scale (rounded as the slider stands: 0.29 is 29).
        percent = editor.IsActMapShown() && p ? int(std::lround(p->GetPreviewScale() * 100)) : int(editor.GetZoom());
    }
    return VQString::Formatted(u"%d%%", percent);
}

// From 640x480 to 800x600 gives 80 and 60; the way back gives -80 and -60. Division truncates
// toward zero, so an odd change of 5 gives 2 or -2 and the two directions cancel out.
void AspectOffsets(const VQPresentationAspect& from, const VQPresentationAspect& to, int32_t& dx, int32_t& dy) {
    int32_t fromWidth = 0, fromHeight = 0, toWidth = 0, toHeight = 0;
    from.GetSizeInPixels(fromWidth, fromHeight);
    to.GetSizeInPixels(toWidth, toHeight);
    dx = (toWidth - fromWidth) / 2;
    dy = (toHeight - fromHeight) / 2;
}

namespace {

// Names are not compared, so CustomizeAspect() has to check the name itself.
bool SameAspect(const VQPresentationAspect& a, const VQPresentationAspect& b) {
    return &a == &b || (a.GetUniqueID() == b.GetUniqueID() && a.GetWidth() == b.GetWidth() &&
                        a.GetHeight() == b.GetHeight());
}

}  // namespace

bool ChangeAspect(VQAppThemeDoc& doc, const VQPresentationAspect& chosen) {
    VQCPresentation* p = doc.GetPresentation();
    if (!p || !doc.GetTheme() || SameAspect(p->GetAspect(), chosen)) return false;
    int32_t dx = 0, dy = 0;
    // Must come before SetAspect(): afterwards both sizes would be the same and the offsets 0.
    AspectOffsets(p->GetAspect(), chosen, dx, dy);
    VQUndoTransaction step(
        VQStageStringWith(VQStageText::kChangeAspect, p->GetAspect().GetName(), chosen.GetName()).c_str(), &doc);
    p->SetAspect(chosen);
    p->OffsetAllActions(dx, dy);
    return true;
}

bool CustomizeAspect(VQAppThemeDoc& doc, const VQString& name, int32_t widthPixels, int32_t heightPixels) {
    VQCPresentation* p = doc.GetPresentation();
    if (!p || widthPixels <= 0 || heightPixels <= 0) return false;
    // A fresh aspect has no id: a customised one matches no aspect of the theme.
    VQPresentationAspect custom;
    custom.SetName(name.c_str());
    custom.SetSizePixels(widthPixels, heightPixels);
    // As the fresh aspect has no id, this matches only a presentation that is already customised.
    // Entering the name and size of a theme aspect in use still makes a custom one.
    if (custom.GetName() == p->GetAspect().GetName() && SameAspect(p->GetAspect(), custom)) return false;
    int32_t dx = 0, dy = 0;
    AspectOffsets(p->GetAspect(), custom, dx, dy);
    VQUndoTransaction step(VQStageStringWith(VQStageText::kCustomizeAspect, p->GetAspect().GetName()).c_str());
    p->SetAspect(custom);
    // The content stays centred whichever side changed.
    if (dx != 0 || dy != 0) p->OffsetAllActions(dx, dy);
    return true;
}

// Two are needed so that one remains after the deletion.
bool CanDeleteAspect(const VQAppThemeDoc& doc) {
    const VQCAssetTheme* theme = doc.GetTheme();
    return theme && theme->GetAspects() && theme->GetAspects()->GetCount() >= 2;
}

// The entries point at the aspects of the theme and the presentation and do not own them, so the
// list must not outlive either. Without a theme, its aspects or a presentation, the list is empty
// and selected is -1.
std::vector<AspectEntry> DisplayAspectEntries(const VQAppThemeDoc& doc, int& selected) {
    std::vector<AspectEntry> entries;
    selected = -1;
    const VQCAssetTheme* theme = doc.GetTheme();
    const VQCPresentation* p = doc.GetPresentation();
    if (!theme || !p || !theme->GetAspects()) return entries;
    for (VQUndoObject* element : *theme->GetAspects()) {
        const auto* aspect = static_cast<const VQPresentationAspect*>(element);
        // The size before the push is the index of this entry. The test for < 0 keeps the first
        // match if several aspects are the same.
        if (selected < 0 && SameAspect(*aspect, p->GetAspect())) selected = int(entries.size());
        entries.push_back({aspect->GetName(), aspect});
    }
    // With three theme aspects and no match, the custom entry becomes the fourth and selected is
    // 3.
    if (selected < 0) {
        selected = int(entries.size());
        entries.push_back({VQStageStringWith(VQStageText::kCustomAspectName, p->GetAspect().GetName()), &p->GetAspect()});
    }
    return entries;
}

// Turns 0x00BBGGRR into 0xRRGGBBAA with full alpha: 0x00332211 becomes 0x112233FF. The top byte of
// the input is ignored.
uint32_t PresentationColorOf(uint32_t colorRef) {
    const uint32_t red = colorRef & 0xFF, green = (colorRef >> 8) & 0xFF, blue = (colorRef >> 16) & 0xFF;
    return red << 24 | green << 16 | blue << 8 | 0xFF;
}

bool SetBackgroundColor(VQAppThemeDoc& doc, uint32_t colorRef) {
    VQCPresentation* p = doc.GetPresentation();
    const uint32_t color = PresentationColorOf(colorRef);
    // Compared after the conversion, so that both colours have the same byte order and alpha.
    if (!p || color == p->GetBackgroundColor()) return false;
    VQUndoTransaction step(VQStageString(VQStageText::kChangeBackground).c_str(), &doc);
    p->SetBackgroundColor(color);
    return true;
}

bool AddAct(VQAppThemeDoc& doc, VQStageEditor* editor) {
    VQCPresentation* p = doc.GetPresentation();
    if (!p) return false;
    {
        // The inner block ends the undo step before the stage is refreshed, so the redraw is not
        // part of it.
        VQUndoTransaction step(VQStageString(VQStageText::kAddAct).c_str());
        if (!p->AddNewSection()) return false;
    }
    if (editor) editor->RefreshStage(false);
    return true;
}

bool SetSceneName(VQAppThemeDoc& doc, const VQString& name) {
    VQCPresentation* p = doc.GetPresentation();
    VQPresentationPoint* scene = p ? p->GetCurrentPoint() : nullptr;
    if (!scene || scene->GetName() == name) return false;
    // The step's text takes the old name, so it is built before SetName() replaces it.
    VQUndoTransaction step(VQStageStringWith(VQStageText::kChangeSceneName, scene->GetName(), name).c_str());
    scene->SetName(name.c_str());
    return true;
}

bool ToggleOption(VQAppThemeDoc& doc, uint32_t bit) {
    VQCPresentation* p = doc.GetPresentation();
    // Only these two bits pass; OptionName() relies on that, as it gives the second name for any
    // bit but the first.
    if (!p || (bit != VQCPresentation::kOptionCloseActorsAtLayoutStart && bit != VQCPresentation::kOptionClicksStopPlayback))
        return false;
    // One undo step named as the check box, so that undoing back to the saved state
    // leaves the document as saved.
    VQUndoTransaction step(OptionName(bit));
    // Passes the opposite of the bit's present state: a clear bit is set, a set one cleared.
    return p->SetStudioOption(bit, (p->GetOptions() & bit) == 0);
}

const char16_t* OptionName(uint32_t bit) {
    return bit == VQCPresentation::kOptionCloseActorsAtLayoutStart ? u"Remove Actors When Adding Acts"
                                                                   : u"Mouse Clicks Stop Playback";
}

bool IsOptionSet(const VQAppThemeDoc& doc, uint32_t bit) {
    const VQCPresentation* p = doc.GetPresentation();
    return p && (p->GetOptions() & bit) != 0;
}

}  // namespace VQPresentationCommands
