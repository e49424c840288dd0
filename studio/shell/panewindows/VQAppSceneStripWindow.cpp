#include "studio/shell/panewindows/VQAppSceneStripWindow.h"

#include <cstdio>
#include <optional>
#include <span>

#include "foundation/image/VQMemoryDIB.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationPoint.h"
#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/controls/VQNumberEditRules.h"
#include "studio/shell/panes/VQPaneStrings.h"
#include "studio/shell/panes/VQSceneBarPlace.h"
#include "studio/shell/panes/VQSceneStripLook.h"
#include "studio/shell/panes/VQThumbnailPainter.h"
#include "studio/shell/panewindows/VQPaneWindowSupport.h"
#include "studio/shell/window/VQAppIntegratedToolBar.h"

namespace {
constexpr int32_t kControlId = 1;
constexpr int32_t kCaptionHeight = 25;
constexpr uint32_t kFace = VQThumbnailColours::kFace;
constexpr uint32_t kCaptionFace = 0xDCDCDC;
constexpr uint32_t kActFace = 0xC0A0A0;  // the act's own point: RGB(192, 160, 160)
constexpr uint32_t kEmptyPicture = 0xFFFFFF;
constexpr int32_t kFrame = 2;
// A scene's bar: its toolbar, and right of the buttons the pause edit.
constexpr int32_t kBarToolbarId = 59998;
constexpr int32_t kPauseEditId = 2;
constexpr int32_t kPauseEditLeft = 158;
constexpr VQToolkitRect kPauseEditRect{kPauseEditLeft, 3, 36, 19};

struct SceneButton {
    uint32_t command;
    const char* label;  // drawn on the button
    const char* name;   // its tooltip
};
namespace C = VQSceneStripCommands;
constexpr SceneButton kAdd{C::kAddScene, "+", "Add Scene"};
constexpr SceneButton kDelete{C::kDeleteScene, "\u00D7", "Delete Scene"};
constexpr SceneButton kPrint{C::kPrintScene, "P", "Print Scene"};
constexpr SceneButton kAutoPlay{C::kAutoPlayTiming, "\u25B6", "Auto-Play Timing"};
constexpr SceneButton kStop{C::kStopTiming, "\u25A0", "Stop Timing"};
constexpr SceneButton kPause{C::kPauseTiming, "\u2016", "Pause Timing"};
constexpr SceneButton kSeparator{0, "", ""};
// The act's own point and the scenes have toolbars of their own.
constexpr SceneButton kActButtons[] = {kAdd, kSeparator, kPrint};
constexpr SceneButton kSceneButtons[] = {kAdd, kDelete, kSeparator, kPrint, kSeparator, kAutoPlay, kStop, kPause};

std::string SceneButtonPrompt(uint32_t command) {
    for (const SceneButton& button : kSceneButtons)
        if (button.command == command && command != 0) return std::string(button.name) + "\n" + button.name;
    return {};
}
}  // namespace

// One scene's bar: a window of its own over the strip, so that its toolbar and edit lie
// above the strip's pixels.
class VQAppSceneStripWindow::SceneBar : public VQSceneBar {
public:
    std::unique_ptr<VQToolkitDialog> window;
    std::unique_ptr<VQAppIntegratedToolBar> toolbar;
    // The pause text last put in the edit (nothing: hidden).
    std::optional<std::string> shownPause;
    // Shown over the strip (some of it within the client area), and where.
    bool placed = false;
    VQSceneBarPlace place;
};

VQAppSceneStripWindow::VQAppSceneStripWindow(VQToolkitDialog& window, VQPresentation* presentation,
                                             VQStudioPaneHost& host,
                                             std::function<void(const std::string&)> showMessage)
    : m_own(VQMakePaneOwnWindow(window)),
      m_window(*m_own),
      m_host(host),
      m_strip(this),
      m_showMessage(std::move(showMessage)) {
    int32_t width = 0, height = 0;
    m_window.GetClientSize(width, height);
    m_control = m_window.AddPixels(kControlId, {0, 0, width, height}, *this);
    m_layout.Resize(width, height);
    m_strip.SetPresentation(presentation);
    // The strip and its bars take no drag, files neither: a file dropped here would
    // otherwise reach the frame and be imported far from where it was let go.
    m_window.RefuseDrops();
    // A show starting or ending on the stage sends no change: the strip looks at it once
    // the loop is idle, and draws itself darkened or bright again.
    m_window.SetIdleHandler([this, alive = m_alive] {
        if (*alive && m_strip.IsPlaying() != m_drawnPlaying) Redraw();
    });
}

VQAppSceneStripWindow::~VQAppSceneStripWindow() {
    m_closing = true;
    *m_alive = false;
    m_window.SetIdleHandler({});
    m_strip.SetPresentation(nullptr);
    for (int32_t index = 0; index < m_bars.GetSlotCount(); ++index)
        if (SceneBar* bar = GetBar(index)) bar->window->SetCommandHandler({});
}

std::unique_ptr<VQSceneBar> VQAppSceneStripWindow::MakeBar(int32_t index) {
    auto bar = std::make_unique<SceneBar>();
    bar->window = std::make_unique<VQToolkitDialog>(m_window, VQToolkitRect{0, 0, 1, kCaptionHeight});
    std::shared_ptr<bool> alive = m_alive;
    bar->toolbar = std::make_unique<VQAppIntegratedToolBar>(*bar->window, kBarToolbarId,
                                                            VQToolkitRect{0, 0, kPauseEditLeft, kCaptionHeight},
                                                            [this, alive, index](uint32_t command) {
                                                                if (*alive) RunSceneCommand(index, command);
                                                            });
    // A bar without its toolbar is no bar: it is dropped, never driven later.
    if (!bar->toolbar->GetControl()) return nullptr;
    std::vector<VQToolButton> buttons;
    for (const SceneButton& entry :
         index == 0 ? std::span<const SceneButton>(kActButtons) : std::span<const SceneButton>(kSceneButtons)) {
        VQToolButton button;
        button.command = entry.command;
        button.text = entry.label;
        if (entry.command == 0) button.style = VQToolButtonStyle::kSeparator;
        buttons.push_back(std::move(button));
    }
    bar->toolbar->GetToolBar().SetPromptLookup(&SceneButtonPrompt);
    bar->toolbar->SetButtons(std::move(buttons), {});
    bar->toolbar->SetUpdateHandler(
        [this, index](VQToolCmdUI& ui) {
            const VQSceneStrip::CommandState state = m_strip.GetCommandState(index, ui.GetCommand());
            ui.Enable(state.enabled);
            ui.SetCheck(state.checked ? 1 : 0);
            return true;
        },
        true);
    bar->window->AddEdit(kPauseEditId, "", kPauseEditRect, &VQNumberEditRules::AcceptFloatInput);
    bar->window->Show(kPauseEditId, false);
    SceneBar* made = bar.get();
    bar->window->SetCommandHandler([this, alive, index](int32_t id, int32_t code) {
        if (*alive && id == kPauseEditId && (code == VQToolkitNotify::kEnter || code == VQToolkitNotify::kKillFocus))
            CommitPause(index);
    });
    bar->window->SetIdleHandler([this, alive, made, index] {
        if (!*alive) return;
        made->toolbar->OnIdleUpdate();
        // The edit follows the scene's delay (a timing command, an undo), never while
        // the text typed is still the one shown.
        const std::optional<std::string> pause = m_strip.GetPauseText(index);
        if (pause == made->shownPause) return;
        made->shownPause = pause;
        made->window->SetText(kPauseEditId, pause.value_or(std::string()));
        made->window->Show(kPauseEditId, pause.has_value());
        if (!m_closing) m_host.PaneChanged();
    });
    return bar;
}

VQAppSceneStripWindow::SceneBar* VQAppSceneStripWindow::GetBar(int32_t index) const {
    return static_cast<SceneBar*>(m_bars.Get(index));
}

void VQAppSceneStripWindow::PlaceBars() {
    const int32_t count = m_strip.GetPresentation() ? m_layout.GetCount() : 0;
    m_bars.Provide(count, [this](int32_t index) { return MakeBar(index); });
    for (int32_t index = 0; index < m_bars.GetSlotCount(); ++index) {
        SceneBar* bar = GetBar(index);
        if (!bar) continue;
        if (index >= count) {
            bar->placed = false;
            bar->window->ShowPane(false);
            continue;
        }
        // Only the part of the bar over the strip's client area: a bar scrolled or laid
        // out beyond the pane never lies over (and takes the clicks of) another pane.
        const VQPaneRect item = m_layout.ItemRect(index);
        const VQPaneSize client = m_layout.GetClientSize();
        const VQSceneBarPlace place = VQPlaceSceneBar(item, kCaptionHeight, client.width, client.height);
        bar->placed = place.shown;
        bar->place = place;
        if (!place.shown) {
            bar->window->ShowPane(false);
            continue;
        }
        bar->window->SetPaneRect({place.window.x, place.window.y, place.window.width, place.window.height});
        bar->window->SetRect(kBarToolbarId,
                             {place.offsetX, place.offsetY, std::min(item.width, kPauseEditLeft), kCaptionHeight});
        bar->window->SetRect(kPauseEditId, {kPauseEditRect.x + place.offsetX, kPauseEditRect.y + place.offsetY,
                                            kPauseEditRect.width, kPauseEditRect.height});
        bar->window->ShowPane(true);
        bar->window->RaisePane();
        // Another scene may have come to this bar: its edit is set again.
        bar->shownPause.reset();
        bar->window->Show(kPauseEditId, false);
    }
}

void VQAppSceneStripWindow::RunSceneCommand(int32_t index, uint32_t command) {
    if (!m_strip.GetCommandState(index, command).enabled) return;
    bool changed = false;
    switch (command) {
    case C::kAddScene:
    case C::kDeleteScene:
        // Adding after a scene and deleting one are the stage's.
        m_host.RunSceneCommand(m_strip.GetLayout(), m_strip.GetScene(index), command);
        break;
    case C::kPrintScene: changed = m_strip.TogglePrint(index); break;
    case C::kAutoPlayTiming: changed = m_strip.SetTiming(index, VQSceneStrip::Timing::kAutoPlay); break;
    case C::kStopTiming: changed = m_strip.SetTiming(index, VQSceneStrip::Timing::kStop); break;
    case C::kPauseTiming: changed = m_strip.SetTiming(index, VQSceneStrip::Timing::kPause); break;
    default: break;
    }
    if (changed && !m_closing) m_host.PaneChanged();
}

void VQAppSceneStripWindow::CommitPause(int32_t index) {
    SceneBar* bar = GetBar(index);
    if (!bar || !bar->shownPause) return;
    std::string message;
    const VQSceneStrip::PauseResult result = m_strip.CommitPause(index, bar->window->GetText(kPauseEditId), message);
    // The edit shows the stored time again (a refused one goes, so that losing the focus
    // afterwards refuses nothing twice).
    bar->shownPause = m_strip.GetPauseText(index);
    bar->window->SetText(kPauseEditId, bar->shownPause.value_or(std::string()));
    if (result == VQSceneStrip::PauseResult::kRefused && m_showMessage) {
        std::shared_ptr<bool> alive = m_alive;
        m_window.CallAfter([this, alive, message] {
            if (*alive) m_showMessage(message);
        });
    }
    if (!m_closing) m_host.PaneChanged();
}

void VQAppSceneStripWindow::OnSlotSize(int32_t width, int32_t height) {
    m_own->SetPaneRect({0, 0, width, height});
    m_window.SetRect(kControlId, {0, 0, width, height});
    m_layout.Resize(width, height);
    m_layout.Layout(m_strip.GetSceneCount());
    m_layout.ScrollIntoView(m_strip.GetCurrentIndex());
    Redraw();
}

void VQAppSceneStripWindow::ScenesChanged() {
    const VQPresentation* presentation = m_strip.GetPresentation();
    if (presentation) m_layout.SetAspect(presentation->GetAspect().GetWidth(), presentation->GetAspect().GetHeight());
    m_layout.Layout(m_strip.GetSceneCount());
    m_layout.ScrollIntoView(m_strip.GetCurrentIndex());
    Redraw();
}

void VQAppSceneStripWindow::PostRebuild() {
    std::weak_ptr<bool> alive = m_alive;
    m_window.CallAfter([this, alive] {
        if (const std::shared_ptr<bool> live = alive.lock(); live && *live) m_strip.RunRequestedRebuild();
    });
}

void VQAppSceneStripWindow::CurrentChanged() {
    m_layout.ScrollIntoView(m_strip.GetCurrentIndex());
    Redraw();
}

void VQAppSceneStripWindow::Redraw() {
    // The strip lets go of its presentation while it goes (its members, the bars among
    // them, going one by one): nothing is drawn then.
    if (m_closing) return;
    m_drawnPlaying = m_strip.IsPlaying();
    PlaceBars();
    UpdateTexts();
    if (m_control) m_control->RepaintAll();
    if (!m_closing) m_host.PaneChanged();
}

// The strip's empty text (a scene's name is its tooltip; its bar lies below the picture).
void VQAppSceneStripWindow::UpdateTexts() {
    if (!m_control) return;
    std::vector<VQToolkitOverlayText> texts;
    if (!m_strip.GetPresentation()) {
        texts.push_back(VQCentredPaneText(*m_control, VQPaneString(VQPaneText::kNoPresentation).ToUtf8()));
    }
    m_control->SetOverlayTexts(std::move(texts));
}

void VQAppSceneStripWindow::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                       size_t stride) {
    const VQPaneTarget target{x, y, width, height, rgb, stride};
    VQFillPanePixels(target, x, y, width, height, kFace);
    const int32_t current = m_strip.GetCurrentIndex();
    const bool playing = m_strip.IsPlaying();
    const VQPresentationLayout* act = m_strip.GetLayout();
    for (int32_t index = 0; index < m_layout.GetCount(); ++index) {
        const VQPaneRect item = m_layout.ItemRect(index);
        if (item.x >= x + width || item.y >= y + height || item.x + item.width <= x || item.y + item.height <= y)
            continue;
        if (index == current)
            VQFillPanePixels(target, item.x - kFrame, item.y - kFrame, item.width + 2 * kFrame,
                             item.height + 2 * kFrame, VQThumbnailColours::kSelected);
        const int32_t pictureHeight = item.height - kCaptionHeight;
        VQFillPanePixels(target, item.x, item.y, item.width, pictureHeight, kEmptyPicture);
        VQFillPanePixels(target, item.x, item.y + pictureHeight, item.width, kCaptionHeight,
                         index == 0 ? kActFace : kCaptionFace);
        const VQPresentationPoint* scene = m_strip.GetScene(index);
        const VQMemoryDIB* picture = act && scene ? act->GetPointPreview(scene) : nullptr;
        if (!picture) continue;
        // The act's own scene, the current one and every one while a show plays are
        // blended over their tint.
        const std::optional<uint32_t> tint = VQSceneThumbnailTint(playing, index == current, index == 0);
        if (tint) VQFillPanePixels(target, item.x, item.y, item.width, pictureHeight, *tint);
        VQPaintFittedPicture(*picture, item.x, item.y, item.width, pictureHeight, x, y, width, height, rgb, stride,
                             tint ? kSceneTintOpacity : 255);
    }
    if (const std::optional<uint32_t> shade = VQSceneStripShade(playing, m_strip.GetSceneCount()))
        VQBlendPanePixels(target, x, y, width, height, *shade, kSceneTintOpacity);
}

int32_t VQAppSceneStripWindow::HitTest(int32_t x, int32_t y) const {
    for (int32_t index = 0; index < m_layout.GetCount(); ++index)
        if (m_layout.ItemRect(index).Contains(x, y)) return index;
    return -1;
}

void VQAppSceneStripWindow::OnMouse(int32_t x, int32_t y, int event, bool /*leftDown*/) {
    if (event != 4) return;
    const int32_t index = HitTest(x, y);
    VQPresentationLayout* act = m_strip.GetLayout();
    VQPresentationPoint* scene = m_strip.GetScene(index);
    if (act && scene && !m_strip.IsPlaying()) m_host.GoToScene(act, scene);
}

void VQAppSceneStripWindow::OnWheel(int32_t /*x*/, int32_t /*y*/, int32_t lines) {
    const VQPaneSize pitch = m_layout.GetPitch();
    const int32_t step = m_layout.IsHorizontal() ? pitch.width : pitch.height;
    if (m_layout.Scroll().ScrollTo(m_layout.Scroll().GetPosition() - lines * step) != 0) Redraw();
}

void VQAppSceneStripWindow::OnContextMenu(int32_t x, int32_t y) {
    const int32_t index = HitTest(x, y);
    if (!m_control || !m_strip.GetScene(index)) return;
    // The scene's timing, as its toolbar offers it.
    static constexpr VQSceneStrip::Timing kTimings[] = {VQSceneStrip::Timing::kAutoPlay, VQSceneStrip::Timing::kStop,
                                                        VQSceneStrip::Timing::kPause};
    static constexpr const char* kLabels[] = {"Auto-Play Timing", "Stop Timing", "Pause Timing"};
    std::vector<std::string> labels;
    std::vector<VQSceneStrip::Timing> offered;
    for (size_t i = 0; i < std::size(kTimings); ++i) {
        const VQSceneStrip::CommandState state = m_strip.GetTimingState(index, kTimings[i]);
        if (!state.enabled) continue;
        labels.push_back(std::string(state.checked ? "\u2713 " : "") + kLabels[i]);
        offered.push_back(kTimings[i]);
    }
    // While a show plays no timing is offered: no menu.
    if (labels.empty()) return;
    const int chosen = m_control->ShowPopupMenu(x, y, labels);
    if (chosen >= 0 && m_strip.SetTiming(index, offered[size_t(chosen)]))
        if (!m_closing) m_host.PaneChanged();
}

std::string VQAppSceneStripWindow::TooltipAt(int32_t x, int32_t y) {
    const VQPresentationPoint* scene = m_strip.GetScene(HitTest(x, y));
    return scene ? scene->GetName().ToUtf8() : std::string();
}

void VQAppSceneStripWindow::WriteState(std::ostream& out) const {
    int32_t left = 0, top = 0;
    if (m_control) m_control->GetScreenPosition(left, top);
    out << "scenes-count " << m_strip.GetSceneCount() << "\n";
    out << "scenes-current " << m_strip.GetCurrentIndex() << "\n";
    out << "scenes-horizontal " << (m_layout.IsHorizontal() ? 1 : 0) << "\n";
    // Whether the strip is drawn darkened for a show, and each scene's tint (or "-").
    out << "scenes-playing " << (m_drawnPlaying ? 1 : 0) << "\n";
    const int32_t current = m_strip.GetCurrentIndex();
    for (int32_t index = 0; index < m_layout.GetCount(); ++index) {
        const std::optional<uint32_t> tint = VQSceneThumbnailTint(m_drawnPlaying, index == current, index == 0);
        char text[8] = "-";
        if (tint) std::snprintf(text, sizeof text, "%06X", unsigned(*tint));
        out << "scenes-tint-" << index << " " << text << "\n";
    }
    // Each scene on the screen: x y width height name.
    for (int32_t index = 0; index < m_layout.GetCount(); ++index) {
        const VQPaneRect item = m_layout.ItemRect(index);
        const VQPresentationPoint* scene = m_strip.GetScene(index);
        out << "scenes-item-" << index << " " << left + item.x << " " << top + item.y << " " << item.width << " "
            << item.height << " " << (scene ? scene->GetName().ToUtf8() : std::string()) << "\n";
        const SceneBar* bar = GetBar(index);
        if (!bar || !scene) continue;
        // The bar's window on the screen (x y width height shown): what of the bar lies
        // within the strip.
        VQToolkitRect barWindow;
        if (bar->placed) {
            // Found from where the toolbar really is, less its place in the bar's window.
            bar->toolbar->GetControl()->GetScreenPosition(barWindow.x, barWindow.y);
            barWindow = {barWindow.x - bar->place.offsetX, barWindow.y - bar->place.offsetY, bar->place.window.width,
                         bar->place.window.height};
        }
        out << "scenes-bar-" << index << " " << barWindow.x << " " << barWindow.y << " " << barWindow.width << " "
            << barWindow.height << " " << (bar->placed ? 1 : 0) << "\n";
        out << "scenes-delay-" << index << " " << scene->GetAutoPlayDelay() << "\n";
        if (!bar->placed) continue;
        // The bar: its toolbar's buttons (x y width height command) and the pause edit
        // (shown, its place and text).
        int32_t barLeft = 0, barTop = 0;
        bar->toolbar->GetControl()->GetScreenPosition(barLeft, barTop);
        const VQIntegratedToolBar& toolbar = bar->toolbar->GetToolBar();
        for (size_t b = 0; b < toolbar.GetCount(); ++b) {
            const VQToolButton& button = *toolbar.GetButton(b);
            if (button.IsSeparator()) continue;
            out << "scenes-button-" << index << "-" << button.command << " " << barLeft + button.x << " "
                << barTop + button.y << " " << button.laidWidth << " " << button.laidHeight << " "
                << (button.IsEnabled() ? 1 : 0) << "\n";
        }
        const VQToolkitRect edit = bar->window->GetRect(kPauseEditId);
        out << "scenes-pause-" << index << " " << barLeft + edit.x << " " << barTop + edit.y << " " << edit.width << " "
            << edit.height << " " << (bar->shownPause ? 1 : 0) << " " << bar->shownPause.value_or("-") << "\n";
    }
}
