/*
 * Draws a row of tabs into one pixel control and turns clicks, right clicks, drags and drops on it
 * into calls of the owner's handlers. Measure is the centre: new labels, another active tab or a
 * changed width run it, and it refills the tab rectangles that painting and hit testing read, so
 * both agree on where a tab lies. A click does not change the active tab here; the index goes out
 * through the select handler, and the owner answers with SetTabs or SetActive. CopyPixels paints
 * the tabs, while the names are overlay texts of the control.
 */
#include "studio/shell/panewindows/VQAppGalleryTabStrip.h"

#include <algorithm>

#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/shell/panes/VQGalleryTabRow.h"
#include "studio/shell/panes/VQThumbnailPainter.h"

namespace {
constexpr uint32_t kFace = VQThumbnailColours::kFace;
constexpr uint32_t kTab = 0xDCDCDC;
constexpr uint32_t kActiveTab = 0xFFFFFF;
constexpr uint32_t kEdge = 0xA0A0A0;
constexpr int32_t kTextMargin = 8;
constexpr int32_t kTabTop = 2;
// A tab cut short has narrower margins, and is never narrower than this.
constexpr int32_t kCutMargin = 3;
constexpr int32_t kMinimumTabWidth = 16;
}  // namespace

VQAppGalleryTabStrip::VQAppGalleryTabStrip(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect, Handlers handlers)
    : m_handlers(std::move(handlers)) {
    m_control = parent.AddPixels(id, rect, *this);
}

VQAppGalleryTabStrip::~VQAppGalleryTabStrip() {
    // The control was given this object as its drop client and is not owned here, so it must stop
    // calling before the strip is gone.
    if (m_control && m_dropsOn) m_control->StopDrops();
}

void VQAppGalleryTabStrip::AcceptDrops(const std::string& format, bool on) {
    // Only a change of the on state gets through; a repeated call does nothing, whatever its
    // format.
    if (!m_control || on == m_dropsOn) return;
    m_dropsOn = on;
    if (on) m_control->AcceptDrops(format, true, *this);
    else m_control->StopDrops();
}

void VQAppGalleryTabStrip::SetTabs(std::vector<std::string> labels, int32_t active) {
    m_labels = std::move(labels);
    // With three labels an active of 7 becomes 2 and -4 becomes 0. The empty list is tested first,
    // because std::clamp with an upper bound of -1 below its lower bound of 0 is undefined.
    m_active = m_labels.empty() ? -1 : std::clamp(active, 0, int32_t(m_labels.size()) - 1);
    Measure();
}

void VQAppGalleryTabStrip::SetActive(int32_t active) {
    // An index out of range leaves the active tab as it is, while SetTabs clamps it.
    if (active < 0 || active >= GetCount() || active == m_active) return;
    m_active = active;
    // The active flag is stored in each overlay text, so a repaint alone would not move it.
    Measure();
}

void VQAppGalleryTabStrip::Measure() {
    m_tabs.clear();
    const auto measure = [this](const std::string& text) {
        int32_t width = 0, height = 0;
        // Without a control the width stays 0, and a tab's natural width is then its two margins,
        // 16.
        if (m_control) m_control->MeasureText(text, width, height);
        return width;
    };
    std::vector<int32_t> natural;
    for (const std::string& label : m_labels) natural.push_back(measure(label) + 2 * kTextMargin);
    // Every tab within the strip, the widest cut short first when they do not all fit.
    int32_t stripWidth = 0, stripHeight = 0;
    if (m_control) m_control->GetSize(stripWidth, stripHeight);
    // Lets OnResized skip the fitting when the control only moved or changed its height.
    m_laidWidth = stripWidth;
    const std::vector<VQGalleryTabRow::Tab> row = VQGalleryTabRow::Layout(natural, stripWidth, kMinimumTabWidth);
    std::vector<VQToolkitOverlayText> texts;
    for (size_t i = 0; i < m_labels.size(); ++i) {
        const VQToolkitRect tab{row[i].x, kTabTop, row[i].width, kHeight - kTabTop};
        m_tabs.push_back(tab);
        // A tab of natural width 90 laid out at 60 is cut: with margins of 3 its label gets 54
        // pixels, not 44. A tab at its natural width leaves exactly its measured text.
        const int32_t margin = tab.width < natural[i] ? kCutMargin : kTextMargin;
        const std::string label = VQGalleryTabRow::FitLabel(m_labels[i], tab.width - 2 * margin, measure);
        int32_t width = 0, height = 0;
        // An empty label borrows the height of an X for the centring below; its width is not used.
        if (m_control) m_control->MeasureText(label.empty() ? std::string("X") : label, width, height);
        texts.push_back({label, tab.x + margin, tab.y + (tab.height - height) / 2, 0x000000, int32_t(i) == m_active});
    }
    if (!m_control) return;
    m_control->SetOverlayTexts(std::move(texts));
    m_control->RepaintAll();
}

void VQAppGalleryTabStrip::OnResized() {
    int32_t width = 0, height = 0;
    if (m_control) m_control->GetSize(width, height);
    if (width != m_laidWidth) Measure();
}

int32_t VQAppGalleryTabStrip::HitTest(int32_t x, int32_t y) const {
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        const VQToolkitRect& tab = m_tabs[i];
        // The test takes the strip's whole height, so the two rows above a tab count as the tab.
        // The right edge is outside: a tab at 10 that is 50 wide takes x from 10 to 59.
        if (x >= tab.x && x < tab.x + tab.width && y >= 0 && y < kHeight) return int32_t(i);
    }
    return -1;
}

VQToolkitRect VQAppGalleryTabStrip::TabRect(int32_t tab) const {
    return tab >= 0 && tab < int32_t(m_tabs.size()) ? m_tabs[size_t(tab)] : VQToolkitRect{};
}

void VQAppGalleryTabStrip::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                      size_t stride) {
    const VQPaneTarget target{x, y, width, height, rgb, stride};
    VQFillPanePixels(target, x, y, width, height, kFace);
    int32_t controlWidth = 0, controlHeight = 0;
    if (m_control) m_control->GetSize(controlWidth, controlHeight);
    // The base line on row 23 comes before the tabs, as the fills overlap on purpose. An inactive
    // tab is filled from row 3 to 22 and keeps the line; the active one's fill goes on over row 23
    // and opens it.
    VQFillPanePixels(target, 0, kHeight - 1, controlWidth, 1, kEdge);
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        const VQToolkitRect& tab = m_tabs[i];
        const bool active = int32_t(i) == m_active;
        VQFillPanePixels(target, tab.x, tab.y, tab.width, tab.height, kEdge);
        // The active tab opens into its page: no edge below it.
        VQFillPanePixels(target, tab.x + 1, tab.y + 1, tab.width - 2, tab.height - (active ? 0 : 2),
                         active ? kActiveTab : kTab);
    }
}

void VQAppGalleryTabStrip::OnMouse(int32_t x, int32_t y, int event, bool /*leftDown*/) {
    if (event != 4) return;
    const int32_t tab = HitTest(x, y);
    if (tab >= 0 && tab != m_active && m_handlers.select) m_handlers.select(tab);
}

void VQAppGalleryTabStrip::OnContextMenu(int32_t x, int32_t y) {
    // A point beside the tabs is passed on as -1 here, while drags and drops there are refused.
    if (m_handlers.menu) m_handlers.menu(HitTest(x, y), x, y);
}

bool VQAppGalleryTabStrip::OnDragOver(int32_t x, int32_t y, bool files) {
    // The select handler is called again on each move until the owner has made this tab active;
    // from then on the moves over it are only accepted.
    const int32_t tab = HitTest(x, y);
    if (tab < 0) return false;
    // An asset dragged over a tab shows that tab's page.
    if (!files && tab != m_active && m_handlers.select) m_handlers.select(tab);
    return true;
}

bool VQAppGalleryTabStrip::OnDrop(int32_t x, int32_t y, const std::vector<uint8_t>& payload) {
    const int32_t tab = HitTest(x, y);
    return tab >= 0 && m_handlers.dropPayload && m_handlers.dropPayload(tab, payload);
}

bool VQAppGalleryTabStrip::OnFilesDropped(int32_t x, int32_t y, const std::vector<std::string>& paths) {
    const int32_t tab = HitTest(x, y);
    return tab >= 0 && m_handlers.dropFiles && m_handlers.dropFiles(tab, paths);
}
