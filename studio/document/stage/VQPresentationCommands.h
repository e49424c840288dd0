#pragma once
// The document's commands that change the presentation as a whole or the way the stage
// shows it: the operating mode, aspects, the background colour, acts, the current
// scene's name and two presentation options, with their command states. Each model
// change is one undo step. The ribbon's controls are read by the shell and passed in as values.

#include <cstdint>
#include <vector>

#include "foundation/text/VQString.h"

class VQAppThemeDoc;
class VQPresentationAspect;
class VQStageEditor;

namespace VQPresentationCommands {

// The lowest stage zoom the zoom slider sets.
constexpr int32_t kMinimumZoom = 15;

// Operating mode (12005 "Operating Mode"): leaving for publishing drops the stage
// selection and the act map; the stage is refreshed when the current act changed.
bool SetEditMode(VQAppThemeDoc& doc, int32_t mode, VQStageEditor* editor);

// The zoom slider (32848): its position, never below kMinimumZoom. The zoom pane's text
// (32849): "%d%%" of the stage zoom, or of the act map's scale while the map shows; 0
// outside the stage-editing modes.
void OnZoomSlider(VQStageEditor& editor, int32_t position);
VQString ZoomPaneText(const VQAppThemeDoc& doc, const VQStageEditor& editor);
bool IsStageEditingMode(const VQAppThemeDoc& doc);

// The pixel offsets that keep the stage's content centred when the aspect changes from
// one size to another: half of each pixel size's change (integer division).
void AspectOffsets(const VQPresentationAspect& from, const VQPresentationAspect& to, int32_t& dx, int32_t& dy);

// Display aspect (33386): the presentation takes one of the theme's aspects; the scenes'
// actions move by the offsets. False when nothing changes.
bool ChangeAspect(VQAppThemeDoc& doc, const VQPresentationAspect& chosen);
// Customize aspect (33388): the presentation takes an aspect of its own (matching no
// theme aspect) of the given name and pixel size; the actions move by the offsets when
// the width or the height changed. False when nothing changes.
bool CustomizeAspect(VQAppThemeDoc& doc, const VQString& name, int32_t widthPixels, int32_t heightPixels);
// Delete aspect (33380) is enabled when the theme has at least two.
bool CanDeleteAspect(const VQAppThemeDoc& doc);

// The display-aspect combo: every theme aspect by name, and "%s (Custom)" for a
// presentation aspect that matches none; selected is the index of the match.
struct AspectEntry {
    VQString name;
    const VQPresentationAspect* aspect;
};
std::vector<AspectEntry> DisplayAspectEntries(const VQAppThemeDoc& doc, int& selected);

// Presentation background (33389): a colour button's COLORREF (red in the low byte).
// False (the caller beeps) when it is the current colour.
bool SetBackgroundColor(VQAppThemeDoc& doc, uint32_t colorRef);
uint32_t PresentationColorOf(uint32_t colorRef);

// Add New Act (33369).
bool AddAct(VQAppThemeDoc& doc, VQStageEditor* editor);

// Scene name (33372): the current scene takes the text typed; false when it is the
// same (compared case-sensitively) or there is no scene.
bool SetSceneName(VQAppThemeDoc& doc, const VQString& name);

// "Remove Actors When Adding Acts" (33670, bit 0x80) and "Mouse Clicks Stop Playback"
// (33672, bit 0x100): each toggle is one undo step named as its check box.
bool ToggleOption(VQAppThemeDoc& doc, uint32_t bit);
const char16_t* OptionName(uint32_t bit);
bool IsOptionSet(const VQAppThemeDoc& doc, uint32_t bit);

}  // namespace VQPresentationCommands
