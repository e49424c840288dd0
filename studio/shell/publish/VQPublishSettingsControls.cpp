/*
 * Carries publish settings both ways between the ribbon and the document, and swaps the ribbon
 * between its Publish category and a context's categories. Entering print options or the take-away
 * layout shows the context first, then fills its elements from the document. In the other
 * direction, Apply reads one element and hands its value to the document. The ribbon model is the
 * only state between the two, so Fill and ReadValue must use the same element fields.
 */
#include "studio/shell/publish/VQPublishSettingsControls.h"

#include <algorithm>
#include <vector>

#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace {

using namespace VQPublishCommands;

// ReadValue refuses a command that is not in this list, so a new setting needs an entry here as
// well as a line in Fill.
constexpr uint32_t kValueCommands[] = {kTitleText,  kTitleFont, kTitleSize,   kBodyFont,     kBodySize,
                                       kTitleColor, kBodyColor, kPrintLayout, kWayfoldLayout};

// A box's text, with its item selected when it has one of that text.
void FillBox(VQRibbonModel& model, uint32_t command, const std::string& text) {
    VQRibbonElement* box = model.FindElement(int32_t(command));
    if (!box) return;
    box->text = text;
    const auto item = std::find(box->items.begin(), box->items.end(), text);
    // The match is on exact text: with items "12" and "18", the text "18" selects 1, while "14"
    // selects -1 and still shows in the box.
    box->selectedItem = item == box->items.end() ? -1 : int32_t(item - box->items.begin());
}

void FillColor(VQRibbonModel& model, uint32_t command, uint32_t color) {
    VQRibbonElement* button = model.FindElement(int32_t(command));
    // Keeps the low 24 bits, so 0xFF102030 is stored as 0x102030. ReadValue takes the colour from
    // this same field.
    if (button && button->colorPicker) button->colorPicker->initialColor = color & 0xFFFFFF;
}

void FillGallery(VQRibbonModel& model, uint32_t command, int32_t index) {
    if (VQRibbonElement* gallery = model.FindElement(int32_t(command))) gallery->selectedItem = index;
}

// Shows the context's categories in place of the Publish ones, the first one active.
void EnterContext(VQStudioRibbon& ribbon, int32_t contextId) {
    ribbon.SelectMainCategory(-1);
    ribbon.ShowContextCategory(contextId);
    const std::vector<VQRibbonCategory*> categories = ribbon.GetModel().FindContextCategories(contextId);
    // A context without categories is still shown, but nothing is activated.
    if (!categories.empty()) ribbon.GetModel().Activate(categories.front());
}

void LeaveContext(VQStudioRibbon& ribbon, int32_t contextId) {
    ribbon.HideContextCategory(contextId);
    ribbon.SelectMainCategory(VQPublishSettingsControls::kPublishCategory);
}

}  // namespace

namespace VQPublishSettingsControls {

bool IsValueCommand(uint32_t command) {
    return std::find(std::begin(kValueCommands), std::end(kValueCommands), command) != std::end(kValueCommands);
}

// False means there is no value to use. For a gallery with nothing selected, value has already
// been reset and holds the negative index; for an unlisted command or absent element it is
// untouched.
bool ReadValue(VQRibbonModel& model, uint32_t command, VQPublishSettingValue& value) {
    const VQRibbonElement* element = IsValueCommand(command) ? model.FindElement(int32_t(command)) : nullptr;
    if (!element) return false;
    value = VQPublishSettingValue();
    // The picker is tested before the kind, so an element that has one yields a colour whatever
    // its kind.
    if (element->colorPicker) {
        value.color = element->colorPicker->initialColor;
        return true;
    }
    if (element->kind == VQRibbonElementKind::Gallery) {
        value.index = element->selectedItem;
        return value.index >= 0;
    }
    value.text = element->text;
    return true;
}

bool Apply(VQRibbonModel& model, VQStudioDocumentSlot& document, uint32_t command) {
    VQPublishSettingValue value;
    // The document is asked only after a successful read, so false can mean either an unreadable
    // element or a refusal by SetPublishSetting.
    return ReadValue(model, command, value) && document.SetPublishSetting(command, value);
}

void Fill(VQRibbonModel& model, const VQPublishSettingsValues& settings) {
    if (VQRibbonElement* title = model.FindElement(int32_t(kTitleText))) title->text = settings.printTitle;
    FillBox(model, kTitleFont, settings.titleFont);
    FillBox(model, kTitleSize, std::to_string(settings.titleSize));
    FillBox(model, kBodyFont, settings.bodyFont);
    FillBox(model, kBodySize, std::to_string(settings.bodySize));
    FillColor(model, kTitleColor, settings.titleColor);
    FillColor(model, kBodyColor, settings.bodyColor);
    FillGallery(model, kPrintLayout, settings.printLayout);
    FillGallery(model, kWayfoldLayout, settings.takeAwayLayout);
}

void ShowStep(VQStudioRibbon& ribbon, int32_t contextId, bool show) {
    if (show) EnterContext(ribbon, contextId);
    else LeaveContext(ribbon, contextId);
}

void EnterPrintOptions(VQStudioRibbon& ribbon, const VQStudioDocumentSlot& document) {
    EnterContext(ribbon, VQStudioRibbon::kPrintOptionsContext);
    // Without settings the context stays shown and its elements keep their earlier contents.
    if (const std::optional<VQPublishSettingsValues> settings = document.GetPublishSettings())
        Fill(ribbon.GetModel(), *settings);
}

void LeavePrintOptions(VQStudioRibbon& ribbon) { LeaveContext(ribbon, VQStudioRibbon::kPrintOptionsContext); }

void EnterTakeAwayLayout(VQStudioRibbon& ribbon, const VQStudioDocumentSlot& document) {
    EnterContext(ribbon, kTakeAwayLayoutContext);
    if (const std::optional<VQPublishSettingsValues> settings = document.GetPublishSettings())
        Fill(ribbon.GetModel(), *settings);
}

void LeaveTakeAwayLayout(VQStudioRibbon& ribbon) { LeaveContext(ribbon, kTakeAwayLayoutContext); }

}  // namespace VQPublishSettingsControls
