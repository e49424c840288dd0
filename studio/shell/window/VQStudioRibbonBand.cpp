/*
 * Puts the drawn ribbon into a toolkit band window and carries input, commands and state between
 * the two. Mouse events go from the band to the view, and the commands that come of them are
 * posted to the frame's loop instead of being run inside the event. Changes to the categories, the
 * look or the width end in Relayout, which brings the view, the band's height and its native
 * controls back in step. A ticker plays the caption movie, stops once a tick has nothing to show,
 * and is started again by WakeCaption. After CloseWindows the object lives on without view, band
 * or movie, so the handlers test for them first.
 */
#include "studio/shell/window/VQStudioRibbonBand.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "foundation/text/VQStringTable.h"
#include "players/view/VQPlayerResourceIds.h"
#include "resources/studio/VQStudioResources.h"

namespace {

// A steady clock doesn't jump when the system time is set. Its values mean something only against
// each other, so the movie's Load and Tick must both take their time from here.
int64_t NowMilliseconds() {
    return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

// Keeps the order and drops nothing, so an index chosen in the popup is also the index in the menu
// it was made from.
std::vector<VQToolkitPopupItem> PopupItems(const std::vector<VQRibbonView::MenuItem>& menu) {
    std::vector<VQToolkitPopupItem> items;
    for (const VQRibbonView::MenuItem& item : menu) items.push_back({item.label, item.enabled, item.checked});
    return items;
}

VQToolkitBandControl BandControlOf(const VQRibbonView::NativeControl& native) {
    VQToolkitBandControl control;
    using Kind = VQRibbonView::NativeControl::Kind;
    // A kind that is none of the four named here becomes a time control.
    control.kind = native.kind == Kind::edit      ? VQToolkitBandControl::Kind::edit
                   : native.kind == Kind::combo   ? VQToolkitBandControl::Kind::combo
                   : native.kind == Kind::spinner ? VQToolkitBandControl::Kind::spinner
                   : native.kind == Kind::date    ? VQToolkitBandControl::Kind::date
                                                  : VQToolkitBandControl::Kind::time;
    // The element's id travels as the control's command and comes back in OnBandControlChanged
    // when the user changes the value.
    control.command = uint32_t(native.id);
    control.x = native.rect.left;
    control.y = native.rect.top;
    control.width = native.rect.right - native.rect.left;
    control.height = native.rect.bottom - native.rect.top;
    control.text = native.text;
    control.items = native.items;
    control.selected = native.selected;
    control.editable = native.editable;
    control.minimum = native.minimum;
    control.maximum = native.maximum;
    control.milliseconds = native.milliseconds;
    return control;
}

}  // namespace

// The order matters. The ribbon is filled before the view is made on its model, and the view
// exists before the band, which can call back into this object. The band measures the native
// controls, so the metrics reach the view only then, ahead of the first Relayout.
VQStudioRibbonBand::VQStudioRibbonBand(VQToolkitFrame& frame, VQToolkitCommandTable& commands,
                                       VQFontListThread* fonts, const VQVisualManager* look, VQWorkspaceTitle* title,
                                       Services services)
    : m_frame(frame), m_commands(commands), m_look(look), m_services(std::move(services)), m_ribbon(fonts) {
    // A build service replaces the default ribbon altogether.
    if (m_services.build) m_services.build(m_ribbon);
    else m_ribbon.BuildRibbon();
    m_ribbon.GetThemeCategories().SetChangedCallback([this] { ThemeCategoriesChanged(); });
    // A pressed caption button's command comes back through the loop, as a posted message would.
    if (m_services.captionMovie)
        m_caption = std::make_unique<VQRibbonCaptionMovie>([this](int32_t command) { PostCommand(command); });
    // A movie that can't be loaded is dropped, and the ribbon runs without one. This comes before
    // SetCaptionMovie, so the view never gets a pointer to a dropped movie.
    if (m_caption &&
        !m_caption->Load(VQStudioResources::kCaptionMovie, VQStudioResources::kMovieType, NowMilliseconds()))
        m_caption.reset();
    m_view = std::make_unique<VQRibbonView>(m_ribbon.GetModel(), [this](int32_t command) { PostCommand(command); });
    m_view->SetStripType(VQStudioResources::kPictureType);
    m_view->SetLook(m_look);
    m_view->SetCaptionMovie(m_caption.get());
    m_view->SetWorkspaceTitle(title);
    m_view->SetCommandState([this](int32_t command) { return m_services.commandState(command); });
    if (m_services.sliderChanged)
        m_view->SetSliderChange([this](int32_t command, bool thumbHeld) {
            // Slider changes don't pass through PostCommand, so the command is noted here for the
            // release that OnBandMouse records.
            m_lastPosted = command;
            // In order with the other commands, through the loop.
            VQToolkitCallAfter([change = m_services.sliderChanged, command, thumbHeld] { change(command, thumbHeld); });
        });
    m_view->SetPanelMenu([this](int32_t x, int32_t y, const std::vector<VQRibbonView::MenuItem>& menu) {
        // The view may be asked for a menu while there is no band; -1 then stands for nothing
        // chosen.
        return m_band ? m_band->ShowPopupMenu(x, y, PopupItems(menu)) : -1;
    });
    for (const VQPlayerResourceIds::HotSpot& spot : VQPlayerResourceIds::kHotSpots) {
        const VQResourceData* data = VQFindResource(spot.id, VQStudioResources::kCursorType);
        if (!data) continue;
        // The slots follow the cursor kinds of SetCursor less one. A cursor that isn't found
        // leaves its slot as it was.
        const size_t slot = spot.id == VQStudioResources::kHandCursor       ? 0
                            : spot.id == VQStudioResources::kOpenHandCursor ? 1
                                                                            : 2;
        m_cursors[slot] = VQToolkitCursor::FromPng(data->data, data->size, spot.x, spot.y);
    }
    m_band = std::make_unique<VQToolkitBandWindow>(m_frame, *this, m_commands);
    const VQToolkitBandMetrics metrics = m_band->MeasureControls();
    m_metrics = {metrics.textMargin, metrics.spinnerButtons, metrics.comboButton};
    m_view->SetNativeMetrics(m_metrics);
    int32_t width = 0, height = 0;
    m_band->GetSize(width, height);
    // The band may not have a width yet, and the view is given at least one pixel.
    m_view->Resize(std::max(width, 1));
    Relayout();
    if (m_caption) {
        // Made after the first Relayout, whose WakeCaption finds no ticker and so doesn't report a
        // change from inside the constructor.
        m_captionTicker = std::make_unique<VQToolkitTicker>([this] { TickCaption(); });
        m_captionTicker->Start(VQRibbonCaptionMovie::kTickMilliseconds);
    }
}

VQStudioRibbonBand::~VQStudioRibbonBand() { CloseWindows(); }

// Zero and negative values mean that there is no command. The last one posted is kept so that
// OnBandMouse can tell what an event led to.
void VQStudioRibbonBand::PostCommand(int32_t command) {
    if (command <= 0) return;
    m_lastPosted = command;
    m_frame.PostCommand(uint32_t(command));
}

// Only the pointer is kept here, so the look must outlive its use; Relayout passes it on to the
// view.
void VQStudioRibbonBand::SetLook(const VQVisualManager* look) {
    m_look = look;
    Relayout();
}

void VQStudioRibbonBand::SelectMainCategory(int index) {
    m_ribbon.SelectMainCategory(index);
    Relayout();
}

// Takes ids separated by commas. Those below the number of main categories are main ones, higher
// ones are context ids: with five main categories, "1,7" shows main category 1 and context 7. A
// piece that isn't a number reads as 0.
void VQStudioRibbonBand::ShowCategories(const std::string& list) {
    for (size_t start = 0; start < list.size();) {
        // Without a further comma the piece runs to the end of the list, and the next start lies
        // past it and ends the loop.
        const size_t comma = std::min(list.find(',', start), list.size());
        const int id = atoi(list.substr(start, comma - start).c_str());
        if (id >= 0 && id < m_ribbon.GetMainCategoryCount()) m_ribbon.ShowMainCategory(id);
        else if (id > 0) m_ribbon.ShowContextCategory(id);
        start = comma + 1;
    }
    Relayout();
}

// The main category is remembered only when one is in front, so showing second tools over the
// first doesn't overwrite it. It is kept by name and looked up again on the way back.
void VQStudioRibbonBand::ShowContextCategory(int32_t id, bool show) {
    VQRibbonModel& model = m_ribbon.GetModel();
    if (show) {
        // The main category in front comes back when the tools go.
        if (const VQRibbonCategory* active = model.GetActiveCategory(); active && active->contextId == 0)
            m_mainBeforeContext = active->name;
        m_ribbon.ShowContextCategory(id);
        const std::vector<VQRibbonCategory*> shown = model.FindContextCategories(id);
        if (!shown.empty()) model.Activate(shown.front());
    } else {
        m_ribbon.HideContextCategory(id);
        // A category still active after the hiding stays in front. The remembered one returns only
        // if it still exists and is visible.
        if (!model.GetActiveCategory())
            if (VQRibbonCategory* main = model.FindCategoryByName(m_mainBeforeContext); main && main->visible)
                model.Activate(main);
    }
    Relayout();
}

// The view is updated first, because the height and the native controls read after it belong to
// the new layout. Before the band is made and after CloseWindows the call does nothing.
void VQStudioRibbonBand::Relayout() {
    if (!m_view || !m_band) return;
    m_view->SetLook(m_look);
    m_view->Update();
    m_band->SetHeight(m_view->GetHeight());
    std::vector<VQToolkitBandControl> controls;
    for (const VQRibbonView::NativeControl& native : m_view->GetNativeControls())
        controls.push_back(BandControlOf(native));
    m_band->SetControls(controls);
    m_band->Repaint(0, 0, m_view->GetWidth(), m_view->GetHeight());
    WakeCaption();
}

// Called freely on input and layout; a change is reported only when the ticker really starts.
// After StopCaption it stays asleep.
void VQStudioRibbonBand::WakeCaption() {
    if (!m_captionTicker || m_captionTicker->IsRunning() || m_captionStopped || !m_frame.Exists()) return;
    m_captionTicker->Start(VQRibbonCaptionMovie::kTickMilliseconds);
    m_services.changed();
}

bool VQStudioRibbonBand::IsCaptionTicking() const { return m_captionTicker && m_captionTicker->IsRunning(); }

// Final for this object: nothing here clears the flag, so later mouse moves or layouts don't start
// the movie again.
void VQStudioRibbonBand::StopCaption() {
    m_captionStopped = true;
    if (m_captionTicker) m_captionTicker->Stop();
}

// Users go before what they use: the ticker calls into all the others, the band asks the view for
// pixels and tooltips, and the view holds a plain pointer to the movie.
void VQStudioRibbonBand::CloseWindows() {
    m_captionTicker.reset();
    m_band.reset();
    m_view.reset();
    m_caption.reset();
}

void VQStudioRibbonBand::ThemeCategoriesChanged() {
    // Opening a document rebuilds a category for each asset that describes one.
    if (m_layoutPending) return;
    // However many categories change before the loop runs, one layout follows. The flag is cleared
    // before that layout, so a change made during it posts another.
    m_layoutPending = true;
    VQToolkitCallAfter([this] {
        m_layoutPending = false;
        Relayout();
        m_services.changed();
    });
}

void VQStudioRibbonBand::SetCursor(int kind) {
    if (!m_band) return;
    // Kinds 1 to 3 take slots 0 to 2. Others, such as the 0 sent when the mouse leaves, pass null,
    // as does an empty slot.
    m_band->SetCursor(kind >= 1 && kind <= 3 ? m_cursors[size_t(kind - 1)].get() : nullptr);
}

void VQStudioRibbonBand::EnableCaptionButtons(bool enable) {
    if (!m_caption) return;
    if (enable) m_caption->EnableCaptionButtons();
    else m_caption->DisableCaptionButtons();
    // The movie may be asleep, and its new button state would not be played without a tick.
    WakeCaption();
}

void VQStudioRibbonBand::TickCaption() {
    if (!m_caption || !m_view || !m_band || !m_frame.Exists()) return;
    // The count is taken before the buttons are updated, so script calls made by that update count
    // as a change too, not only those of the tick.
    const size_t callsBefore = m_caption->GetScriptCallCount();
    m_caption->GetButtons().UpdateCommands(m_services.commandState);
    const VQRect dirty = m_caption->Tick(NowMilliseconds());
    const bool changed = m_caption->GetScriptCallCount() != callsBefore;
    const bool drawn = !dirty.IsEmpty() && dirty.right > dirty.left && dirty.bottom > dirty.top;
    // Script calls alone are enough to redraw and to keep ticking, even when the tick reports no
    // dirty area.
    if (changed || drawn) {
        m_view->RedrawCaption();
        m_band->Repaint(0, 0, m_view->GetWidth(), m_view->GetHeight());
    } else {
        // Nothing left to play: the idle frame sleeps until something wakes the movie.
        m_captionTicker->Stop();
    }
    // The window tests look at the clips' states and at the movie's sleep.
    if (changed || !drawn) m_services.changed();
}

// Writes nothing once the windows are closed. The active category is written by name, followed by
// its context id when it has one, as in "Name@12"; "-" stands for none.
void VQStudioRibbonBand::WriteState(std::ostream& out) const {
    if (!m_view || !m_band) return;
    int32_t bandX = 0, bandY = 0, bandWidth = 0, bandHeight = 0;
    m_band->GetScreenPosition(bandX, bandY);
    m_band->GetSize(bandWidth, bandHeight);
    const VQRibbonModel& model = m_ribbon.GetModel();
    const VQRibbonCategory* active = model.GetActiveCategory();
    out << "band " << bandX << " " << bandY << " " << bandWidth << " " << bandHeight << "\n"
        << "ribbon-width " << m_view->GetWidth() << "\n"
        << "ribbon-metrics " << m_metrics.textMargin << " " << m_metrics.spinnerButtons << " " << m_metrics.comboButton
        << "\n"
        << "active " << (active ? active->name : "-");
    if (active && active->contextId) out << "@" << active->contextId;
    out << "\n"
        << "caption-calls " << (m_caption ? m_caption->GetScriptCallCount() : 0) << "\n"
        << "caption-ticking " << (IsCaptionTicking() ? 1 : 0) << "\n"
        << "band-releases " << m_releases << " " << m_releaseCommand << "\n"
        << "caption-buttons-disabled " << (m_caption && m_caption->GetButtons().IsDisabled() ? 1 : 0) << "\n"
        << "quick-access";
    for (int32_t command : model.GetQuickAccess()) out << " " << command;
    out << "\n";
    // The active category's buttons, where a test clicks them: "ribbon-element-<id> x y w h"
    // in the band.
    if (active)
        for (const auto& panel : active->panels)
            for (const VQRibbonElement& element : panel->elements) {
                // Elements without a positive id get an empty rectangle, so they are skipped along
                // with those that have no place in the view.
                const VQRect rect = element.id > 0 ? m_view->GetElementRect(element.id) : VQRect();
                if (rect.IsEmpty() || rect.IsZeroSize()) continue;
                out << "ribbon-element-" << element.id << " " << rect.left << " " << rect.top << " "
                    << rect.right - rect.left << " " << rect.bottom - rect.top << "\n";
            }
    // The categories of the open theme's assets (their context ids are the pool's), in
    // tab order: name@context, "+" when shown, separated by ";".
    out << "theme-categories ";
    const char* separator = "";
    for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
        const VQRibbonCategory& category = model.GetCategory(i);
        // Leaves out the main categories and the fixed tools, whose context ids are not from the
        // pool.
        if (!m_ribbon.GetIdPools().contexts.Contains(category.contextId)) continue;
        out << separator << category.name << "@" << category.contextId << (category.visible ? "+" : "");
        separator = ";";
    }
    out << "\n";
}

bool VQStudioRibbonBand::GetElementScreenRect(int32_t command, int32_t rect[4]) const {
    return m_view && ToScreen(m_view->GetElementRect(command), rect);
}

bool VQStudioRibbonBand::GetTabButtonScreenRect(size_t index, int32_t rect[4]) const {
    return m_view && ToScreen(m_view->GetTabButtonRect(index), rect);
}

// Fills in x, y, width and height, not edges. With the band at 100,50 an element from 10,5 to
// 40,25 gives 110, 55, 30, 20. An element without an area, or a missing band, returns false and
// leaves the array untouched.
bool VQStudioRibbonBand::ToScreen(const VQRect& element, int32_t rect[4]) const {
    if (!m_band || element.right <= element.left || element.bottom <= element.top) return false;
    int32_t bandX = 0, bandY = 0;
    m_band->GetScreenPosition(bandX, bandY);
    rect[0] = bandX + element.left;
    rect[1] = bandY + element.top;
    rect[2] = element.right - element.left;
    rect[3] = element.bottom - element.top;
    return true;
}

// Only main categories are matched, so a context category of the same name is passed over. The
// first match wins.
bool VQStudioRibbonBand::GetTabScreenRect(const std::string& name, int32_t rect[4]) const {
    if (!m_view) return false;
    const VQRibbonModel& model = m_ribbon.GetModel();
    const VQRibbonCategory* category = nullptr;
    for (size_t i = 0; i < model.GetCategoryCount() && !category; ++i)
        if (model.GetCategory(i).name == name && model.GetCategory(i).contextId == 0) category = &model.GetCategory(i);
    return category && ToScreen(m_view->GetTabRect(*category), rect);
}

void VQStudioRibbonBand::OnBandSize(int32_t width, int32_t) {
    if (!m_view || width <= 0) return;
    // Relayout sets the band's height, which can bring a size event back here; with the width
    // unchanged it doesn't lay out again.
    if (width != m_view->GetWidth()) {
        m_view->Resize(width);
        Relayout();
    }
    m_services.changed();
}

std::string VQStudioRibbonBand::BandTooltipAt(int32_t x, int32_t y) {
    return m_view ? m_view->GetTooltip(x, y) : std::string();
}

// Compares the active category and the view's layout count before and after the event. If either
// differs, the native controls are out of date and a full Relayout is needed; otherwise a repaint
// is enough.
void VQStudioRibbonBand::OnBandMouse(int32_t x, int32_t y, int event, bool leftDown) {
    if (!m_view) return;
    WakeCaption();
    const VQRibbonCategory* activeBefore = m_ribbon.GetModel().GetActiveCategory();
    const uint64_t layoutBefore = m_view->GetLayoutCount();
    bool changed = false;
    // Cleared first, so that afterwards it holds what this event posted, or 0 when it posted
    // nothing.
    m_lastPosted = 0;
    SetCursor(m_view->OnMouse(x, y, event, leftDown, changed));
    // A new category or a panel opened or closed: other native controls.
    if (m_ribbon.GetModel().GetActiveCategory() != activeBefore || m_view->GetLayoutCount() != layoutBefore) {
        Relayout();
        m_services.changed();
    } else if (changed) {
        m_band->Repaint(0, 0, m_view->GetWidth(), m_view->GetHeight());
    }
    if (event == 5) {
        ++m_releases;
        m_releaseCommand = m_lastPosted;
        m_services.changed();
    }
}

void VQStudioRibbonBand::OnBandMouseLeave() {
    if (!m_view) return;
    WakeCaption();
    bool changed = false;
    m_view->OnMouseLeave(changed);
    SetCursor(0);
    if (changed) m_band->Repaint(0, 0, m_view->GetWidth(), m_view->GetHeight());
}

void VQStudioRibbonBand::OnBandRightClick(int32_t x, int32_t y) {
    if (!m_view || !m_band) return;
    const std::vector<VQRibbonView::MenuItem> menu = m_view->GetContextMenu(x, y);
    if (menu.empty()) return;
    const int chosen = m_band->ShowPopupMenu(x, y, PopupItems(menu));
    // A dismissed menu gives a negative index and is passed on as command 0, so the view hears of
    // the end either way. Picking the third item gives index 2 of the same list.
    m_view->OnContextMenuChoice(chosen >= 0 ? menu[size_t(chosen)].command : 0);
    Relayout();
    m_services.changed();
}

void VQStudioRibbonBand::CopyBandPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                        size_t stride) {
    // The view takes edges, so 10,5 with size 30 by 20 becomes 10,5 to 40,25. Without a view the
    // caller's buffer is left as it was.
    if (m_view) m_view->CopyPixels(VQRect(x, y, x + width, y + height), rgb, stride);
}

// The posted command carries only an id, so the value must be in the model before it is posted. A
// result of zero or less from the model ends the matter there, with no command and no layout.
void VQStudioRibbonBand::OnBandControlChanged(uint32_t command, const std::string& value) {
    // The value goes into the ribbon's element, where the command's handler reads it.
    const int32_t element = m_ribbon.GetModel().SetControlValue(int32_t(command), value);
    if (element <= 0) return;
    PostCommand(element);
    Relayout();
}
