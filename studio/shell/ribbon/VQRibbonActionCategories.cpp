/*
 * Builds ribbon context categories from what a presentation describes: one "Actions" category for
 * a design element, and one category of custom controls for an asset. Two maps, keyed by the
 * asset's address, remember the category each asset has, so that a rebuild or a Forget call can
 * take the old one out of the model. Control and command ids come from shared pools and are
 * written back into the asset or its script values, which ties a later command to what it belongs
 * to. Text, widths and counts taken from the description are bounded before they reach the ribbon.
 */
#include "studio/shell/ribbon/VQRibbonActionCategories.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/fonts/VQFontListThread.h"
#include "studio/shell/ribbon/VQRibbonElements.h"

namespace {

constexpr VQRibbonImageStrips kActionStrips{516, 517, 16, 32};
constexpr int32_t kActionsCaptionColor = 7;  // violet
constexpr int32_t kActionImage = 35;

// Cuts by bytes, not characters. A cut text that ends in a multi-byte character loses that whole
// character, even if the cut fell just behind it: with the limit after the second byte of a
// two-byte letter, both bytes go. ASCII at the end stays.
std::string Bounded(std::string text) {
    if (text.size() > VQRibbonActionCategories::kMaxTextLength) {
        text.resize(VQRibbonActionCategories::kMaxTextLength);
        // Never leave half a UTF-8 sequence at the end.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80) != 0) text.pop_back();
    }
    return text;
}

// Accepts 2.0 and refuses 2.5, infinities and NaN.
bool IsIntegral(double value) { return std::isfinite(value) && value == std::trunc(value); }

// A finite number as a 32-bit integer, saturated at the ends of the range.
int32_t ToInt32(double value) {
    // The range is checked before the cast because converting an out-of-range double is undefined.
    // So 3e9 gives 2147483647, -1.9 gives -1 and NaN gives 0.
    if (!std::isfinite(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// Takes 64 bits so that a text length times a character width can't overflow before it is clamped.
int32_t BoundedWidth(int64_t width) {
    return static_cast<int32_t>(std::clamp<int64_t>(width, VQRibbonActionCategories::kMinWidth,
                                                    VQRibbonActionCategories::kMaxWidth));
}

// A missing member reads as an empty text, so callers can't tell it from an empty one.
std::string TextMember(VQRibbonScriptValue& object, const char* name) {
    VQRibbonScriptValue* member = object.GetMember(name);
    return member ? Bounded(member->GetText()) : std::string();
}

// The number of a member when it is a finite number.
bool NumberMember(VQRibbonScriptValue& object, const char* name, double& out) {
    VQRibbonScriptValue* member = object.GetMember(name);
    if (!member) return false;
    const double value = member->GetNumber();
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

// Writes a control's id into a TextFormat's property object, when it has one.
void WriteCommandId(VQRibbonScriptValue& format, const char* property, int32_t id) {
    // The id goes on the object held in the property, not on the format itself. A format without
    // that property is left unchanged.
    if (VQRibbonScriptValue* value = format.GetMember(property)) value->SetNumberMember("VQCommandID", id);
}

}  // namespace

VQRibbonActionCategories::VQRibbonActionCategories(VQRibbonModel& model, VQRibbonIdPools& pools,
                                                   VQFontListThread* fonts)
    : m_model(model), m_pools(pools), m_fonts(fonts) {}

// Takes a category out of the model and gives its ids back. The map entry is left to the caller,
// which must erase it, as the pointer in it is no longer to be used. The ids are collected first,
// while the category is still in the model.
void VQRibbonActionCategories::Discard(VQRibbonCategory* category) {
    if (!category) return;
    const std::vector<int32_t> ids = category->CollectIds();
    m_model.RemoveCategory(category);
    // Fixed ids (the font tools' grow and shrink) are outside both ranges and ignored.
    m_pools.controls.Release(ids);
    m_pools.customActions.Release(ids);
}

VQRibbonCategory* VQRibbonActionCategories::GetActionsCategory(const VQRibbonAsset& designElement) const {
    // The key is the asset's address, so an asset must be forgotten before it is destroyed;
    // another one created at the same address would otherwise find this category.
    auto kept = m_actionCategories.find(&designElement);
    return kept == m_actionCategories.end() ? nullptr : kept->second;
}

VQRibbonCategory* VQRibbonActionCategories::GetCustomCategory(const VQRibbonAsset& asset) const {
    auto kept = m_customCategories.find(&asset);
    return kept == m_customCategories.end() ? nullptr : kept->second;
}

void VQRibbonActionCategories::ForgetActionsCategory(const VQRibbonAsset& designElement) {
    auto kept = m_actionCategories.find(&designElement);
    if (kept == m_actionCategories.end()) return;
    Discard(kept->second);
    m_actionCategories.erase(kept);
}

void VQRibbonActionCategories::ForgetCustomCategory(const VQRibbonAsset& asset) {
    auto kept = m_customCategories.find(&asset);
    if (kept == m_customCategories.end()) return;
    Discard(kept->second);
    m_customCategories.erase(kept);
}

void VQRibbonActionCategories::ForgetAll() {
    // Discard doesn't touch the maps, so they can be walked here and cleared afterwards.
    for (auto& [asset, category] : m_actionCategories) Discard(category);
    for (auto& [asset, category] : m_customCategories) Discard(category);
    m_actionCategories.clear();
    m_customCategories.clear();
}

// Builds the design element's "Actions" category anew, with standard actions first and custom ones
// after them in the same panel. Standard actions use fixed stage commands, custom ones an id from
// the pool. Returns null when the model adds no category; the element then has none, as the old
// one is already gone.
VQRibbonCategory* VQRibbonActionCategories::RebuildActionsCategory(VQRibbonAsset& designElement) {
    // The old category's ids go back only after the new one took its own, so a command
    // still on its way from an old control never reaches a new one.
    VQRibbonCategory* old = GetActionsCategory(designElement);
    std::vector<int32_t> oldIds;
    if (old) {
        oldIds = old->CollectIds();
        m_model.RemoveCategory(old);
        m_actionCategories.erase(&designElement);
    }
    // The context id is taken from the pool only once and then stays with the design element, so a
    // rebuilt category appears under the same context.
    int32_t contextId = designElement.GetContextId();
    if (contextId < 0) {
        contextId = m_pools.contexts.Take();
        designElement.SetContextId(contextId);
    }
    VQRibbonCategory* category =
        m_model.AddContextCategory("Actions", "Actions", contextId, kActionsCaptionColor, kActionStrips);
    if (category) {
        m_actionCategories[&designElement] = category;
        VQRibbonPanel* panel = nullptr;
        // Counts the action buttons of both lists together against kMaxActions. The delete button
        // and the separator are not counted.
        size_t buttons = 0;
        const std::vector<VQRibbonAsset*> standard = designElement.GetStandardActions();
        if (!standard.empty()) {
            panel = &category->AddPanel("Standard Actions", 0);
            for (VQRibbonAsset* action : standard) {
                if (!action || !action->IsSequenceAction() || buttons >= kMaxActions) continue;
                const std::string name = action->GetName();
                // Adding an actor gets no button here; BuildCustomActionCategory gives that action
                // a category of its own.
                if (name == "VQAddActor") continue;
                // An action of another name keeps -1 as its command and appears only if it has a
                // title.
                int32_t command = -1;
                std::string label;
                if (name == "VQRemoveActor") {
                    command = VQStageCommands::kRemoveSelection;
                    label = "Apply Remove Actor Action";
                } else if (name == "VQAddContent") {
                    command = VQStageCommands::kAddContent;
                    label = "Apply Add Content Action";
                } else if (name == "VQTransformActor") {
                    command = VQStageCommands::kTransformActor;
                    label = "Apply Transform Actor Action";
                }
                const std::string title = Bounded(action->GetTitle());
                // The action's own title wins over the built-in label. Without either, the action
                // is left out and its command id stays unchanged.
                if (!title.empty()) label = title;
                if (label.empty()) continue;
                panel->Add(VQRibbonButton(command, kActionImage, -1, label));
                action->SetCommandId(command);
                ++buttons;
            }
            panel->Add(VQRibbonButton(VQStageCommands::kDeleteActor, 27, -1));
        }
        const std::vector<VQRibbonAsset*> custom = designElement.GetCustomActions();
        if (!custom.empty()) {
            // With standard actions present the custom ones follow a separator in their panel;
            // otherwise they get a panel of their own.
            if (panel) {
                panel->AddSeparator();
            } else {
                panel = &category->AddPanel("Custom Actions", 0);
            }
            for (VQRibbonAsset* action : custom) {
                if (!action || !action->IsSequenceAction() || buttons >= kMaxActions) continue;
                const int32_t command = m_pools.customActions.Take();
                VQRibbonElement button = VQRibbonButton(command, kActionImage, -1, Bounded(action->GetTitle()));
                // Carries the action's name with the button, beside the title shown as its label.
                button.keyText = Bounded(action->GetName());
                panel->Add(std::move(button));
                // Stored on the action so that the command can be traced back to it. Each rebuild
                // takes a new id and overwrites the former one.
                action->SetCommandId(command);
                ++buttons;
            }
        }
    }
    // Runs even when no category was added, so the old ids go back in that case too.
    m_pools.customActions.Release(oldIds);
    return category;
}

// Builds the category an asset describes in its "VQCategoryName" and "VQPanels" properties, or the
// one for adding an actor, which needs no description. The old category is removed before the
// description is checked, so each null return after that leaves the asset without a category. A
// missing theme dictionary is the exception: it returns before anything is changed.
VQRibbonCategory* VQRibbonActionCategories::BuildCustomActionCategory(VQRibbonAsset& asset) {
    VQRibbonThemeDictionary* dictionary = asset.GetThemeDictionary();
    if (!dictionary) return nullptr;

    int32_t notedContextId = -1;
    std::vector<int32_t> oldIds;
    if (VQRibbonCategory* old = GetCustomCategory(asset)) {
        notedContextId = asset.GetContextId();
        oldIds = old->CollectIds();
        m_model.RemoveCategory(old);
        m_customCategories.erase(&asset);
    }
    // The old category's ids are given back once the new one has its own (see above).
    struct ReleaseLater {
        VQRibbonIdPools& pools;
        const std::vector<int32_t>& ids;
        ~ReleaseLater() {
            pools.controls.Release(ids);
            pools.customActions.Release(ids);
        }
    } releaseLater{m_pools, oldIds};

    VQRibbonAsset* designElement = nullptr;
    bool addsActor = false;
    if (asset.IsSequenceAction()) {
        designElement = asset.GetDesignElement();
        // Only a sequence action that has a design element can add an actor, so the element's name
        // can be read below without a check.
        addsActor = asset.GetName() == "VQAddActor" && designElement;
    }
    std::string categoryName;
    VQRibbonScriptValue* panels = nullptr;
    if (VQRibbonScriptValue* properties = asset.GetProperties()) {
        VQRibbonScriptValue* name = properties->GetMember("VQCategoryName");
        panels = properties->GetMember("VQPanels");
        if (name && panels) {
            // Panels of a wrong type end the build even for an action that adds an actor.
            if (panels->GetType() != VQRibbonScriptType::Array) return nullptr;
            categoryName = Bounded(name->GetText());
        } else {
            // A description with only one of the two is one with neither.
            panels = nullptr;
        }
    }
    if (!panels && !addsActor) return nullptr;
    // Replaces a described category name by the design element's, while described panels are still
    // built.
    if (addsActor) categoryName = Bounded(designElement->GetName());

    int32_t contextId = notedContextId >= 0 ? notedContextId : asset.GetContextId();
    if (contextId < 0) {
        contextId = m_pools.contexts.Take();
        asset.SetContextId(contextId);
    }
    VQRibbonCategory* category =
        m_model.AddContextCategory(categoryName, categoryName, contextId, kActionsCaptionColor, kActionStrips);
    if (!category) return nullptr;
    // Entered before the controls are built, so that ForgetCustomCategory can find and remove the
    // half-built category when one of them fails.
    m_customCategories[&asset] = category;

    if (panels) {
        // Both counters run over the whole category: kMaxControls limits all panels together, not
        // each one. Once it is reached, further panels are still added but stay empty.
        size_t controls = 0, panelCount = 0;
        const size_t panelDescriptions = panels->GetLength();
        for (size_t p = 0; p < panelDescriptions && panelCount < kMaxPanels; ++p) {
            VQRibbonScriptValue* description = panels->GetElement(p);
            // An entry that is no array is skipped, whereas an array without a panel name below
            // drops the whole category.
            if (!description || description->GetType() != VQRibbonScriptType::Array) continue;
            VQRibbonScriptValue* panelName = description->GetMember("VQPanelName");
            if (!panelName) {
                ForgetCustomCategory(asset);
                return nullptr;
            }
            VQRibbonPanel* panel = &category->AddPanel(Bounded(panelName->GetText()), 0);
            ++panelCount;
            const size_t elements = description->GetLength();
            // The panel pointer is passed by reference because a text format may open a second
            // panel; controls described after it then go there.
            for (size_t e = 0; e < elements && controls < kMaxControls; ++e) {
                VQRibbonScriptValue* control = description->GetElement(e);
                if (!control) continue;
                if (!AddControl(*category, panel, *control, *dictionary, controls)) {
                    ForgetCustomCategory(asset);
                    return nullptr;
                }
            }
        }
    }
    // Comes last, after the described panels, or stands alone when there are none.
    if (addsActor) VQRibbonAddInitialTransformPanel(*category);
    return category;
}

// Turns one description into ribbon elements. A title alone makes a label and a null value a
// separator; a control needs value, title and variable name, and anything else is passed over.
// False means the whole category must be dropped, which happens when a gallery lacks a picture; a
// skipped description returns true.
bool VQRibbonActionCategories::AddControl(VQRibbonCategory& category, VQRibbonPanel*& panel,
                                          VQRibbonScriptValue& description, VQRibbonThemeDictionary& dictionary,
                                          size_t& controls) {
    VQRibbonScriptValue* value = description.GetMember("VQValue");
    VQRibbonScriptValue* titleValue = description.GetMember("VQTitle");
    VQRibbonScriptValue* variableValue = description.GetMember("VQVariableName");
    const std::string title = titleValue ? Bounded(titleValue->GetText()) : std::string();
    if (titleValue && !value && !variableValue) {
        panel->Add(VQRibbonLabel(title));
        ++controls;
        return true;
    }
    if (value && value->GetType() == VQRibbonScriptType::Null) {
        panel->AddSeparator();
        ++controls;
        return true;
    }
    if (!value || !titleValue || !variableValue) return true;
    const std::string variable = Bounded(variableValue->GetText());

    const int32_t id = m_pools.controls.Take();
    // Written into the description itself, so that the script side can tell which control stands
    // for it.
    description.SetNumberMember("VQCommandID", id);
    VQRibbonElement control;
    control.id = id;
    control.label = title;
    control.keyText = variable;
    control.tooltip = TextMember(description, "VQDescriptionTitle");
    control.description = TextMember(description, "VQDescription");
    const std::string valueText = Bounded(value->GetText());
    double explicitWidth = 0;
    // A width given in the description counts first, within the limits. Otherwise the text decides
    // at 7 pixels a byte but never below 32: three bytes would give 21 and so become at least 32,
    // ten give 70 if the limits allow it.
    const int32_t editWidth =
        NumberMember(description, "VQEditWidth", explicitWidth)
            ? BoundedWidth(ToInt32(explicitWidth))
            : std::max<int32_t>(32, BoundedWidth(7 * static_cast<int64_t>(valueText.size())));
    // Moves the control away, so it is called last in its branches.
    auto addEdit = [&] {
        control.kind = VQRibbonElementKind::Edit;
        control.width = editWidth;
        control.text = valueText;
        panel->Add(std::move(control));
    };
    ++controls;

    switch (value->GetType()) {
    case VQRibbonScriptType::Boolean:
        control.kind = VQRibbonElementKind::CheckBox;
        panel->Add(std::move(control));
        return true;
    case VQRibbonScriptType::Date: {
        control.kind = VQRibbonElementKind::DateTime;
        const std::string mode = TextMember(description, "VQDateTimeMode");
        // A missing or unknown mode means date and time together.
        control.dateTimeMode = mode == "VQDTMTimeOnly" ? 1 : mode == "VQDTMDateOnly" ? 0 : 2;
        // The time picker of a date-and-time element has an id of its own, never the
        // id the pool gives the next control.
        if (control.dateTimeMode == 2) control.timePickerId = m_pools.controls.Take();
        const double time = value->GetDateMilliseconds();
        // A time that is not finite or too large becomes 0, which also keeps the cast within 64
        // bits.
        control.dateTimeValue = std::isfinite(time) && std::fabs(time) < 8.64e15 ? static_cast<int64_t>(time) : 0;
        panel->Add(std::move(control));
        return true;
    }
    case VQRibbonScriptType::Color: {
        // Written as the theme and the point action's variables keep it: the colour
        // shifted left by 8 bits, with an opaque low byte.
        const uint32_t color = value->GetColorValue() & 0xFFFFFFu;
        // For example 0xFF0000 becomes 0xFF0000FF, which is 4278190335. That is more than a signed
        // 32-bit integer holds, so it is computed as a double.
        value->SetNumberMember("VQInitialColor", double(color) * 256.0 + 255.0);
        VQRibbonElement picker = VQRibbonColorPickerElement(VQRibbonColorPickerKind::Generated, id, title);
        picker.keyText = control.keyText;
        picker.tooltip = control.tooltip;
        picker.description = control.description;
        panel->Add(std::move(picker));
        return true;
    }
    case VQRibbonScriptType::TextFormat: {
        // The tools take ids of their own; the description's id stays taken as long as
        // the category lives, and goes back with it.
        category.descriptionIds.push_back(id);
        // Three cases: text block only, font only (also when no mode is given), and for any other
        // mode the font tools followed by a text block panel.
        const std::string mode = TextMember(description, "VQTextFormatMode");
        if (mode == "VQFTMTextBlockOnly") {
            VQRibbonAddTextBlockControls(*panel, false);
            BindTextBlockControls(*panel, variable, *value);
            return true;
        }
        panel->Add(FontGroupCopy());
        panel->Add(VQRibbonFontToolbar());
        // Must follow the two additions above, since it searches the panel for the tools just
        // added.
        BindFontControls(*panel, variable, *value);
        if (!mode.empty() && mode != "VQFTMFontOnly") {
            std::string blockName = TextMember(description, "VQTextBlockPanelName");
            if (blockName.empty()) blockName = "Text Block";
            // Redirects the caller's panel as well, so the next described controls join the text
            // block tools.
            panel = &category.AddPanel(blockName, 0);
            VQRibbonAddTextBlockControls(*panel, false);
            BindTextBlockControls(*panel, variable, *value);
        }
        return true;
    }
    case VQRibbonScriptType::String:
        addEdit();
        return true;
    case VQRibbonScriptType::Integer:
    case VQRibbonScriptType::Number: {
        const double number = value->GetNumber();
        VQRibbonScriptValue* useSlider = description.GetMember("VQUseSlider");
        double minimum = 0, maximum = 0;
        const bool hasRange = NumberMember(description, "VQMinimumValue", minimum) &&
                              NumberMember(description, "VQMaximumValue", maximum);
        // A slider needs a whole number, the request for it and both ends of the range. If one is
        // missing, the number gets an edit field.
        if (IsIntegral(number) && useSlider && useSlider->GetBoolean() && hasRange) {
            double width = 100;
            if (!NumberMember(description, "VQSliderWidth", width)) width = 100;
            int32_t low = ToInt32(minimum), high = ToInt32(maximum);
            // Ends given the wrong way round are swapped, as std::clamp needs them in order. With
            // ends 10 and 0 and the value 12, the slider runs from 0 to 10 and stands at 10.
            if (low > high) std::swap(low, high);
            panel->Add(VQRibbonLabel(title));
            VQRibbonElement slider = VQRibbonSlider(id, BoundedWidth(ToInt32(width)), low, high,
                                                    std::clamp(ToInt32(number), low, high));
            slider.keyText = control.keyText;
            slider.tooltip = control.tooltip;
            slider.description = control.description;
            panel->Add(std::move(slider));
            return true;
        }
        addEdit();
        return true;
    }
    case VQRibbonScriptType::Array: {
        // An empty array has no first item to tell a gallery from a list, so nothing is built and
        // the id is returned below.
        if (value->GetLength() == 0) break;
        VQRibbonScriptValue* first = value->GetElement(0);
        const std::string firstText = first ? Bounded(first->GetText()) : std::string();
        // The first item decides: if its text names a bitmap of the theme, all items must be
        // pictures, otherwise they become lines of a combo box.
        if (dictionary.FindBitmap(firstText)) return AddGallery(*panel, std::move(control), *value, dictionary);
        panel->Add(VQRibbonLabel(title));
        control.kind = VQRibbonElementKind::ComboBox;
        // The title already stands before the box as a label of its own.
        control.label.clear();
        control.width = BoundedWidth(10 * static_cast<int64_t>(firstText.size()));
        const size_t items = std::min(value->GetLength(), kMaxItems);
        for (size_t i = 0; i < items; ++i) {
            VQRibbonScriptValue* item = value->GetElement(i);
            control.items.push_back(item ? Bounded(item->GetText()) : std::string());
        }
        panel->Add(std::move(control));
        return true;
    }
    default:
        break;
    }
    // Nothing is built for the value: its id goes back.
    m_pools.controls.Release(id);
    // Takes back the count made before the switch, so a value without a control doesn't use up the
    // limit.
    --controls;
    return true;
}

// Makes a picture gallery of the items, at most kMaxItems. The panel gets it only after each
// item's bitmap was found; the first one missing returns false with the panel unchanged.
bool VQRibbonActionCategories::AddGallery(VQRibbonPanel& panel, VQRibbonElement control, VQRibbonScriptValue& items,
                                          VQRibbonThemeDictionary& dictionary) {
    auto pictures = std::make_shared<VQRibbonGalleryPictures>();
    pictures->size = VQRibbonGalleryPictureCache::kPictureSize;
    const size_t count = std::min(items.GetLength(), kMaxItems);
    for (size_t i = 0; i < count; ++i) {
        VQRibbonScriptValue* item = items.GetElement(i);
        VQRibbonBitmapDefinition* definition = item ? dictionary.FindBitmap(Bounded(item->GetText())) : nullptr;
        if (!definition) return false;
        auto picture = m_pictures.GetPicture(*definition);
        // A bitmap that yields no picture gets a block of zero pixels, so that the picture's index
        // stays the same as the item's.
        pictures->pictures.push_back(picture ? *picture : std::vector<uint32_t>(32 * 32, 0));
    }
    control.kind = VQRibbonElementKind::Gallery;
    control.galleryItemsPerRow = 4;
    control.galleryPictures = std::move(pictures);
    panel.Add(std::move(control));
    return true;
}

VQRibbonElement VQRibbonActionCategories::FontGroupCopy() {
    std::unique_ptr<VQFontBox> fonts;
    // Without the font thread the group is built from a null font box.
    if (m_fonts) fonts = m_fonts->CopyFontBoxTemplate();
    return VQRibbonFontGroup(fonts.get());
}

// Ties the font tools to the parts of the variable: for a variable "title" the bold button gets
// the key "title.bold" and its new id is written to the format's bold object. Clear formatting and
// change case act on the format as a whole, so their key is the variable's name.
void VQRibbonActionCategories::BindFontControls(VQRibbonPanel& panel, const std::string& variable,
                                                VQRibbonScriptValue& format) {
    // The panel's last font group and font toolbar are the ones just added.
    auto bind = [&](int32_t fixedId, const std::string& key, const char* property, bool newId) {
        // Searched from the end so that a second text format in the same panel finds its own
        // tools. Grow and shrink need this most, as they keep their fixed ids and earlier ones
        // would match too.
        for (auto element = panel.elements.rbegin(); element != panel.elements.rend(); ++element) {
            VQRibbonElement* found = element->Find(fixedId);
            if (!found) continue;
            if (newId) found->id = m_pools.controls.Take();
            found->keyText = key;
            if (property) WriteCommandId(format, property, found->id);
            return;
        }
    };
    bind(VQTextCommands::kFont, variable + ".font", "font", true);
    bind(VQTextCommands::kFontSize, variable + ".size", "size", true);
    // Grow and shrink share the size's key but write no id, so the size object keeps the id of the
    // size box.
    bind(VQTextCommands::kGrowFont, variable + ".size", nullptr, false);
    bind(VQTextCommands::kShrinkFont, variable + ".size", nullptr, false);
    bind(VQTextCommands::kClearFormatting, variable, nullptr, true);
    bind(VQTextCommands::kBold, variable + ".bold", "bold", true);
    bind(VQTextCommands::kItalic, variable + ".italic", "italic", true);
    bind(VQTextCommands::kUnderline, variable + ".underline", "underline", true);
    bind(VQTextCommands::kChangeCase, variable, nullptr, true);
    bind(VQTextCommands::kFontColor, variable + ".color", "color", true);
}

void VQRibbonActionCategories::BindTextBlockControls(VQRibbonPanel& panel, const std::string& variable,
                                                     VQRibbonScriptValue& format) {
    struct Binding {
        int32_t fixedId;
        const char* property;  // key suffix
        const char* menuKey;
        // Where several buttons share a property only one may write its id, or the last would
        // overwrite it: the left button stands for ".align" and the decrease button for
        // ".blockIndent". The menu key tells the buttons of one property apart.
        bool writesId;
    };
    static constexpr Binding kBindings[] = {
        {VQTextCommands::kBullets, ".bullet", "", true},
        {VQTextCommands::kDecreaseIndent, ".blockIndent", "decrease", true},
        {VQTextCommands::kIncreaseIndent, ".blockIndent", "increase", false},
        {VQTextCommands::kLineSpacing, ".leading", "", true},
        {VQTextCommands::kAlignLeft, ".align", "left", true},
        {VQTextCommands::kCenter, ".align", "center", false},
        {VQTextCommands::kAlignRight, ".align", "right", false},
        {VQTextCommands::kJustify, ".align", "justify", false},
        {VQTextCommands::kBlockBackground, "", "", false},
        {VQTextCommands::kBlockBorder, "", "", false},
    };
    for (const Binding& binding : kBindings) {
        for (auto element = panel.elements.rbegin(); element != panel.elements.rend(); ++element) {
            VQRibbonElement* found = element->Find(binding.fixedId);
            if (!found) continue;
            // With the fixed id replaced, a later text block in the same panel no longer finds
            // this element.
            found->id = m_pools.controls.Take();
            found->keyText = variable + binding.property;
            found->menuKeyText = binding.menuKey;
            // The + 1 skips the dot, so ".align" names the property "align". Rows with an empty
            // suffix must therefore not write an id.
            if (binding.writesId) WriteCommandId(format, binding.property + 1, found->id);
            break;
        }
    }
}
