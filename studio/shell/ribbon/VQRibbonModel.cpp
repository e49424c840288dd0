/*
 * Holds the ribbon's data and answers lookups, edits and text dumps on it. Categories own their
 * panels through unique_ptr and panels own their elements by value, so a search by command id
 * walks category, panel, element and sub-items depth first and gives back a pointer into that
 * tree. What the user enters comes in through SetControlValue, which finds the element, checks the
 * value by the element's kind and stores it. m_active points into m_categories without owning
 * anything, so hiding a context or removing a category has to clear it too.
 */
#include "studio/shell/ribbon/VQRibbonModel.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

// Appends without clearing the vector or looking for duplicates, so one vector can gather the ids
// of several elements. An id of 0 means none and is left out; a time picker's id comes right after
// its element's own.
void VQRibbonElement::CollectIds(std::vector<int32_t>& ids) const {
    if (id != 0) ids.push_back(id);
    if (timePickerId != 0) ids.push_back(timePickerId);
    for (const VQRibbonElement& item : subItems) item.CollectIds(ids);
}

// Tests the element before its sub-items, so with duplicate ids a parent wins over its children
// and an earlier item over a later one. timePickerId is not compared here; FindControl does that.
VQRibbonElement* VQRibbonElement::Find(int32_t commandId) {
    if (id == commandId) return this;
    for (VQRibbonElement& item : subItems) {
        if (VQRibbonElement* found = item.Find(commandId)) return found;
    }
    return nullptr;
}

// The reference points into the elements vector, and the next Add to the same panel may reallocate
// it. Finish filling one element before adding another.
VQRibbonElement& VQRibbonPanel::Add(VQRibbonElement element) {
    elements.push_back(std::move(element));
    return elements.back();
}

VQRibbonElement& VQRibbonPanel::AddSeparator() {
    VQRibbonElement separator;
    separator.kind = VQRibbonElementKind::Separator;
    return Add(std::move(separator));
}

VQRibbonPanel& VQRibbonCategory::AddPanel(const std::string& panelName, int32_t icon, const std::string& keyTipText) {
    auto panel = std::make_unique<VQRibbonPanel>();
    panel->name = panelName;
    panel->icon = icon;
    panel->keyTip = keyTipText;
    // The vector holds pointers, so a panel reference stays good while more panels are added,
    // unlike the element reference that VQRibbonPanel::Add returns.
    panels.push_back(std::move(panel));
    return *panels.back();
}

VQRibbonElement* VQRibbonCategory::Find(int32_t commandId) {
    for (auto& panel : panels) {
        for (VQRibbonElement& element : panel->elements) {
            if (VQRibbonElement* found = element.Find(commandId)) return found;
        }
    }
    return nullptr;
}

std::vector<int32_t> VQRibbonCategory::CollectIds() const {
    std::vector<int32_t> ids;
    for (const auto& panel : panels) {
        for (const VQRibbonElement& element : panel->elements) element.CollectIds(ids);
    }
    // The walk above reads ids from the elements alone, so these are added separately; a caller
    // that gives back the category's ids would otherwise miss them.
    ids.insert(ids.end(), descriptionIds.begin(), descriptionIds.end());
    return ids;
}

namespace {

// "Home\nh" is the name "Home" with the key tip "h".
void SplitKeyTip(const std::string& text, std::string& name, std::string& keyTip) {
    // Without a new line find gives npos, and substr(0, npos) is the whole text, so the name is
    // complete and the key tip empty. Only the first new line splits; a later one stays in the key
    // tip.
    const size_t newline = text.find('\n');
    name = text.substr(0, newline);
    keyTip = newline == std::string::npos ? std::string() : text.substr(newline + 1);
}

}  // namespace

VQRibbonCategory& VQRibbonModel::AddCategory(const std::string& name, const VQRibbonImageStrips& strips,
                                             int position) {
    auto category = std::make_unique<VQRibbonCategory>();
    SplitKeyTip(name, category->name, category->keyTip);
    category->strips = strips;
    ++m_revision;
    // Taken before the move below empties the unique_ptr. The category itself stays where it is on
    // the heap, so the reference holds wherever the pointer lands.
    VQRibbonCategory& added = *category;
    // A position at or past the end appends as well. With three categories, 1 inserts between the
    // first and the second, while 3 or 7 appends.
    if (position < 0 || static_cast<size_t>(position) >= m_categories.size()) {
        m_categories.push_back(std::move(category));
    } else {
        m_categories.insert(m_categories.begin() + position, std::move(category));
    }
    // The test is on the size after adding, so a category added after all others were removed
    // becomes active too.
    if (m_categories.size() == 1) m_active = &added;
    return added;
}

VQRibbonCategory* VQRibbonModel::AddContextCategory(const std::string& name, const std::string& caption,
                                                    int32_t contextId, int32_t color,
                                                    const VQRibbonImageStrips& strips) {
    // Checked before AddCategory, so a refused call leaves the categories, the captions and the
    // revision as they were.
    if (caption.empty() || contextId == 0) return nullptr;
    VQRibbonCategory& category = AddCategory(name, strips);
    // AddCategory activates a category added to an empty ribbon. This one is about to be hidden,
    // and Activate accepts no hidden category, so that is undone here.
    if (m_active == &category) m_active = nullptr;
    category.visible = false;
    category.contextId = contextId;
    category.contextColor = color;
    category.contextCaption = caption;
    // The table keeps one entry per context id, however many categories share the context, and
    // GetContextCaption reads the caption from it.
    auto known = std::find_if(m_contextCaptions.begin(), m_contextCaptions.end(),
                              [&](const ContextCaption& entry) { return entry.contextId == contextId; });
    if (known != m_contextCaptions.end()) {
        known->text = caption;
        known->color = color;
    } else {
        m_contextCaptions.push_back({contextId, caption, color});
    }
    return &category;
}

void VQRibbonModel::RemoveCategory(const VQRibbonCategory* category) {
    if (!category) return;
    // Cleared before the erase below destroys the category, or m_active would point to freed
    // memory. Pointers to its panels and elements end with it as well; the context's caption entry
    // stays.
    if (m_active == category) m_active = nullptr;
    ++m_revision;
    std::erase_if(m_categories, [&](const auto& entry) { return entry.get() == category; });
}

VQRibbonCategory* VQRibbonModel::FindCategoryByName(const std::string& name) {
    for (auto& category : m_categories) {
        if (category->name == name) return category.get();
    }
    return nullptr;
}

// Main categories have context id 0, so asking for 0 returns those.
std::vector<VQRibbonCategory*> VQRibbonModel::FindContextCategories(int32_t contextId) {
    std::vector<VQRibbonCategory*> found;
    for (auto& category : m_categories) {
        if (category->contextId == contextId) found.push_back(category.get());
    }
    return found;
}

// Hidden categories are searched too, in tab order, and the tab buttons come last. When several
// elements send the command, the first one found is returned.
VQRibbonElement* VQRibbonModel::FindElement(int32_t commandId) {
    for (auto& category : m_categories) {
        if (VQRibbonElement* found = category->Find(commandId)) return found;
    }
    for (VQRibbonElement& button : m_tabButtons) {
        if (VQRibbonElement* found = button.Find(commandId)) return found;
    }
    return nullptr;
}

namespace {

// The element of a native control: its own id, or a date-and-time element's time picker.
VQRibbonElement* FindControl(VQRibbonElement& element, int32_t controlId) {
    // Both ids lead to the same element, so a caller that must know which picker was used still
    // has to compare controlId with timePickerId, as SetControlValue does.
    if (element.id == controlId || (element.timePickerId != 0 && element.timePickerId == controlId)) return &element;
    for (VQRibbonElement& item : element.subItems)
        if (VQRibbonElement* found = FindControl(item, controlId)) return found;
    return nullptr;
}

VQRibbonElement* FindControl(VQRibbonCategory& category, int32_t controlId) {
    for (auto& panel : category.panels)
        for (VQRibbonElement& element : panel->elements)
            if (VQRibbonElement* found = FindControl(element, controlId)) return found;
    return nullptr;
}

// A whole decimal number, nothing else.
bool ParseWhole(const std::string& text, int64_t& out) {
    // The longest int64_t value has 19 digits, or 20 characters with a minus sign.
    if (text.empty() || text.size() > 20) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone minus sign has no digits and is refused.
    if (i == text.size()) return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        // Refuses before the next step could overflow: at most (INT64_MAX - 9) / 10 may be
        // multiplied by 10 and have a 9 added. A few values right below the limit are refused with
        // it.
        if (value > (INT64_MAX - 9) / 10) return false;
        value = value * 10 + (text[i] - '0');
    }
    out = text[0] == '-' ? -value : value;
    return true;
}

// Local midnight of a time in milliseconds since 1970, and the milliseconds into its day.
int64_t LocalDayStart(int64_t milliseconds) {
    // Rounds down for times before 1970 as well, where plain division would round towards zero: -1
    // ms gives (-1 - 999) / 1000 = -1, the last second of 1969, not second 0.
    const time_t seconds = time_t(milliseconds >= 0 ? milliseconds / 1000 : (milliseconds - 999) / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return milliseconds - milliseconds % 86400000;
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // Lets mktime work out whether summer time applies at midnight, which can differ from the time
    // of day passed in on the day the clocks change.
    local.tm_isdst = -1;
    return int64_t(mktime(&local)) * 1000;
}

}  // namespace

int32_t VQRibbonModel::SetControlValue(int32_t controlId, const std::string& value) {
    // Elements without a command carry id 0, so a search for 0 would hit the first of them, a
    // separator for instance.
    if (controlId == 0 || controlId == -1) return 0;
    VQRibbonElement* element = m_active ? FindControl(*m_active, controlId) : nullptr;
    // Runs only while nothing is found, so the active category wins over an earlier one with the
    // same control. Tab buttons are not searched.
    for (size_t i = 0; !element && i < m_categories.size(); ++i) element = FindControl(*m_categories[i], controlId);
    if (!element) return 0;
    switch (element->kind) {
        case VQRibbonElementKind::Edit: {
            if (value.size() > kMaxControlText) return 0;
            if (element->spinRange) {
                int64_t number = 0;
                if (!ParseWhole(value, number)) return 0;
                // The number is brought into the range rather than refused, and the text is
                // rebuilt from it: with a range of 0..100, "250" becomes "100" and "007" becomes
                // "7". The range must run from low to high, as std::clamp requires.
                number = std::clamp<int64_t>(number, element->spinRange->first, element->spinRange->second);
                element->text = std::to_string(number);
            } else {
                element->text = value;
            }
            break;
        }
        case VQRibbonElementKind::ComboBox:
        case VQRibbonElementKind::FontComboBox: {
            if (value.size() > kMaxControlText) return 0;
            const auto item = std::find(element->items.begin(), element->items.end(), value);
            // A combo box without an edit field takes only its own items.
            if (item == element->items.end() && element->kind == VQRibbonElementKind::ComboBox && !element->editable)
                return 0;
            // Text outside the list, from an editable combo box or a font box, is kept as text
            // with no item selected. With the items 8, 10 and 12, "10" selects 1 and "11" selects
            // -1.
            element->selectedItem = item == element->items.end() ? -1 : int32_t(item - element->items.begin());
            element->text = value;
            break;
        }
        case VQRibbonElementKind::DateTime: {
            int64_t milliseconds = 0;
            // Times beyond the year 275000 or so are no dates.
            if (!ParseWhole(value, milliseconds) || milliseconds > 8640000000000000 || milliseconds < -8640000000000000)
                return 0;
            if (element->dateTimeMode == 2) {
                // Each picker of a date-and-time element changes its own part of the value.
                const int64_t oldDay = LocalDayStart(element->dateTimeValue);
                const int64_t newDay = LocalDayStart(milliseconds);
                // Joins the day of one value with the time of day of the other. In UTC, with
                // 36000000 stored (10:00 on 1 January 1970) and 142200000 entered (15:30 on 2
                // January), the time picker gives 55800000, 15:30 on the 1st, and the date picker
                // gives 122400000, 10:00 on the 2nd.
                milliseconds = controlId == element->timePickerId
                                   ? oldDay + (milliseconds - newDay)
                                   : newDay + (element->dateTimeValue - oldDay);
            }
            element->dateTimeValue = milliseconds;
            break;
        }
        default: return 0;
    }
    // The element's own id even when controlId was its time picker, so both pickers lead to the
    // same command.
    return element->id;
}

void VQRibbonModel::ShowContext(int32_t contextId, bool show) {
    for (auto& category : m_categories) {
        if (category->contextId != contextId) continue;
        category->visible = show;
        // A hidden category must not stay active. No other category takes its place, and showing a
        // context does not activate it; both are left to the caller.
        if (!show && m_active == category.get()) m_active = nullptr;
    }
}

// Just the pointer is kept, so the category must be one this model owns; RemoveCategory then
// clears it in time.
bool VQRibbonModel::Activate(VQRibbonCategory* category) {
    if (!category) {
        m_active = nullptr;
        return true;
    }
    if (!category->visible) return false;
    m_active = category;
    return true;
}

// Replaces the whole list as given. Unlike AddToQuickAccess it looks up no element, so it can run
// before the categories are filled.
void VQRibbonModel::SetQuickAccessDefaults(const std::vector<int32_t>& commands) { m_quickAccess = commands; }

bool VQRibbonModel::IsInQuickAccess(int32_t commandId) const {
    return std::find(m_quickAccess.begin(), m_quickAccess.end(), commandId) != m_quickAccess.end();
}

bool VQRibbonModel::AddToQuickAccess(int32_t commandId) {
    // FindElement compares command ids alone, so the id of a time picker cannot be added.
    if (IsInQuickAccess(commandId) || !FindElement(commandId)) return false;
    m_quickAccess.push_back(commandId);
    return true;
}

bool VQRibbonModel::RemoveFromQuickAccess(int32_t commandId) {
    auto found = std::find(m_quickAccess.begin(), m_quickAccess.end(), commandId);
    if (found == m_quickAccess.end()) return false;
    m_quickAccess.erase(found);
    return true;
}

std::string VQRibbonModel::GetContextCaption(int32_t contextId) const {
    for (const ContextCaption& caption : m_contextCaptions) {
        if (caption.contextId == contextId) return caption.text;
    }
    return {};
}

namespace {

const char* KindName(VQRibbonElementKind kind) {
    // Without a default label, compilers that check enum switches can point out a new kind that
    // has no name here. The "?" is for values outside the enum.
    switch (kind) {
    case VQRibbonElementKind::Button: return "button";
    case VQRibbonElementKind::UndoButton: return "undo-button";
    case VQRibbonElementKind::CheckBox: return "check";
    case VQRibbonElementKind::Edit: return "edit";
    case VQRibbonElementKind::ComboBox: return "combo";
    case VQRibbonElementKind::FontComboBox: return "font-combo";
    case VQRibbonElementKind::Label: return "label";
    case VQRibbonElementKind::Separator: return "separator";
    case VQRibbonElementKind::Slider: return "slider";
    case VQRibbonElementKind::ColorButton: return "color";
    case VQRibbonElementKind::Gallery: return "gallery";
    case VQRibbonElementKind::DateTime: return "datetime";
    case VQRibbonElementKind::ButtonGroup: return "group";
    case VQRibbonElementKind::Toolbar: return "toolbar";
    }
    return "?";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Hex(uint32_t color) {
    char buffer[16];
    // The mask drops the top byte, so the text has exactly six digits, zeros in front included:
    // 0x00AF54 gives "#00AF54".
    std::snprintf(buffer, sizeof buffer, "#%06X", color & 0xFFFFFFu);
    return buffer;
}

std::string Image(int32_t index) { return index < 0 ? "-" : std::to_string(index); }

// Writes one line for the element and then calls itself for the sub-items one level deeper. Most
// fields appear only when they differ from their default, which keeps plain elements short. A
// date's value and actionsPicked are not written, so a change to them does not show in a dump.
void DumpElement(const VQRibbonElement& element, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += KindName(element.kind);
    if (element.kind == VQRibbonElementKind::Separator) {
        out += '\n';
        return;
    }
    if (element.id != 0) out += " " + std::to_string(element.id);
    if (!element.label.empty()) out += " " + Quoted(element.label);
    if (!element.keyTip.empty()) out += " keytip " + Quoted(element.keyTip);
    // Both sizes are written as soon as one is set, with "-" for the absent one: a small image 3
    // alone gives "image 3/-".
    if (element.smallImage >= 0 || element.largeImage >= 0) {
        out += " image " + Image(element.smallImage) + "/" + Image(element.largeImage);
    }
    if (element.width != 0) out += " width " + std::to_string(element.width);
    if (element.dropDownHeight != 0) out += " drop " + std::to_string(element.dropDownHeight);
    if (element.editable) out += " editable";
    // Limited to edits: a combo box shows its selected index further down, but not its text.
    if (element.kind == VQRibbonElementKind::Edit && !element.text.empty()) out += " text " + Quoted(element.text);
    if (element.spinRange) {
        out += " spin " + std::to_string(element.spinRange->first) + ".." + std::to_string(element.spinRange->second);
    }
    if (element.kind == VQRibbonElementKind::Slider) {
        out += " range " + std::to_string(element.minimum) + ".." + std::to_string(element.maximum) + " at " +
               std::to_string(element.position);
        if (!element.zoomButtons) out += " nozoom";
    }
    if (element.kind == VQRibbonElementKind::Gallery) {
        if (element.galleryPicturesId != 0) out += " pictures " + std::to_string(element.galleryPicturesId);
        if (element.galleryPictures) {
            out += " pictures " + std::to_string(element.galleryPictures->pictures.size()) + "x" +
                   std::to_string(element.galleryPictures->size);
        }
        if (element.galleryItemWidth != 0) out += " item " + std::to_string(element.galleryItemWidth);
        out += " per-row " + std::to_string(element.galleryItemsPerRow);
    }
    if (element.kind == VQRibbonElementKind::DateTime) {
        out += " mode " + std::to_string(element.dateTimeMode);
        if (element.timePickerId != 0) out += " time-picker " + std::to_string(element.timePickerId);
    }
    if (element.kind == VQRibbonElementKind::Toolbar) out += " toolbar " + std::to_string(element.toolbarId);
    if (element.kind == VQRibbonElementKind::FontComboBox) {
        // A font box gives the number of its fonts in place of their names.
        out += " fonts " + std::to_string(element.items.size());
    } else if (!element.items.empty()) {
        out += " items";
        for (size_t i = 0; i < element.items.size(); ++i) out += (i == 0 ? " " : ",") + element.items[i];
    }
    if (element.selectedItem >= 0) out += " selected " + std::to_string(element.selectedItem);
    if (element.colorPicker) {
        const VQRibbonColorPicker& picker = *element.colorPicker;
        if (picker.swatchSize != 0) out += " swatch " + std::to_string(picker.swatchSize);
        if (!picker.automaticLabel.empty()) {
            out += " automatic " + Quoted(picker.automaticLabel) + " " + Hex(picker.automaticColor);
        }
        out += " more " + Quoted(picker.moreColorsLabel) + " " + Quoted(picker.moreColorsTooltip);
        out += " initial " + Hex(picker.initialColor);
        out += " columns " + std::to_string(picker.columns) + " box " + std::to_string(picker.boxSize);
        if (picker.noneCommandId != 0) {
            out += " none " + std::to_string(picker.noneCommandId) + " " + Quoted(picker.noneLabel);
        }
    }
    if (element.menuId != 0) out += " menu " + std::to_string(element.menuId);
    // Tested against 0 with >=, unlike the ids around it, because 0 is the first submenu and -1
    // stands for none.
    if (element.submenuIndex >= 0) out += " submenu " + std::to_string(element.submenuIndex);
    if (!element.keyText.empty()) out += " key " + Quoted(element.keyText);
    if (!element.menuKeyText.empty()) out += " menukey " + Quoted(element.menuKeyText);
    if (!element.tooltip.empty()) out += " tooltip " + Quoted(element.tooltip);
    if (!element.description.empty()) out += " description " + Quoted(element.description);
    out += '\n';
    for (const VQRibbonElement& item : element.subItems) DumpElement(item, depth + 1, out);
}

}  // namespace

std::string VQRibbonModel::Dump() const {
    std::string out;
    for (const auto& category : m_categories) {
        out += "category " + Quoted(category->name);
        if (!category->keyTip.empty()) out += " keytip " + Quoted(category->keyTip);
        if (category->contextId != 0) {
            // The caption comes from the table shared by the context, the colour from the category
            // itself.
            out += " context " + std::to_string(category->contextId) + " " +
                   Quoted(GetContextCaption(category->contextId)) + " colour " +
                   std::to_string(category->contextColor);
        }
        const VQRibbonImageStrips& strips = category->strips;
        if (strips.smallStrip != 0 || strips.largeStrip != 0) {
            out += " strips " + std::to_string(strips.smallStrip) + "/" + std::to_string(strips.largeStrip) + " " +
                   std::to_string(strips.smallSize) + "/" + std::to_string(strips.largeSize);
        }
        if (category->printPreview) out += " print-preview";
        out += category->visible ? " shown" : " hidden";
        out += '\n';
        for (const auto& panel : category->panels) {
            out += "  panel " + Quoted(panel->name) + " icon " + std::to_string(panel->icon);
            if (!panel->keyTip.empty()) out += " keytip " + Quoted(panel->keyTip);
            out += '\n';
            // Depth 2 indents by four spaces, below the panel line's two. The tab buttons have no
            // panel above them and start at depth 1.
            for (const VQRibbonElement& element : panel->elements) DumpElement(element, 2, out);
        }
    }
    // This heading and the quick access one are written even when nothing follows, so a dump has
    // the same closing parts for an empty ribbon. The active category is not marked anywhere.
    out += "tab-row\n";
    for (const VQRibbonElement& button : m_tabButtons) DumpElement(button, 1, out);
    out += "quick-access";
    for (int32_t command : m_quickAccess) out += " " + std::to_string(command);
    out += '\n';
    return out;
}
