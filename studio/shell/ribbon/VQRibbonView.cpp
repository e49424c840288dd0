/*
 * Lays out and paints the ribbon bar of a VQRibbonModel and answers the mouse over it. Layout
 * turns the model into a flat list of parts with rectangles and a list of native controls; Draw
 * paints the parts in order, and HitTest searches them from the end, so the part added last lies
 * on top for both. Parts hold pointers into the model, so the mouse entries first call CatchUp,
 * which lays the bar out again when the model's revision has moved on. A button pressed and
 * released over the same part leads to Press, which updates the element and, for parts that carry
 * a command, posts its id. The hot and pressed marks are indices into the part list and are lost
 * with each layout.
 */
#include "studio/shell/ribbon/VQRibbonView.h"

#include <algorithm>
#include <utility>

#include "foundation/image/VQMemoryDIB.h"
#include "studio/shell/frame/VQWorkspaceTitle.h"
#include "studio/shell/ribbon/VQRibbonCaptionMovie.h"
#include "studio/shell/ribbon/VQRibbonCommandTexts.h"
#include "studio/shell/ribbon/VQRibbonPalette.h"
#include "studio/shell/ribbon/VQRibbonText.h"
#include "studio/shell/ribbon/VQRibbonUndoList.h"

namespace {

constexpr int32_t kTabPadding = 8;
constexpr int32_t kItemGap = 4;
constexpr int32_t kCheckBoxSize = 13;
constexpr int32_t kArrowWidth = 10;
constexpr int32_t kSeparatorWidth = 6;
constexpr int32_t kToolbarButton = 22;
constexpr int32_t kZoomButton = 14;
constexpr int32_t kGalleryScroll = 14;
constexpr int32_t kSwatch = 16;
// The face of the bar and of an open panel while no look is set.
constexpr uint32_t kNoLookFace = 0xF0F0F0;
// The average brightness (0 to 255) above which a white title is hard to read.
constexpr uint64_t kPaleTitleStrip = 200;
constexpr uint32_t kFrameRgb = 0x7F8FA8;

// The contextual captions' colours by their colour number (0 none).
uint32_t RibbonContextRgb(int32_t color) {
    // A number outside 1 to 7 gives 0, which the painting code reads as no colour: the tab gets no
    // stripe and the caption band no tint.
    switch (color) {
        case 1: return 0xD04040;
        case 2: return 0xE08A2E;
        case 3: return 0xD8C030;
        case 4: return 0x5EA04A;
        case 5: return 0x4A7EBB;
        case 6: return 0x5B4CB0;
        case 7: return 0x9A4FB5;
        default: return 0;
    }
}

// A small down arrow whose top middle is at x, y.
void RibbonDrawArrow(VQLookSurface& surface, int32_t x, int32_t y, uint32_t rgb) {
    // The rows are 5, 3 and 1 pixels wide. For x = 10 they cover 8 to 12, 9 to 11 and 10, as a
    // rectangle's right edge lies outside it.
    for (int32_t row = 0; row < 3; ++row) surface.FillRect(VQRect(x - 2 + row, y + row, x + 3 - row, y + row + 1), rgb);
}

// The left and top edges belong to the rectangle, the right and bottom ones do not, so two parts
// that share an edge never both claim a point.
bool RibbonPointIn(const VQRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// Nothing is laid out or drawn here; the first Resize or Update does that.
VQRibbonView::VQRibbonView(VQRibbonModel& model, std::function<void(int32_t)> postCommand)
    : m_model(model), m_postCommand(std::move(postCommand)) {}

// A negative width counts as 0, and for a bar of width 0 Draw returns at once.
void VQRibbonView::Resize(int32_t width) {
    m_width = std::max(0, width);
    Update();
}

// Layout has to run first, since Draw paints the parts Layout collects onto the surface Layout has
// sized.
void VQRibbonView::Update() {
    Layout();
    Draw();
}

// ---- layout ----

bool VQRibbonView::IsLarge(const VQRibbonElement& element) const {
    // A large element stands alone over the full height of its panel, while the others are stacked
    // in rows. Image index 0 is a valid picture, so only a negative index makes a button small.
    switch (element.kind) {
        case VQRibbonElementKind::Button:
        case VQRibbonElementKind::UndoButton: return element.largeImage >= 0;
        case VQRibbonElementKind::Gallery: return true;
        case VQRibbonElementKind::ColorButton: return element.colorPicker && element.colorPicker->swatchSize == 32;
        default: return false;
    }
}

// Must agree with LayoutPanel, which repeats the items-per-row rule and works the item width back
// out of this result. A gallery with neither count nor item width takes 6 items of 36 pixels: 6 *
// 36 + 14 + 2 = 232, the 14 for the scroll strip and the 2 for the frame.
int32_t VQRibbonView::LargeWidth(const VQRibbonElement& element, const VQRibbonImageStrips& strips) const {
    VQRibbonText& text = VQRibbonText::Get();
    if (element.kind == VQRibbonElementKind::Gallery) {
        const int32_t perRow = std::clamp(element.galleryItemsPerRow > 0 ? element.galleryItemsPerRow : 6, 1, 8);
        const int32_t item = element.galleryItemWidth > 0 ? std::min(element.galleryItemWidth, 120) : 36;
        return perRow * item + kGalleryScroll + 2;
    }
    const int32_t image = element.kind == VQRibbonElementKind::ColorButton ? 32 : strips.largeSize;
    return std::max(image + 2 * kItemGap, text.Measure(element.label) + 2 * kItemGap);
}

int32_t VQRibbonView::BoxWidth(const VQRibbonElement& element) const {
    // A spinner and an editable combo box are at least wide enough for their widest value
    // beside the native control's buttons ("-100" in a narrow spinner showed "-1").
    VQRibbonText& text = VQRibbonText::Get();
    int32_t widest = 0, buttons = 0;
    if (element.kind == VQRibbonElementKind::Edit && element.spinRange) {
        // Both ends are measured because either can be the longer text: the minimum for -100 to
        // 50, the maximum for 0 to 500.
        for (int32_t value : {element.spinRange->first, element.spinRange->second})
            widest = std::max(widest, text.Measure(std::to_string(value)));
        buttons = m_native.spinnerButtons;
    } else if (element.kind == VQRibbonElementKind::ComboBox && element.editable) {
        for (const std::string& item : element.items) widest = std::max(widest, text.Measure(item));
        buttons = m_native.comboButton;
    }
    // widest stays 0 for other kinds of box and for an editable combo box without items; these
    // keep the element's own width, but at least 8 pixels.
    const int32_t needed = widest > 0 ? widest + 2 * m_native.textMargin + buttons : 0;
    return std::max({element.width, 8, needed});
}

// PlaceRow sizes its parts and native boxes by this width and LayoutPanel its columns, so a change
// here moves painting, hits and controls together. Kinds that are never placed as a row give 0.
int32_t VQRibbonView::RowWidth(const VQRibbonElement& element, const VQRibbonImageStrips& strips) const {
    VQRibbonText& text = VQRibbonText::Get();
    const int32_t label = element.label.empty() ? 0 : text.Measure(element.label) + kItemGap;
    switch (element.kind) {
        case VQRibbonElementKind::Button:
        case VQRibbonElementKind::UndoButton:
            // With a 16-pixel picture and a label that measures 30, a button takes 4 + (16 + 4) +
            // (30 + 4) = 58 pixels, or 68 with an arrow.
            return kItemGap + (element.smallImage >= 0 ? strips.smallSize + kItemGap : 0) + label +
                   (HasArrow(element) ? kArrowWidth : 0);
        case VQRibbonElementKind::CheckBox: return kItemGap + kCheckBoxSize + kItemGap + label;
        case VQRibbonElementKind::Edit:
        case VQRibbonElementKind::ComboBox:
        case VQRibbonElementKind::FontComboBox: return label + BoxWidth(element) + 2;
        case VQRibbonElementKind::Label: return label + kItemGap;
        case VQRibbonElementKind::Slider:
            return std::max(element.width, 8) + (element.zoomButtons ? 2 * kZoomButton : 0) + kItemGap;
        case VQRibbonElementKind::ColorButton: return kItemGap + kSwatch + kItemGap + label + kArrowWidth;
        case VQRibbonElementKind::DateTime: {
            // For a 32-pixel strip one box is 66 + 3 * 38 / 2 = 123 pixels wide, and a date and
            // time pair takes 2 * 123 + 5 = 251. PlaceRow repeats this formula, and the two must
            // stay the same.
            const int32_t box = 11 * 6 + (3 * (strips.largeSize + 6)) / 2;
            return label + (element.dateTimeMode == 2 ? 2 * box + 5 : box) + 2;
        }
        case VQRibbonElementKind::ButtonGroup: {
            int32_t width = 0;
            for (const VQRibbonElement& item : element.subItems) width += RowWidth(item, strips) + 2;
            return width;
        }
        case VQRibbonElementKind::Toolbar: {
            int32_t width = 0;
            // Toolbar buttons have a fixed width whatever their label: 22 pixels, or 32 when a
            // menu or a colour picker needs an arrow. PlaceRow steps by the same widths.
            for (const VQRibbonElement& item : element.subItems) {
                if (item.kind == VQRibbonElementKind::Separator) width += kSeparatorWidth;
                else width += kToolbarButton + (item.menuId != 0 || item.colorPicker ? kArrowWidth : 0);
            }
            return width;
        }
        default: return 0;
    }
}

// The id is passed apart from the element because a date and time pair makes two controls out of
// one element, the second under its timePickerId.
void VQRibbonView::AddNative(NativeControl::Kind kind, const VQRibbonElement& element, int32_t id, const VQRect& rect) {
    NativeControl control;
    control.kind = kind;
    control.id = id;
    control.rect = rect;
    control.text = element.text;
    control.items = element.items;
    control.selected = element.selectedItem;
    // Only a plain combo box can be read-only; for the other kinds the element's own flag is not
    // looked at.
    control.editable = element.kind != VQRibbonElementKind::ComboBox || element.editable;
    if (element.spinRange) {
        control.minimum = element.spinRange->first;
        control.maximum = element.spinRange->second;
    }
    control.milliseconds = element.dateTimeValue;
    m_controls.push_back(std::move(control));
}

// Adds the part of one row-high element and, for the box kinds, the native control beside its
// label. Button groups and toolbars get no part of their own: they place their items and return.
// The caller moves on by RowWidth.
void VQRibbonView::PlaceRow(const VQRibbonElement& element, const VQRibbonImageStrips& strips, int32_t x, int32_t y) {
    VQRibbonText& text = VQRibbonText::Get();
    const int32_t width = RowWidth(element, strips);
    Part part;
    part.kind = PartKind::element;
    part.rect = VQRect(x, y, x + width, y + kRowHeight);
    part.command = element.id;
    part.element = &element;
    part.strips = &strips;
    const int32_t label = element.label.empty() ? 0 : text.Measure(element.label) + kItemGap;
    // RowWidth is the label, the box and 2 pixels, so this rectangle is exactly BoxWidth wide for
    // edits and combo boxes. It stays one pixel inside the row at the top and the bottom.
    const VQRect box(x + label, y + 1, x + width - 2, y + kRowHeight - 1);
    switch (element.kind) {
        case VQRibbonElementKind::Edit:
            AddNative(element.spinRange ? NativeControl::Kind::spinner : NativeControl::Kind::edit, element, element.id,
                      box);
            break;
        case VQRibbonElementKind::ComboBox:
        case VQRibbonElementKind::FontComboBox: AddNative(NativeControl::Kind::combo, element, element.id, box); break;
        case VQRibbonElementKind::DateTime: {
            const int32_t boxWidth = 11 * 6 + (3 * (strips.largeSize + 6)) / 2;
            if (element.dateTimeMode == 1) {
                AddNative(NativeControl::Kind::time, element, element.id, box);
            } else if (element.dateTimeMode == 0) {
                AddNative(NativeControl::Kind::date, element, element.id, box);
            } else {
                // The element becomes two controls with 5 pixels between them. With a box width of
                // 123 the time box runs from 128 to 251, counted from the left of the date box.
                AddNative(NativeControl::Kind::date, element, element.id,
                          VQRect(box.left, box.top, box.left + boxWidth, box.bottom));
                AddNative(NativeControl::Kind::time, element, element.timePickerId,
                          VQRect(box.left + boxWidth + 5, box.top, box.left + 2 * boxWidth + 5, box.bottom));
            }
            break;
        }
        case VQRibbonElementKind::ButtonGroup: {
            // Items advance by their width plus 2, just as RowWidth adds them up, so the group
            // ends where the column expects it to.
            int32_t left = x;
            for (const VQRibbonElement& item : element.subItems) {
                PlaceRow(item, strips, left, y);
                left += RowWidth(item, strips) + 2;
            }
            return;
        }
        case VQRibbonElementKind::Toolbar: {
            int32_t left = x;
            for (const VQRibbonElement& item : element.subItems) {
                if (item.kind == VQRibbonElementKind::Separator) {
                    // A one-pixel line within the 6-pixel gap. It is kept outside the part list,
                    // so it can be neither hot nor pressed.
                    m_columnSeparators.push_back(VQRect(left + 2, y + 3, left + 3, y + kRowHeight - 3));
                    left += kSeparatorWidth;
                    continue;
                }
                const int32_t buttonWidth = kToolbarButton + (item.menuId != 0 || item.colorPicker ? kArrowWidth : 0);
                Part button;
                button.kind = PartKind::element;
                button.rect = VQRect(left, y, left + buttonWidth, y + kRowHeight);
                button.command = item.id;
                button.element = &item;
                // A toolbar with an id has its own picture strip, and its items' image indices
                // count in that one; without an id they count in the category's strips.
                button.strips = element.toolbarId != 0 ? &ToolbarStrips(element.toolbarId) : &strips;
                m_parts.push_back(button);
                left += buttonWidth;
            }
            return;
        }
        // A kind of its own lets SliderDrag and Press tell a slider from a button, while the
        // rectangle and the command stay those of the row.
        case VQRibbonElementKind::Slider: part.kind = PartKind::slider; break;
        default: break;
    }
    m_parts.push_back(part);
}

// Fills the panel in columns from left to right: up to kRows row-high elements are stacked, and a
// separator or a large element ends the column. x comes in as the panel's left edge and goes out
// as the left edge of the next panel.
void VQRibbonView::LayoutPanel(const VQRibbonPanel& panel, const VQRibbonImageStrips& strips, int32_t& x) {
    const int32_t top = m_categoryRect.top + kPanelMargin;
    const int32_t bottom = m_categoryRect.bottom - kPanelMargin;
    int32_t left = x + kPanelMargin;
    int32_t columnWidth = 0, row = 0;
    // Ending an empty column adds no gap, so calling this twice in a row, as after a large element
    // followed by a separator, does no harm.
    auto endColumn = [&] {
        left += columnWidth;
        if (columnWidth > 0) left += 2;
        columnWidth = 0;
        row = 0;
    };
    for (const VQRibbonElement& element : panel.elements) {
        if (element.kind == VQRibbonElementKind::Separator) {
            endColumn();
            m_columnSeparators.push_back(VQRect(left + 2, top + 2, left + 3, bottom - 2));
            left += kSeparatorWidth;
            continue;
        }
        if (IsLarge(element)) {
            endColumn();
            const int32_t width = LargeWidth(element, strips);
            if (element.kind == VQRibbonElementKind::Gallery) {
                // The gallery's items, one row in the ribbon, and its scroll button.
                const int32_t perRow = std::clamp(element.galleryItemsPerRow > 0 ? element.galleryItemsPerRow : 6, 1, 8);
                // Undoes the sum made in LargeWidth: a gallery 232 pixels wide with 6 items gives
                // (232 - 14 - 2) / 6 = 36 for each.
                const int32_t itemWidth = (width - kGalleryScroll - 2) / perRow;
                const size_t count = element.galleryPictures ? element.galleryPictures->pictures.size() : element.items.size();
                Part frame;
                frame.kind = PartKind::element;
                frame.rect = VQRect(left, top, left + width, bottom);
                // Command 0 keeps Press from posting anything for the bare frame. The drop-down
                // and the items are added after it, so they lie over it and are hit first.
                frame.command = 0;
                frame.element = &element;
                frame.strips = &strips;
                frame.large = true;
                m_parts.push_back(frame);
                Part dropDown = frame;
                dropDown.kind = PartKind::galleryDropDown;
                dropDown.rect = VQRect(left + width - kGalleryScroll - 1, top + 1, left + width - 1, bottom - 1);
                dropDown.command = element.id;
                m_parts.push_back(dropDown);
                // At most one row of items gets parts. With 3 items and room for 6, the rest of
                // the frame stays empty; with 20 items, those past the row can only be reached
                // through the drop-down.
                for (int32_t i = 0; i < perRow && size_t(i) < count; ++i) {
                    Part item;
                    item.kind = PartKind::galleryItem;
                    item.rect = VQRect(left + 1 + i * itemWidth, top + 1, left + 1 + (i + 1) * itemWidth, bottom - 1);
                    item.command = element.id;
                    item.element = &element;
                    item.item = i;
                    item.strips = &strips;
                    m_parts.push_back(item);
                }
            } else {
                Part part;
                part.kind = PartKind::element;
                part.rect = VQRect(left, top, left + width, bottom);
                part.command = element.id;
                part.element = &element;
                part.strips = &strips;
                part.large = true;
                m_parts.push_back(part);
            }
            left += width + 2;
            continue;
        }
        // Tested before an element is placed, not after, so a column that is exactly full does not
        // leave an empty one behind it.
        if (row == kRows) endColumn();
        PlaceRow(element, strips, left, top + row * kRowHeight);
        columnWidth = std::max(columnWidth, RowWidth(element, strips));
        ++row;
    }
    endColumn();
    // A panel without elements still moves x on by three margins, so panels never share a left
    // edge.
    x = std::max(left, x + 2 * kPanelMargin) + kPanelMargin;
}

// Gives the distance LayoutPanel moves x, which does not depend on where the panel starts, so any
// left edge will do for measuring.
int32_t VQRibbonView::MeasurePanel(const VQRibbonPanel& panel, const VQRibbonImageStrips& strips, int32_t x) {
    // Laid out once and taken back: the width is what the layout itself gives.
    const size_t parts = m_parts.size(), controls = m_controls.size(), columns = m_columnSeparators.size();
    const int32_t left = x;
    LayoutPanel(panel, strips, x);
    // Cuts back the three lists LayoutPanel appends to. If it ever appends to another list, that
    // one must be cut back here too, or each measuring would leave entries behind.
    m_parts.resize(parts);
    m_controls.resize(controls);
    m_columnSeparators.resize(columns);
    return x - left;
}

// The button is at least 32 pixels wide, so a short name still leaves room for the icon. With a
// label of 50 it takes 50 + 8 pixels plus three margins.
int32_t VQRibbonView::CollapsedWidth(const VQRibbonPanel& panel) const {
    const int32_t label = VQRibbonText::Get().Measure(panel.name);
    return std::max(32, label) + 2 * kItemGap + 2 * kPanelMargin + kPanelMargin;
}

// Measures the panels, chooses which ones to collapse, places them from left to right and last of
// all puts the opened panel over them.
void VQRibbonView::LayoutCategory(const VQRibbonCategory& category, const VQRibbonPanel* open) {
    const size_t count = category.panels.size();
    const int32_t first = m_categoryRect.left + 2;
    // A frame too narrow for every panel collapses them one by one, each into a button
    // that offers the panel's commands: the category's own order first, then from the
    // last panel back, until the rest fits.
    std::vector<int32_t> widths(count);
    int32_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        widths[i] = MeasurePanel(*category.panels[i], category.strips, first);
        total += widths[i];
    }
    std::vector<bool> collapsed(count, false);
    std::vector<size_t> order;
    // Indices that are out of range or named twice are dropped, and the next loop adds the panels
    // not named, from the last one back. For four panels and a collapseOrder of 2, 2, 9 the order
    // becomes 2, 3, 1, 0.
    for (size_t index : category.collapseOrder)
        if (index < count && std::find(order.begin(), order.end(), index) == order.end()) order.push_back(index);
    for (size_t i = count; i-- > 0;)
        if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    const int32_t room = m_categoryRect.right - first;
    for (size_t index : order) {
        // Stops at the first state that fits. With 400 pixels of room and a total of 500,
        // collapsing a panel from 200 to 60 gives 360, and the other panels stay in full.
        if (total <= room) break;
        const int32_t narrow = CollapsedWidth(*category.panels[index]);
        // A panel that would be no narrower as a button is left in full, because collapsing it
        // gains nothing.
        if (narrow >= widths[index]) continue;
        total -= widths[index] - narrow;
        collapsed[index] = true;
    }

    int32_t x = first;
    for (size_t i = 0; i < count; ++i) {
        const VQRibbonPanel& panel = *category.panels[i];
        if (collapsed[i]) {
            Part part;
            part.kind = PartKind::collapsedPanel;
            // Takes the three margins off again, so the button itself is as wide as its label (or
            // 32 pixels) plus 4 on either side.
            part.rect = VQRect(x + kPanelMargin, m_categoryRect.top + kPanelMargin,
                               x + CollapsedWidth(panel) - 2 * kPanelMargin, m_categoryRect.bottom - kPanelMargin);
            part.panel = &panel;
            m_parts.push_back(part);
            x += CollapsedWidth(panel);
        } else {
            LayoutPanel(panel, category.strips, x);
        }
        // A separator between each panel and the next.
        if (i + 1 < count)
            m_panelSeparators.push_back(VQRect(x - 2, m_categoryRect.top + 2, x + 2, m_categoryRect.bottom - 3));
    }
    // A panel opened from its button stays open while it is still collapsed.
    for (size_t i = 0; i < count; ++i)
        if (collapsed[i] && category.panels[i].get() == open) {
            // Runs only after every panel is placed, since the opened panel takes away whatever it
            // covers. The button's rectangle is looked up before that happens.
            LayoutOpenPanel(*open, category.strips, GetCollapsedPanelRect(open->name));
            break;
        }
}

void VQRibbonView::LayoutOpenPanel(const VQRibbonPanel& panel, const VQRibbonImageStrips& strips,
                                   const VQRect& button) {
    // The panel in full from its button on, moved left as far as the bar needs.
    const int32_t first = m_categoryRect.left + 2;
    const int32_t width = MeasurePanel(panel, strips, first);
    // In a bar 600 wide, a panel of 250 whose button stands at 500 starts at 350 and so ends at
    // the bar's edge. It never starts left of the first panel; a panel wider than the bar runs out
    // at the right.
    int32_t x = std::max(first, std::min(button.left - kPanelMargin, m_width - width));
    const VQRect rect(x, m_categoryRect.top + 1, x + width, m_categoryRect.bottom - 1);
    // What it covers can be neither seen nor pressed.
    const auto covered = [&rect](const VQRect& r) {
        // The comparisons are strict, so a rectangle that only touches the panel's edge is kept.
        return r.left < rect.right && r.right > rect.left && r.top < rect.bottom && r.bottom > rect.top;
    };
    // Removing parts shifts the indices of those after them, which does no harm here because
    // Layout has already reset the hot and pressed marks.
    std::erase_if(m_parts, [&](const Part& part) { return covered(part.rect); });
    std::erase_if(m_controls, [&](const NativeControl& control) { return covered(control.rect); });
    std::erase_if(m_columnSeparators, covered);
    std::erase_if(m_panelSeparators, covered);
    m_openPanel = &panel;
    m_openPanelRect = rect;
    // Taken after the removal and before the frame is added. OnMouse treats each index from here
    // on as inside the open panel, which holds as long as Layout adds no parts after the
    // category's own.
    m_openPanelFirstPart = m_parts.size();
    Part frame;
    frame.kind = PartKind::openPanel;
    frame.rect = rect;
    frame.panel = &panel;
    m_parts.push_back(frame);
    const size_t separators = m_columnSeparators.size();
    LayoutPanel(panel, strips, x);
    // The panel's own separators move to a separate list, because Draw paints m_columnSeparators
    // before the parts and the panel's face would cover them. DrawPart paints this list on top of
    // that face.
    m_openPanelSeparators.assign(m_columnSeparators.begin() + std::ptrdiff_t(separators), m_columnSeparators.end());
    m_columnSeparators.resize(separators);
}

// The pointer is cleared first, because Layout would otherwise open the same panel again. The part
// list is rebuilt, so pointers to parts are no longer good afterwards, and painting is left to the
// caller.
void VQRibbonView::CloseOpenPanel() {
    if (!m_openPanel) return;
    m_openPanel = nullptr;
    Layout();
}

// Panels are compared by name and the first match counts. A panel that is not collapsed has no
// such part and gives a default rectangle.
VQRect VQRibbonView::GetCollapsedPanelRect(const std::string& panelName) const {
    for (const Part& part : m_parts)
        if (part.kind == PartKind::collapsedPanel && part.panel->name == panelName) return part.rect;
    return VQRect();
}

// True means the bar has been laid out and painted again, which the mouse entries pass on as
// changed. Layout stores the revision, so the next call returns false until the model changes
// again.
bool VQRibbonView::CatchUp() {
    if (m_revision == m_model.GetRevision()) return false;
    Update();
    return true;
}

void VQRibbonView::Layout() {
    // An open panel closes when the categories changed under it.
    const VQRibbonPanel* open = m_revision == m_model.GetRevision() ? m_openPanel : nullptr;
    // LayoutOpenPanel sets the pointer again only if the panel is still collapsed, so widening the
    // bar until the panel fits closes it as well.
    m_openPanel = nullptr;
    m_openPanelRect = VQRect();
    m_openPanelSeparators.clear();
    ++m_layoutCount;
    // Stored only after the comparison above has used the old value. Set earlier, the two would
    // always be equal and a pointer to a panel that has gone could be kept.
    m_revision = m_model.GetRevision();
    m_parts.clear();
    m_controls.clear();
    m_contextBands.clear();
    m_contextTexts.clear();
    m_panelSeparators.clear();
    m_columnSeparators.clear();
    // Both are positions in the list just cleared and would name other parts in the new one.
    m_hot = m_pressed = -1;
    VQRibbonText& text = VQRibbonText::Get();
    m_tabRowHeight = text.GetLineHeight() + 10;
    m_captionHeight = 21;
    int32_t movieRight = 0;
    if (m_caption && m_caption->IsLoaded()) {
        // The movie is fitted to the height of the categories and in return gives the caption
        // height. Its right edge is read after the fit, and the tabs and the categories start
        // there.
        const VQRibbonCaptionScale scale = m_caption->FitToCategoryHeight(GetPanelCategoryHeight());
        m_captionHeight = scale.captionHeight;
        movieRight = std::max(0, m_caption->GetCaptionHitRect().right);
    }
    m_tabsLeft = movieRight;
    // The height is the sum of the category, the caption and the tab row, but at least 135 while a
    // caption movie is loaded.
    m_height = std::max(GetPanelCategoryHeight() + m_captionHeight + m_tabRowHeight,
                        m_caption && m_caption->IsLoaded() ? 135 : 0);
    const int32_t categoryTop = m_captionHeight + m_tabRowHeight;
    m_categoryRect = VQRect(m_tabsLeft, categoryTop, m_width, m_height);

    // The quick access toolbar in the caption strip, and its customise button.
    int32_t x = kQuickAccessLeft;
    for (int32_t command : m_model.GetQuickAccess()) {
        Part part;
        part.kind = PartKind::quickAccess;
        part.rect = VQRect(x, 0, x + kQuickAccessButtonWidth, std::min(m_captionHeight, 21));
        part.command = command;
        // A command that no category holds gives two null pointers. Its button is still placed and
        // can be pressed; DrawPart then paints a plain square for it.
        auto [element, strips] = FindElement(command);
        part.element = element;
        part.strips = strips;
        m_parts.push_back(part);
        x += kQuickAccessButtonWidth;
    }
    Part customize;
    customize.kind = PartKind::customize;
    customize.rect = VQRect(x, 0, x + kCustomizeButtonWidth, std::min(m_captionHeight, 21));
    m_parts.push_back(customize);

    // The tabs of the visible categories; a contextual caption over its tabs.
    x = m_tabsLeft + 4;
    const int32_t tabTop = m_captionHeight;
    int32_t lastContext = 0;
    // Holds one width for each visible category only, so it is read with its own counter and not
    // with the category index.
    const std::vector<int32_t> tabWidths = TabWidths();
    size_t visibleIndex = 0;
    for (size_t i = 0; i < m_model.GetCategoryCount(); ++i) {
        const VQRibbonCategory& category = m_model.GetCategory(i);
        if (!category.visible) continue;
        const int32_t width = tabWidths[visibleIndex++];
        Part tab;
        tab.kind = PartKind::tab;
        tab.rect = VQRect(x, tabTop + 2, x + width, tabTop + m_tabRowHeight);
        tab.category = &category;
        m_parts.push_back(tab);
        if (category.contextId != 0) {
            const uint32_t rgb = RibbonContextRgb(category.contextColor);
            // Neighbouring tabs with the same context id share one band, which grows to the right
            // edge of the latest tab. A visible category with another id in between starts a new
            // band, while a hidden one does not.
            if (category.contextId == lastContext && !m_contextBands.empty()) {
                m_contextBands.back().first.right = tab.rect.right;
                m_contextTexts.back().first.right = tab.rect.right;
            } else {
                m_contextBands.push_back({VQRect(x, 0, x + width, tabTop), rgb});
                m_contextTexts.push_back({VQRect(x, 0, x + width, tabTop), m_model.GetContextCaption(category.contextId)});
            }
        }
        lastContext = category.contextId;
        x += width + 2;
    }
    // The tab area's buttons at the right of the tab row.
    int32_t right = m_width - 2;
    auto& buttons = m_model.GetTabButtons();
    // Walked from the last button to the first while moving left, so on screen they keep the
    // model's order and the last one ends 2 pixels from the right edge.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        Part part;
        part.kind = PartKind::tabButton;
        part.rect = VQRect(right - kToolbarButton, tabTop + 1, right, tabTop + 1 + kToolbarButton);
        part.command = it->id;
        part.element = &*it;
        m_parts.push_back(part);
        right -= kToolbarButton;
    }

    if (const VQRibbonCategory* active = m_model.GetActiveCategory()) LayoutCategory(*active, open);
    // Native controls never lie over the caption movie or outside the bar.
    for (NativeControl& control : m_controls) {
        // A control that crosses the right edge is cut there. One that starts beyond it becomes an
        // empty rectangle, which the removal below then takes out.
        control.rect.right = std::min(control.rect.right, m_width);
        if (control.rect.left >= control.rect.right) control.rect = VQRect(0, 0, 0, 0);
    }
    std::erase_if(m_controls, [](const NativeControl& control) { return control.rect.right <= control.rect.left; });
    m_surface.Resize(m_width, m_height);
}

std::vector<int32_t> VQRibbonView::TabWidths() const {
    // Each visible category's tab fits its name; the tabs of a contextual group are
    // widened together until the group's caption fits over them.
    VQRibbonText& text = VQRibbonText::Get();
    std::vector<int32_t> widths;
    std::vector<int32_t> contexts;
    for (size_t i = 0; i < m_model.GetCategoryCount(); ++i) {
        const VQRibbonCategory& category = m_model.GetCategory(i);
        if (!category.visible) continue;
        widths.push_back(text.Measure(category.name) + 2 * kTabPadding);
        contexts.push_back(category.contextId);
    }
    // Each round takes one run of neighbouring tabs with the same context id. A tab without a
    // context is a run of its own and keeps its width.
    for (size_t first = 0; first < widths.size();) {
        size_t end = first + 1;
        while (end < widths.size() && contexts[first] != 0 && contexts[end] == contexts[first]) ++end;
        if (contexts[first] != 0) {
            const int32_t count = int32_t(end - first);
            int32_t group = 2 * (count - 1);  // the gaps between the group's tabs
            for (size_t i = first; i < end; ++i) group += widths[i];
            const int32_t needed = text.Measure(m_model.GetContextCaption(contexts[first])) + 2 * kTabPadding;
            // Example: tabs of 60 and 70 with their gap make 132. A caption that needs 137 leaves
            // 5 to share out, so the first tab grows by 3 and the second by 2, since the remainder
            // goes to the first tabs one pixel at a time.
            const int32_t extra = std::max(0, needed - group);
            for (size_t i = first; i < end; ++i)
                widths[i] += extra / count + (int32_t(i - first) < extra % count ? 1 : 0);
        }
        first = end;
    }
    return widths;
}

// ---- painting ----

uint32_t VQRibbonView::TextColor() const { return m_look ? m_look->GetStatusTextColor() : 0x000000; }

// A command counts as enabled unless the state callback says otherwise: command 0, a view without
// a callback and a command the callback has no answer for all give true.
bool VQRibbonView::IsEnabled(int32_t command) const {
    if (command == 0 || !m_state) return true;
    const auto state = m_state(command);
    return !state || state->first;
}

// The opposite default to IsEnabled: without an answer nothing is checked.
bool VQRibbonView::IsChecked(int32_t command) const {
    if (command == 0 || !m_state) return false;
    const auto state = m_state(command);
    return state && state->second;
}

// The item must be a valid index into the gallery's items, as its name is read without a test when
// there is no picture; DrawPart checks this before the call.
void VQRibbonView::DrawGalleryPicture(const VQRibbonElement& gallery, int32_t item, const VQRect& r) {
    // The gallery's picture strip holds one picture per item, side by side.
    const Strip& strip = GetStrip(gallery.galleryPicturesId, 0);
    const int32_t count = int32_t(gallery.items.size());
    // The width of one picture comes from the strip: 240 pixels for 6 items are 40 each. A strip
    // that could not be loaded, or one with fewer pixels than items, gives 0 and leads to the name
    // instead.
    const int32_t width = count > 0 ? strip.pixels.Width() / count : 0, height = strip.pixels.Height();
    if (width <= 0 || height <= 0) {
        // Without pictures the item shows its name.
        DrawText(r.left + 4, (r.top + r.bottom - VQRibbonText::Get().GetLineHeight()) / 2, gallery.items[size_t(item)],
                 true, r);
        return;
    }
    // The picture is centred even when it is larger than the cell. left then lies outside the
    // cell, and the clipped target shows the middle of the picture.
    const int32_t left = (r.left + r.right - width) / 2, top = (r.top + r.bottom - height) / 2;
    const VQRect target =
        m_surface.Clip(VQRect(std::max(left, r.left + 2), std::max(top, r.top + 2), std::min(left + width, r.right - 2),
                              std::min(top + height, r.bottom - 2)));
    for (int32_t ty = target.top; ty < target.bottom; ++ty)
        for (int32_t tx = target.left; tx < target.right; ++tx) {
            // item * width finds the picture and tx - left the column within it: item 2 of
            // 40-pixel pictures at offset 5 reads column 85. Pixels whose top byte is 0 leave the
            // cell as it is.
            const uint32_t pixel = strip.pixels.Pixel(item * width + tx - left, ty - top);
            if (pixel >> 24) m_surface.PixelRef(tx, ty) = pixel;
        }
}

// The record is made on the first request, and later calls return the same one. Parts keep its
// address, so the container must never move its entries.
const VQRibbonImageStrips& VQRibbonView::ToolbarStrips(int32_t toolbarId) {
    // A toolbar's buttons are 16-pixel pictures only.
    return m_toolbarStrips.try_emplace(toolbarId, VQRibbonImageStrips{toolbarId, toolbarId, 16, 16}).first->second;
}

const VQRibbonView::Strip& VQRibbonView::GetStrip(int32_t id, int32_t size) {
    // The size is only part of the key: pictures are stored as the resource has them, without
    // scaling, and a strip asked for in two sizes is loaded twice.
    Strip& strip = m_strips[{id, size}];
    if (strip.loaded) return strip;
    // Set before the load is tried, so a strip that cannot be read stays empty and is not tried
    // again at each painting. Callers recognise it by its width of 0.
    strip.loaded = true;
    VQMemoryDIB image;
    if (id == 0 || !image.LoadFromResource(uint32_t(id), m_stripType)) return strip;
    const int32_t bytes = image.GetBitsPerPixel() / 8;
    // Only 24 and 32 bits per pixel are read, because the loop below takes one whole byte per
    // channel.
    if (bytes != 3 && bytes != 4) return strip;
    strip.pixels.Resize(image.GetWidth(), image.GetHeight());
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        const uint8_t* row = image.GetRow(y);
        for (int32_t x = 0; x < image.GetWidth(); ++x, row += bytes) {
            const uint32_t rgb = VQLookRgb(row[2], row[1], row[0]);
            // Magenta, and alpha 0 in a 32-bit image, become the value 0; other pixels get a top
            // byte of 255. Painting therefore only has to test that byte, and a half-transparent
            // pixel comes out opaque.
            const bool clear = rgb == 0xFF00FF || (bytes == 4 && row[3] == 0);
            strip.pixels.PixelRef(x, y) = clear ? 0 : 0xFF000000u | rgb;
        }
    }
    return strip;
}

void VQRibbonView::DrawImage(const VQRibbonImageStrips& strips, bool large, int32_t index, int32_t x, int32_t y,
                             bool enabled) {
    const int32_t size = large ? strips.largeSize : strips.smallSize;
    const Strip& strip = GetStrip(large ? strips.largeStrip : strips.smallStrip, size);
    // A strip 160 pixels wide holds indices 0 to 9 at size 16: index 10 would need 11 * 16 = 176
    // pixels, so nothing is drawn. A negative index means the element has no picture.
    if (index < 0 || strip.pixels.Width() == 0 || int64_t(index + 1) * size > strip.pixels.Width()) return;
    const VQRect target = m_surface.Clip(VQRect(x, y, x + size, y + std::min(size, strip.pixels.Height())));
    for (int32_t ty = target.top; ty < target.bottom; ++ty)
        for (int32_t tx = target.left; tx < target.right; ++tx) {
            const uint32_t pixel = strip.pixels.Pixel(index * size + tx - x, ty - y);
            if (!(pixel >> 24)) continue;
            // A command that is off shows its picture washed out in grey, as its label.
            const uint32_t luma =
                (299 * ((pixel >> 16) & 0xFF) + 587 * ((pixel >> 8) & 0xFF) + 114 * (pixel & 0xFF)) / 1000;
            // Black becomes 0x80 and white 0xFF, so a washed-out picture keeps its shape but has
            // no dark pixels. A brightness of 100 gives 128 + 50 = 178, and the factor 0x010101
            // copies it into all three channels.
            const uint32_t grey = 0x80 + luma / 2;
            m_surface.PixelRef(tx, ty) = enabled ? pixel : 0xFF000000u | grey * 0x010101u;
        }
}

void VQRibbonView::DrawText(int32_t x, int32_t y, const std::string& text, bool enabled, const VQRect& clip) {
    const uint32_t rgb = enabled ? TextColor() : (m_look ? m_look->GetColors().grayText : 0xA0A0A0);
    VQRibbonText::Get().Draw(m_surface, x, y, text, rgb, clip);
}

// Paints one part over what Draw has already put beneath it, its hover highlight included. Most
// kinds are finished inside the first switch; a plain element leaves it and is painted by the code
// after it.
void VQRibbonView::DrawPart(const Part& part) {
    VQRibbonText& text = VQRibbonText::Get();
    const VQRect& r = part.rect;
    const int32_t textTop = r.top + (r.bottom - r.top - text.GetLineHeight()) / 2;
    const bool enabled = IsEnabled(part.command);
    switch (part.kind) {
        case PartKind::tab: {
            const bool active = part.category == m_model.GetActiveCategory();
            if (active) {
                VQHighlightRect(m_surface, r, 25, 0xFFFFFF);
                // The frame reaches one pixel below the tab, onto the row where the category's
                // frame begins, so the active tab and its category join without a gap.
                VQFrameRect(m_surface, VQRect(r.left, r.top, r.right, r.bottom + 1), kFrameRgb);
            }
            if (const uint32_t rgb = RibbonContextRgb(part.category->contextColor))
                m_surface.FillRect(VQRect(r.left + 1, r.top + 1, r.right - 1, r.top + 4), rgb);
            // Centred: a tab widened for its contextual caption keeps its name in the middle.
            DrawText((r.left + r.right - text.Measure(part.category->name)) / 2, textTop + 1, part.category->name, true,
                     r);
            return;
        }
        case PartKind::quickAccess:
            if (part.element && part.strips)
                DrawImage(*part.strips, false, part.element->smallImage, r.left + 3, r.top + 2,
                          IsEnabled(part.command));
            else m_surface.FillRect(VQRect(r.left + 6, r.top + 6, r.right - 6, r.bottom - 6), TextColor());
            return;
        case PartKind::customize: RibbonDrawArrow(m_surface, (r.left + r.right) / 2, r.top + 9, TextColor()); return;
        case PartKind::tabButton: {
            // Layout gives tab buttons no strips, so their pictures come from this fixed pair, the
            // same one the collapsed panels use for their icons.
            const VQRibbonImageStrips panelImages{516, 517, 16, 32};
            if (part.element)
                DrawImage(panelImages, false, part.element->smallImage, r.left + 3, r.top + 3, IsEnabled(part.command));
            return;
        }
        case PartKind::galleryItem: {
            const VQRibbonElement& gallery = *part.element;
            VQFrameRect(m_surface, VQRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), kFrameRgb);
            // Pictures the gallery carries itself come first. Otherwise DrawGalleryPicture shows
            // the item from the resource strip or by its name, and an item with neither keeps its
            // empty frame.
            if (gallery.galleryPictures && size_t(part.item) < gallery.galleryPictures->pictures.size()) {
                const auto& picture = gallery.galleryPictures->pictures[size_t(part.item)];
                const int32_t size = gallery.galleryPictures->size;
                const int32_t left = (r.left + r.right - size) / 2, top = (r.top + r.bottom - size) / 2;
                for (int32_t y = 0; y < size; ++y)
                    for (int32_t x = 0; x < size; ++x) {
                        // Tested for each pixel, because a picture may be larger than its cell or
                        // hang over the edge of the surface, and PixelRef must only be given a
                        // place inside it.
                        if (!RibbonPointIn(m_surface.Clip(r), left + x, top + y)) continue;
                        uint32_t& out = m_surface.PixelRef(left + x, top + y);
                        // The pixels lie row by row, so with a size of 48 the fourth pixel of the
                        // third row is at 2 * 48 + 3 = 99. Their colours are premultiplied by
                        // alpha and are blended over what is already there.
                        out = 0xFF000000u | VQBlendPremultiplied(picture[size_t(y) * size_t(size) + size_t(x)], out);
                    }
            } else if (size_t(part.item) < gallery.items.size()) {
                DrawGalleryPicture(gallery, part.item, r);
            }
            return;
        }
        case PartKind::galleryDropDown: {
            // Grey when it has nothing to open.
            const bool opens = enabled && GalleryOpens(*part.element);
            const uint32_t rgb = opens ? TextColor() : (m_look ? m_look->GetColors().grayText : 0xA0A0A0);
            const int32_t middle = (r.left + r.right) / 2;
            RibbonDrawArrow(m_surface, middle, r.top + 7, rgb);
            RibbonDrawArrow(m_surface, middle, r.bottom - 11, rgb);
            return;
        }
        case PartKind::openPanel: {
            // A face of its own over the panels it covers, framed like a popup.
            if (m_look) m_look->FillBar(m_surface, VQVisualManager::Bar::ribbon, {r, 0, 0});
            else m_surface.FillRect(r, kNoLookFace);
            VQHighlightRect(m_surface, r, 15, 0xFFFFFF);
            const uint32_t* separator = m_look ? m_look->GetColors().separator : nullptr;
            for (const VQRect& line : m_openPanelSeparators)
                m_surface.FillRect(line, separator ? separator[0] : kFrameRgb);
            VQFrameRect(m_surface, r, kFrameRgb);
            return;
        }
        case PartKind::collapsedPanel: {
            // The panel's icon over its name and a drop-down arrow.
            const VQRibbonImageStrips panelImages{516, 517, 16, 32};
            VQFrameRect(m_surface, r, kFrameRgb);
            DrawImage(panelImages, false, part.panel->icon, (r.left + r.right - 16) / 2, r.top + 11);
            const int32_t labelWidth = text.Measure(part.panel->name);
            DrawText((r.left + r.right - labelWidth) / 2, r.top + 38, part.panel->name, true, r);
            RibbonDrawArrow(m_surface, (r.left + r.right) / 2, r.top + 40 + text.GetLineHeight(), TextColor());
            return;
        }
        case PartKind::slider: {
            const VQRibbonElement& slider = *part.element;
            const int32_t zoom = slider.zoomButtons ? kZoomButton : 0;
            // The track lies between the zoom buttons, if there are any. SetSliderPosition works
            // out the same left edge from the pressed point, so the two must change together.
            const int32_t left = r.left + zoom, right = r.right - kItemGap - zoom;
            const int32_t middle = (r.top + r.bottom) / 2;
            m_surface.FillRect(VQRect(left, middle - 1, right, middle + 1), kFrameRgb);
            if (slider.zoomButtons) {
                m_surface.FillRect(VQRect(r.left + 3, middle - 1, r.left + 10, middle), TextColor());
                m_surface.FillRect(VQRect(right + 3, middle - 1, right + 10, middle), TextColor());
                m_surface.FillRect(VQRect(right + 6, middle - 4, right + 7, middle + 3), TextColor());
            }
            const int64_t span = int64_t(slider.maximum) - slider.minimum;
            // The thumb is 6 pixels wide, so it travels over the track less 6. On a track of 106
            // pixels, position 50 in a range of 0 to 100 puts it 50 pixels from the left. An empty
            // range keeps it at the left end instead of dividing by 0.
            const int64_t offset = span > 0 ? (int64_t(std::clamp(slider.position, slider.minimum, slider.maximum)) -
                                               slider.minimum) * (right - left - 6) / span
                                            : 0;
            const int32_t thumb = left + int32_t(offset);
            m_surface.FillRect(VQRect(thumb, middle - 6, thumb + 6, middle + 6), 0xFFFFFF);
            VQFrameRect(m_surface, VQRect(thumb, middle - 6, thumb + 6, middle + 6), kFrameRgb);
            return;
        }
        default: break;
    }
    // Reached by parts without a case of their own above; one that has no element has nothing more
    // to show.
    if (!part.element) return;
    const VQRibbonElement& element = *part.element;
    const VQRibbonImageStrips& strips = *part.strips;
    // A check box is left out because it shows its state with its own mark.
    if (IsChecked(part.command) && element.kind != VQRibbonElementKind::CheckBox)
        VQHighlightRect(m_surface, r, 35, m_look ? m_look->GetColors().menuBarButtonBorder : 0x3986CE);
    if (part.large) {
        // Only the frame is painted, since the items and the drop-down are parts of their own that
        // follow in the list.
        if (element.kind == VQRibbonElementKind::Gallery) {
            VQFrameRect(m_surface, r, kFrameRgb);
            return;
        }
        const int32_t imageSize = element.kind == VQRibbonElementKind::ColorButton ? 32 : strips.largeSize;
        const int32_t imageLeft = (r.left + r.right - imageSize) / 2;
        if (element.kind == VQRibbonElementKind::ColorButton) {
            const VQRect swatch(imageLeft, r.top + 3, imageLeft + 32, r.top + 35);
            // IsLarge accepts a colour button only when it has a picker, so the pointer is used
            // without a test here, unlike for the small button further down.
            m_surface.FillRect(swatch, element.colorPicker->initialColor);
            VQFrameRect(m_surface, swatch, 0xC5C5C5);
        } else {
            DrawImage(strips, true, element.largeImage, imageLeft, r.top + 3, enabled);
        }
        const int32_t labelWidth = text.Measure(element.label);
        DrawText((r.left + r.right - labelWidth) / 2, r.top + 3 + imageSize + 3, element.label, enabled, r);
        // The list's arrow in the row under the label, the part that opens the list.
        if (element.kind == VQRibbonElementKind::UndoButton)
            RibbonDrawArrow(m_surface, (r.left + r.right) / 2, UndoArrowTop(part) + 4, TextColor());
        return;
    }
    int32_t x = r.left + kItemGap;
    switch (element.kind) {
        case VQRibbonElementKind::CheckBox: {
            const VQRect box(x, r.top + (kRowHeight - kCheckBoxSize) / 2, x + kCheckBoxSize,
                             r.top + (kRowHeight - kCheckBoxSize) / 2 + kCheckBoxSize);
            m_surface.FillRect(box, 0xFFFFFF);
            VQFrameRect(m_surface, box, kFrameRgb);
            if (IsChecked(part.command)) m_surface.FillRect(VQRect(box.left + 3, box.top + 3, box.right - 3, box.bottom - 3), 0x203040);
            DrawText(box.right + kItemGap, textTop, element.label, enabled, r);
            return;
        }
        case VQRibbonElementKind::ColorButton: {
            const VQRect swatch(x, r.top + 3, x + kSwatch, r.top + 3 + kSwatch);
            m_surface.FillRect(swatch, element.colorPicker ? element.colorPicker->initialColor : 0);
            VQFrameRect(m_surface, swatch, 0xC5C5C5);
            // On a toolbar a colour button is 22 + 10 = 32 pixels wide, which holds the swatch and
            // the arrow but no label, so the label is left out at that width.
            if (!element.label.empty() && r.right - r.left > kToolbarButton + kArrowWidth)
                DrawText(swatch.right + kItemGap, textTop, element.label, enabled, r);
            RibbonDrawArrow(m_surface, r.right - kArrowWidth / 2 - 1, r.top + 10, TextColor());
            return;
        }
        case VQRibbonElementKind::Edit:
        case VQRibbonElementKind::ComboBox:
        case VQRibbonElementKind::FontComboBox:
        case VQRibbonElementKind::DateTime:
        case VQRibbonElementKind::Label:
            // The label; the box is the window's native control.
            DrawText(r.left, textTop, element.label, enabled, r);
            return;
        default: break;
    }
    // Buttons, in a panel or on a toolbar.
    const bool onToolbar = r.right - r.left <= kToolbarButton + kArrowWidth && element.label.size() > 0 &&
                           RowWidth(element, strips) > r.right - r.left;
    // onToolbar is worked out from the width: the part is no wider than a toolbar button and too
    // narrow for its full row with the label. Such a button shows its picture only, 3 pixels from
    // the left.
    if (element.smallImage >= 0) {
        DrawImage(strips, false, element.smallImage, onToolbar ? r.left + 3 : x,
                  r.top + (kRowHeight - strips.smallSize) / 2, enabled);
        x += strips.smallSize + kItemGap;
    }
    if (!onToolbar) DrawText(x, textTop, element.label, enabled, r);
    if (HasArrow(element)) RibbonDrawArrow(m_surface, r.right - kArrowWidth / 2 - 1, r.top + 10, TextColor());
}

// The order is what makes the layers: face, caption strip, context bands, category with its
// separators, parts, title and last the caption movie, each covering what came before.
void VQRibbonView::Draw() {
    if (m_width <= 0 || m_height <= 0) return;
    const VQRect bar(0, 0, m_width, m_height);
    if (m_look) m_look->FillBar(m_surface, VQVisualManager::Bar::ribbon, {bar, 0, 0});
    else m_surface.FillRect(bar, kNoLookFace);
    // The caption strip a shade darker than the bar.
    VQHighlightRect(m_surface, VQRect(0, 0, m_width, m_captionHeight), 20, 0x000000);
    for (size_t i = 0; i < m_contextBands.size(); ++i) {
        const auto& [rect, rgb] = m_contextBands[i];
        // A band with colour number 0 gets no tint, but its caption is still written.
        if (rgb) VQHighlightRect(m_surface, rect, 60, rgb);
        const std::string& caption = m_contextTexts[i].second;
        const int32_t width = VQRibbonText::Get().Measure(caption);
        DrawText((rect.left + rect.right - width) / 2, (m_captionHeight - VQRibbonText::Get().GetLineHeight()) / 2,
                 caption, true, rect);
    }
    const VQRibbonCategory* active = m_model.GetActiveCategory();
    if (active) {
        VQHighlightRect(m_surface, m_categoryRect, 15, 0xFFFFFF);
        VQFrameRect(m_surface, VQRect(m_categoryRect.left, m_categoryRect.top, m_categoryRect.right, m_categoryRect.bottom),
                  kFrameRgb);
        const uint32_t* separator = m_look ? m_look->GetColors().separator : nullptr;
        for (const VQRect& r : m_panelSeparators) {
            // The separator's rectangle is 4 pixels wide; only its two middle columns are painted,
            // side by side in the look's two separator colours.
            m_surface.FillRect(VQRect(r.left + 1, r.top, r.left + 2, r.bottom), separator ? separator[0] : kFrameRgb);
            m_surface.FillRect(VQRect(r.left + 2, r.top, r.left + 3, r.bottom), separator ? separator[1] : 0xFFFFFF);
        }
        for (const VQRect& r : m_columnSeparators) m_surface.FillRect(r, separator ? separator[0] : kFrameRgb);
    }
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const Part& part = m_parts[i];
        // The highlight goes under the part, so pictures and text stay clear. A pressed part loses
        // its strong highlight while the pointer is off it, which shows that a release there would
        // not run it.
        if (int(i) == m_pressed && int(i) == m_hot) VQHighlightRect(m_surface, part.rect, 50, 0xFFFFFF);
        else if (int(i) == m_hot && part.kind != PartKind::tab) VQHighlightRect(m_surface, part.rect, 30, 0xFFFFFF);
        DrawPart(part);
    }
    // No category shown: the workspace's title where the categories would be.
    if (!active && m_title && m_title->GetWidth() > 0) {
        const int32_t left = m_tabsLeft + 10, top = m_height - m_title->GetHeight() - 2;
        // TitleColor reads the pixels already on the surface, so the bar's face has to be painted
        // before and the title must not be.
        m_title->DrawOnto(m_surface, left, top,
                          TitleColor(VQRect(left, top, left + m_title->GetWidth(), top + m_title->GetHeight())));
    }
    // The caption movie is laid over everything.
    if (m_caption && m_caption->IsLoaded()) m_caption->DrawOnto(m_surface, 0, 0);
}

uint32_t VQRibbonView::TitleColor(const VQRect& rect) const {
    // The title movie's white is kept where it stands out; over a pale strip (the Silver
    // looks, the framework's plain face) the white title would vanish, so it takes the
    // look's text colour.
    const VQRect r = m_surface.Clip(rect);
    uint64_t luma = 0, count = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x, ++count) {
            const uint32_t rgb = m_surface.Rgb(x, y);
            // The weights add up to 1000, so the sum is divided by the pixel count and by 1000 to
            // give 0 to 255. The plain face 0xF0F0F0 gives 240, above the limit of 200, so the
            // title takes the text colour there; an empty rectangle gives 0 and keeps white.
            luma += 299 * ((rgb >> 16) & 0xFF) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF);
        }
    const uint64_t average = count ? luma / count / 1000 : 0;
    return average > kPaleTitleStrip ? TextColor() : 0xFFFFFF;
}

void VQRibbonView::RedrawCaption() {
    // CatchUp paints by itself when it has to lay out again, so Draw is needed only when it did
    // not.
    if (!CatchUp()) Draw();
}

// ---- the mouse ----

std::pair<const VQRibbonElement*, const VQRibbonImageStrips*> VQRibbonView::FindElement(int32_t commandId) const {
    // Command 0 means no command at all, and searching for it could find an unrelated element
    // whose id was never set.
    if (commandId == 0) return {nullptr, nullptr};
    for (size_t i = 0; i < m_model.GetCategoryCount(); ++i) {
        VQRibbonCategory& category = m_model.GetCategory(i);
        // The first category that holds the command wins, hidden ones included. Its strips are
        // returned along with the element, because the element's image index has a meaning only in
        // them.
        if (const VQRibbonElement* element = category.Find(commandId)) return {element, &category.strips};
    }
    return {nullptr, nullptr};
}

// The pointer leads into m_parts and is good only until the next layout. Null means that no part
// lies under the point.
const VQRibbonView::Part* VQRibbonView::HitTest(int32_t x, int32_t y) const {
    // Later parts lie over earlier ones (gallery items over their frame).
    for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it)
        if (RibbonPointIn(it->rect, x, y)) return &*it;
    return nullptr;
}

// OnMouse passes this to the caption movie, which gets the mouse first, so that the movie knows
// when a quick access button lies under the pointer.
bool VQRibbonView::OnQuickAccess(int32_t x, int32_t y) const {
    const Part* part = HitTest(x, y);
    return part && (part->kind == PartKind::quickAccess || part->kind == PartKind::customize);
}

// Asked both for the width and for the painting of a button, so the arrow's 10 pixels are set
// aside exactly when it is drawn.
bool VQRibbonView::HasArrow(const VQRibbonElement& element) {
    return element.menuId != 0 || !element.subItems.empty() || element.kind == VQRibbonElementKind::UndoButton;
}

int32_t VQRibbonView::UndoArrowTop(const Part& part) {
    // Below the picture and its label, as a large button draws them.
    const int32_t imageSize = part.strips ? part.strips->largeSize : 32;
    // Follows the offsets DrawPart uses for a large button. With the part's top at 70, a 32-pixel
    // picture and a line height of 13 this gives 70 + 3 + 32 + 3 + 13 + 1 = 122; from there down a
    // press belongs to the arrow.
    return part.rect.top + 3 + imageSize + 3 + VQRibbonText::Get().GetLineHeight() + 1;
}

bool VQRibbonView::OnUndoListArrow(const Part& part, int32_t x, int32_t y) {
    // The picture and the label are the button; the arrow's row (or a small button's
    // arrow at its right) opens the list.
    if (part.large) return y >= UndoArrowTop(part);
    return x >= part.rect.right - kArrowWidth;
}

// Runs what a completed press means for the part. Cases that return have done all there is to do;
// those that break go on to the last line, which posts the command. Some cases lay the bar out
// again, so the part passed in must be a copy and not an entry of m_parts.
void VQRibbonView::Press(const Part& part, int32_t x, int32_t y) {
    switch (part.kind) {
        case PartKind::tab:
            // Switching tabs posts no command. Only the layout is renewed here, as OnMouse paints
            // after a release.
            m_model.Activate(const_cast<VQRibbonCategory*>(part.category));
            Layout();
            return;
        case PartKind::slider:
            // The thumb goes where the track was pressed; the command tells the handler.
            SetSliderPosition(part, x);
            break;
        case PartKind::galleryItem:
            // All items of a gallery post the same command, so the choice has to be stored before
            // posting for the handler to know which one was meant.
            const_cast<VQRibbonElement*>(part.element)->selectedItem = part.item;
            break;
        case PartKind::collapsedPanel:
            // The panel opens in full, with its edits, spinners and boxes.
            m_openPanel = part.panel;
            // With the model's revision unchanged, Layout takes m_openPanel as the panel to show
            // and lays it over its button.
            Layout();
            return;
        case PartKind::openPanel: return;
        case PartKind::galleryDropDown:
            if (IsEnabled(part.command)) OpenGallery(part);
            return;
        case PartKind::element:
        case PartKind::tabButton:  // a tab-row button with items is a menu button (an application menu)
            if (part.element && part.element->kind == VQRibbonElementKind::UndoButton) {
                // The button undoes one step; its arrow opens the list of steps.
                auto* button = const_cast<VQRibbonElement*>(part.element);
                // Drops an earlier pick from this button's list, so that a press on the button
                // itself is not taken for that number of steps.
                button->actionsPicked = -1;
                // With an empty list the arrow acts like the rest of the button, and the command
                // is posted for a single step.
                if (IsEnabled(part.command) && !button->items.empty() && OnUndoListArrow(part, x, y)) {
                    OpenUndoList(part);
                    return;
                }
                break;
            }
            // True also means that a menu was shown and nothing was chosen, and then the button's
            // own command must not be posted.
            if (part.element && IsEnabled(part.command) && OpenDropDown(part)) return;
            break;
        case PartKind::customize:
        case PartKind::none: return;
        default: break;
    }
    // Both 0 and -1 stand for no command, and one that is disabled is never posted.
    if (part.command != 0 && part.command != -1 && IsEnabled(part.command) && m_postCommand) m_postCommand(part.command);
}

bool VQRibbonView::GalleryOpens(const VQRibbonElement& gallery) {
    const size_t count = gallery.galleryPictures ? gallery.galleryPictures->pictures.size() : gallery.items.size();
    // The menu is built from the item names, so there must be a name for each picture: 12 pictures
    // with 12 names open, 12 pictures with 5 names do not.
    return count > 0 && gallery.items.size() >= count;
}

void VQRibbonView::OpenGallery(const Part& part) {
    auto* gallery = const_cast<VQRibbonElement*>(part.element);
    if (!GalleryOpens(*gallery) || !m_showPanelMenu) return;
    // Every item, the row's hidden ones too; the chosen one is pressed as in the row.
    std::vector<MenuItem> menu;
    for (size_t i = 0; i < gallery->items.size(); ++i)
        menu.push_back({gallery->items[i], gallery->id, true, int32_t(i) == gallery->selectedItem});
    // The callback returns the position of the chosen entry in the list it was given; a negative
    // number or one past the end is taken as no choice.
    const int chosen = m_showPanelMenu(part.rect.left, part.rect.bottom, menu);
    if (chosen < 0 || size_t(chosen) >= menu.size()) return;
    // Stored and painted before the command is posted, so both the bar and the handler already
    // have the new choice.
    gallery->selectedItem = chosen;
    Draw();
    if (m_postCommand) m_postCommand(gallery->id);
}

void VQRibbonView::OpenUndoList(const Part& part) {
    auto* button = const_cast<VQRibbonElement*>(part.element);
    if (button->items.empty() || !m_showPanelMenu) return;
    std::vector<MenuItem> menu;
    for (const std::string& action : button->items) menu.push_back({action, button->id, true, false});
    // All entries carry the same command, so the number of steps travels in the button: the third
    // entry, index 2, sets actionsPicked to 3 for the command to take. A negative answer is
    // refused by VQPickUndoAction, and nothing is posted.
    const int chosen = m_showPanelMenu(part.rect.left, part.rect.bottom, menu);
    // Picking the n-th entry undoes the n newest steps in one command.
    if (!VQPickUndoAction(*button, chosen)) return;
    if (m_postCommand) m_postCommand(button->id);
}

// The result tells Press whether the element is a drop-down at all, not whether something was
// chosen. It is false only for elements without a picker or menu items, whose own command Press
// then posts.
bool VQRibbonView::OpenDropDown(const Part& part) {
    auto* element = const_cast<VQRibbonElement*>(part.element);
    std::vector<MenuItem> menu;
    std::vector<uint32_t> colors;  // a colour picker's colour of each item
    if (element->colorPicker) {
        // A colour button offers its automatic colour, its "none" item and the palette;
        // the chosen colour becomes the button's swatch.
        const VQRibbonColorPicker& picker = *element->colorPicker;
        const uint32_t current = picker.initialColor;
        // Fills the menu and the colour list in step, so one chosen index fits both. An entry is
        // marked as current only if it carries the button's own command, which normally leaves the
        // "none" item unmarked.
        auto add = [&](const std::string& label, int32_t command, uint32_t rgb) {
            std::string plain = label;
            std::erase(plain, '&');
            menu.push_back({plain, command, IsEnabled(command), rgb == current && command == element->id});
            colors.push_back(rgb);
        };
        if (!picker.automaticLabel.empty()) add(picker.automaticLabel, element->id, picker.automaticColor);
        // The "none" item has a command of its own, and 0xFFFFFFFF stands in its colour slot to
        // say that it brings no colour.
        if (picker.noneCommandId != 0) add(picker.noneLabel, picker.noneCommandId, 0xFFFFFFFFu);
        for (auto group : {VQRibbonThemeColors(), VQRibbonColorVariations(), VQRibbonStandardColors()})
            for (const VQRibbonPaletteColor& color : group) add(color.name, element->id, color.rgb);
    } else if (element->kind == VQRibbonElementKind::Button && !element->subItems.empty()) {
        // A menu button opens its items.
        for (const VQRibbonElement& item : element->subItems)
            menu.push_back({item.label, item.id, IsEnabled(item.id), IsChecked(item.id)});
    } else {
        return false;
    }
    if (!m_showPanelMenu) return true;
    const int chosen = m_showPanelMenu(part.rect.left, part.rect.bottom, menu);
    if (chosen < 0 || size_t(chosen) >= menu.size() || !menu[size_t(chosen)].enabled) return true;
    // The colour list is empty for a menu button, and the "none" item's marker leaves the swatch
    // as it was. For a real colour the swatch changes before the command is posted, so the handler
    // finds the new colour in the picker.
    if (!colors.empty() && colors[size_t(chosen)] != 0xFFFFFFFFu) {
        element->colorPicker->initialColor = colors[size_t(chosen)];
        Draw();
    }
    if (m_postCommand) m_postCommand(menu[size_t(chosen)].command);
    return true;
}

// Moves the thumb to the pressed point and tells whether the value changed; a move of a few pixels
// may well give the same position.
bool VQRibbonView::SetSliderPosition(const Part& part, int32_t x) {
    auto* slider = const_cast<VQRibbonElement*>(part.element);
    const int32_t zoom = slider->zoomButtons ? kZoomButton : 0;
    // The 6 pixels of the thumb's width come off the right end, so the last place it can stand is
    // the maximum. A slider with no track left is refused before the division.
    const int32_t left = part.rect.left + zoom, right = part.rect.right - kItemGap - zoom - 6;
    if (right <= left) return false;
    const int64_t span = int64_t(slider->maximum) - slider->minimum;
    // On a track of 100 pixels with a range of 0 to 200, a press 25 pixels in gives 0 + 200 * 25 /
    // 100 = 50. Points beyond either end give the minimum or the maximum, and the 64-bit span
    // keeps the product from overflowing.
    const int32_t position = int32_t(slider->minimum + span * std::clamp(x - left, 0, right - left) / (right - left));
    if (position == slider->position) return false;
    slider->position = position;
    return true;
}

// Follows a slider from press (event 4) over moves (3) to release (5). True means that the event
// is used up and OnMouse must not treat it as a click as well. Call it only while m_sliderChange
// is set.
bool VQRibbonView::SliderDrag(int32_t x, int32_t y, int event, bool& changed) {
    if (event == 4) {
        const Part* part = HitTest(x, y);
        // A press on anything else, or on a slider whose command is off, starts no drag and goes
        // the ordinary way through OnMouse.
        if (!part || part->kind != PartKind::slider || !IsEnabled(part->command)) return false;
        m_sliderCommand = part->command;
        m_pressed = m_hot = int(part - m_parts.data());
        SetSliderPosition(*part, x);
        changed = true;
        // Called last, because the handler may lay the bar out again and part would then point
        // into a list that is gone. The flag is true while the drag goes on and false when it
        // ends.
        m_sliderChange(part->command, true);
        return true;
    }
    // Without a drag under way, moves and releases are left to OnMouse.
    if (m_sliderCommand == 0 || (event != 3 && event != 5)) return false;
    // Looked up at each step: a command the drag ran may have laid the bar out again.
    const auto part = std::find_if(m_parts.begin(), m_parts.end(), [this](const Part& p) {
        return p.kind == PartKind::slider && p.command == m_sliderCommand;
    });
    // At the release the drag is ended before the handler runs; during a move the same value is
    // simply put back.
    const int32_t command = std::exchange(m_sliderCommand, event == 5 ? 0 : m_sliderCommand);
    // Gone from the bar (its category went): the drag still ends where it was.
    const bool moved = part != m_parts.end() && SetSliderPosition(*part, x);
    // The release is reported even when the value did not change or the slider has left the bar,
    // so the handler can count on an end for each drag. A move is reported only when the value
    // changed.
    if (event == 5) {
        m_pressed = -1;
        changed = true;
        m_sliderChange(command, false);
    } else if (moved) {
        changed = true;
        m_sliderChange(command, true);
    }
    return true;
}

// Offers the event to the caption movie first, then to a slider drag, and only then handles it as
// hover, press or release. It returns the cursor the movie asked for, and changed tells the caller
// that the bar was painted again.
int VQRibbonView::OnMouse(int32_t x, int32_t y, int event, bool leftDown, bool& changed) {
    // Must come before any hit test, because the parts of an outdated layout may point to elements
    // the model no longer has.
    changed = CatchUp();
    int cursor = 0;
    if (m_caption && m_caption->IsLoaded() && !m_caption->GetButtons().IsDisabled()) {
        const VQRibbonCaptionMovie::MouseAnswer answer = m_caption->OnMouse(x, y, event, leftDown, OnQuickAccess(x, y));
        cursor = answer.cursor;
        if (!answer.toBase) {
            // The movie has kept the event for itself. A press begun on a part is dropped, so a
            // later release over that part does not run its command.
            if (m_pressed != -1) changed = true;
            m_pressed = -1;
            return cursor;
        }
    }
    if (m_sliderChange && SliderDrag(x, y, event, changed)) {
        if (changed) Draw();
        return cursor;
    }
    const Part* part = HitTest(x, y);
    const int index = part ? int(part - m_parts.data()) : -1;
    if (event == 3) {
        if (index != m_hot) {
            m_hot = index;
            changed = true;
        }
    } else if (event == 4) {
        m_pressed = index;
        m_hot = index;
        changed = true;
    } else if (event == 5) {
        // Kept aside because closing the panel or running the press can lay the bar out again,
        // which resets m_pressed.
        const int pressed = m_pressed;
        m_pressed = -1;
        changed = true;
        // A press beside an open panel closes it; a command chosen in it closes it too,
        // as a menu's does (its native controls are the toolkit's and leave it open).
        const bool inOpenPanel = m_openPanel && index >= 0 && size_t(index) >= m_openPanelFirstPart;
        // A copy, because CloseOpenPanel and Press can rebuild m_parts, after which part would no
        // longer point to anything valid.
        const Part target = part ? *part : Part();
        if (m_openPanel && !inOpenPanel) CloseOpenPanel();
        // Both numbers come from the list as it was before the panel closed, so they can still be
        // compared. A release over another part than the one pressed runs nothing.
        if (pressed >= 0 && pressed == index) {
            Press(target, x, y);
            // A press on the panel's bare face leaves it open; one on any other part inside closes
            // it after the press has run.
            if (inOpenPanel && target.kind != PartKind::openPanel) CloseOpenPanel();
        }
    }
    if (changed) Draw();
    return cursor;
}

void VQRibbonView::OnMouseLeave(bool& changed) {
    // A press stays until its button comes up (the toolkit reports a leave when the
    // window takes the mouse).
    changed = CatchUp() || m_hot != -1;
    m_hot = -1;
    if (m_caption && m_caption->IsLoaded()) {
        m_caption->OnMouseLeave();
        changed = true;
    }
    if (changed) Draw();
}

// The menu depends on what lies under the point: the customise button lists the toolbar's
// commands, a toolbar button offers its removal, and an element or a slider offers to be added. An
// empty list means no menu.
std::vector<VQRibbonView::MenuItem> VQRibbonView::GetContextMenu(int32_t x, int32_t y) {
    std::vector<MenuItem> menu;
    CatchUp();
    const Part* part = HitTest(x, y);
    if (!part) return menu;
    if (part->kind == PartKind::customize) {
        // Serves as a heading: OnContextMenuChoice leaves the toolbar alone for kNoChange.
        menu.push_back({"Customize Quick Access Toolbar", kNoChange, true, false});
        for (int32_t command : m_model.GetQuickAccess()) {
            auto [element, strips] = FindElement(command);
            const std::string label = element ? (element->label.empty() ? element->tooltip : element->label) : "";
            // The sign tells a toggled command from the other choices: command 300 is listed as
            // -300. All entries are checked, because the list holds just what is in the toolbar
            // now.
            menu.push_back({label, -command, true, true});
        }
        return menu;
    }
    if (part->command == 0 || part->command == -1) return menu;
    if (part->kind == PartKind::quickAccess) {
        menu.push_back({"Remove from Quick Access Toolbar", kRemoveFromQuickAccess, true, false});
    } else if (part->kind == PartKind::element || part->kind == PartKind::slider) {
        // Offered but disabled when the toolbar already has the command, so it cannot be added
        // twice.
        menu.push_back({"Add to Quick Access Toolbar", kAddToQuickAccess, !m_model.IsInQuickAccess(part->command), false});
    }
    // The add and remove choices do not name a command, so it is kept here until
    // OnContextMenuChoice asks for it.
    if (!menu.empty()) m_menuCommand = part->command;
    return menu;
}

std::string VQRibbonView::GetTooltip(int32_t x, int32_t y) {
    CatchUp();
    const Part* part = HitTest(x, y);
    if (!part) return {};
    switch (part->kind) {
    case PartKind::galleryItem:
        // A gallery item shows its own name, as the command's text would be the same for each of
        // them. An item with a picture but no name gives an empty tip.
        return size_t(part->item) < part->element->items.size() ? part->element->items[size_t(part->item)]
                                                                : std::string();
    case PartKind::collapsedPanel: return part->panel->name;
    case PartKind::customize: return "Customize Quick Access Toolbar";
    case PartKind::element:
    case PartKind::galleryDropDown:
    case PartKind::slider:
    case PartKind::quickAccess:
    case PartKind::tabButton: break;
    default: return {};
    }
    const std::string prompt = VQRibbonCommandPrompt(part->command);
    std::string title = part->element ? part->element->tooltip : std::string();
    // The title is looked for in three places: the element's own tooltip, then the label in the
    // command's prompt, and last the element's label. Its '&' signs are removed whichever place it
    // came from.
    if (title.empty()) title = VQRibbonLabelFromPrompt(prompt);
    if (title.empty() && part->element) title = part->element->label;
    std::erase(title, '&');
    // The status-bar text is the prompt's first line; a prompt without one is a title only.
    const size_t newline = prompt.find('\n');
    const std::string description = newline == std::string::npos ? std::string() : prompt.substr(0, newline);
    if (title.empty()) return description;
    // The title "Copy" with the description "Copies the selection" gives two lines; when both
    // texts are equal, only one is shown.
    return description.empty() || description == title ? title : title + "\n" + description;
}

void VQRibbonView::OnContextMenuChoice(int32_t command) {
    bool changedToolbar = false;
    if (command == kAddToQuickAccess) changedToolbar = m_model.AddToQuickAccess(m_menuCommand);
    else if (command == kRemoveFromQuickAccess) changedToolbar = m_model.RemoveFromQuickAccess(m_menuCommand);
    else if (command < 0 && command != kNoChange) {
        // A command of the customise list: toggled in the toolbar.
        const int32_t toggled = -command;
        changedToolbar = m_model.IsInQuickAccess(toggled) ? m_model.RemoveFromQuickAccess(toggled)
                                                          : m_model.AddToQuickAccess(toggled);
    }
    // Forgotten after each choice, so a later one cannot act on the command of an earlier menu.
    m_menuCommand = 0;
    if (changedToolbar) Update();
}

// ---- places ----

VQRect VQRibbonView::GetTabRect(const VQRibbonCategory& category) const {
    // Only visible categories have a tab part; for a hidden one the rectangle is empty.
    for (const Part& part : m_parts)
        if (part.kind == PartKind::tab && part.category == &category) return part.rect;
    return VQRect(0, 0, 0, 0);
}

VQRect VQRibbonView::GetElementRect(int32_t commandId) const {
    // Finds only what is laid out now: elements of the active category that are not inside a
    // collapsed panel. A gallery is not found by its id, because its frame carries command 0 and
    // its items and drop-down are of other kinds.
    for (const Part& part : m_parts)
        if ((part.kind == PartKind::element || part.kind == PartKind::slider) && part.command == commandId)
            return part.rect;
    return VQRect(0, 0, 0, 0);
}

VQRect VQRibbonView::GetTabButtonRect(size_t index) const {
    const std::vector<VQRibbonElement>& buttons = m_model.GetTabButtons();
    if (index >= buttons.size()) return VQRect(0, 0, 0, 0);
    // Compared by address, so the layout must match the model's present list of buttons; after a
    // change to that list, lay out first.
    for (const Part& part : m_parts)
        if (part.kind == PartKind::tabButton && part.element == &buttons[index]) return part.rect;
    return VQRect(0, 0, 0, 0);
}

VQRect VQRibbonView::GetQuickAccessRect(int32_t commandId) const {
    // Looks only at the toolbar's own buttons, so the same command in a panel does not count.
    for (const Part& part : m_parts)
        if (part.kind == PartKind::quickAccess && part.command == commandId) return part.rect;
    return VQRect(0, 0, 0, 0);
}
