#pragma once
// The ribbon's value controls of the publish settings (the print options' title edit,
// font and size boxes and colour buttons, the print and take-away layout galleries) and
// the two publishing steps that show them: "Print Options" (context 197) and the
// take-away's "Layout" (context 198). A control's value goes from its ribbon element to
// the document; the document's settings fill the controls when a step begins. No toolkit.

#include <cstdint>
#include <string>

class VQRibbonModel;
class VQStudioRibbon;
class VQStudioDocumentSlot;

// The settings as the controls show them.
struct VQPublishSettingsValues {
    std::string printTitle;
    std::string titleFont, bodyFont;
    int32_t titleSize = 0, bodySize = 0;
    uint32_t titleColor = 0, bodyColor = 0;  // 0xRRGGBB
    int32_t printLayout = 0, takeAwayLayout = 0;
};

// A control's new value: the text of an edit or box, the colour of a colour button
// (0xRRGGBB), the index of a gallery's item.
struct VQPublishSettingValue {
    std::string text;
    uint32_t color = 0;
    int32_t index = -1;
};

namespace VQPublishSettingsControls {

inline constexpr int32_t kTakeAwayLayoutContext = 198;
inline constexpr int32_t kSharingContext = 201;
// The Publish main category and its Settings beside it.
inline constexpr int kPublishCategory = 3;

// Whether the command is one of the value controls.
bool IsValueCommand(uint32_t command);
// The control's value as its ribbon element holds it; false when the ribbon has none.
bool ReadValue(VQRibbonModel& model, uint32_t command, VQPublishSettingValue& value);
// Passes the control's value to the document; false when nothing changed.
bool Apply(VQRibbonModel& model, VQStudioDocumentSlot& document, uint32_t command);
// Puts the settings into the controls (a size or font not in its box goes into the box's
// edit field).
void Fill(VQRibbonModel& model, const VQPublishSettingsValues& settings);

// A publishing step's context category in place of the Publish ones (active), or hidden
// again with Publish back.
void ShowStep(VQStudioRibbon& ribbon, int32_t contextId, bool show);
// Print Options (33647): the Publish categories give way to the print options, active and
// filled from the document. Done (33651) goes back to Publish.
void EnterPrintOptions(VQStudioRibbon& ribbon, const VQStudioDocumentSlot& document);
void LeavePrintOptions(VQStudioRibbon& ribbon);
// The take-away's layout (33660) and its Done (33663), the same way.
void EnterTakeAwayLayout(VQStudioRibbon& ribbon, const VQStudioDocumentSlot& document);
void LeaveTakeAwayLayout(VQStudioRibbon& ribbon);

}  // namespace VQPublishSettingsControls
