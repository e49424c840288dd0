/*
 * Shows acts as tiles that can be selected, scrolled and dragged, with a delete button and a
 * rename edit above them. Input goes to the act list, which answers through ActsChanged and
 * SelectionChanged; these refit the tile layout, refresh the controls and redraw. Painting, name
 * overlays, hit tests and the state dump share that one layout, so it must be laid out anew before
 * drawing whenever the size or the acts change. Notifications to the pane host stop once the
 * destructor has begun.
 */
#include "studio/shell/panewindows/VQAppActWindows.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "foundation/image/VQMemoryDIB.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/section/VQPresentationSection.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "studio/shell/panes/VQPaneStrings.h"
#include "studio/shell/panes/VQThumbnailPainter.h"
#include "studio/shell/panewindows/VQPaneWindowSupport.h"

namespace {
constexpr uint32_t kFace = VQThumbnailColours::kFace;
constexpr uint32_t kTileFace = 0xE4E4E4;
constexpr uint32_t kEmptyPicture = 0xFFFFFF;
constexpr int32_t kNameHeight = 21;  // the picture sits at (4, 21) of its tile
constexpr int32_t kFrame = 2;
constexpr int32_t kDragDistance = 5;  // pixels the pointer moves with the button held before a drag
}  // namespace

VQAppActWindows::VQAppActWindows(VQToolkitDialog& window, VQPresentation* presentation, VQStudioPaneHost& host,
                                 std::function<void(const std::string&)> showMessage)
    : m_own(VQMakePaneOwnWindow(window)),
      m_window(*m_own),
      m_host(host),
      m_showMessage(std::move(showMessage)),
      m_acts(this) {
    m_window.GetClientSize(m_width, m_height);
    m_window.AddButton(kDeleteId, "Delete Current Act", {4, 4, 130, 24});
    m_window.AddEdit(kNameId, std::string(), {4, 32, std::max(20, m_width - 8), 24}, {}, true);
    // Tile rectangles and mouse points are relative to this control, whose top is kToolbarHeight
    // below the pane's: y 10 in a tile rectangle is y 70 in the pane.
    m_control =
        m_window.AddPixels(kTilesId, {0, kToolbarHeight, m_width, std::max(0, m_height - kToolbarHeight)}, *this);
    m_window.SetCommandHandler([this](int32_t id, int32_t code) { OnCommand(id, code); });
    m_window.SetFocusHandler([this](int32_t id, bool focused) {
        if (id != kNameId || m_closing) return;
        m_nameFocused = focused;
        m_host.PaneChanged();
    });
    m_layout.Resize(m_width, std::max(0, m_height - kToolbarHeight));
    // Comes after the control and the layout are set up, because the list's callbacks use both.
    m_acts.SetPresentation(presentation);
    // Acts are dropped on the stage; here every drag is refused, files too (the frame
    // would take them otherwise).
    m_window.RefuseDrops();
}

VQAppActWindows::~VQAppActWindows() {
    // Set before the rest, so that a callback during SetPresentation(nullptr) no longer reaches
    // the host. The cleared m_alive turns away rebuilds still queued.
    m_closing = true;
    *m_alive = false;
    m_window.SetCommandHandler({});
    m_window.SetFocusHandler({});
    m_acts.SetPresentation(nullptr);
}

void VQAppActWindows::OnSlotSize(int32_t width, int32_t height) {
    m_own->SetPaneRect({0, 0, width, height});
    m_width = width, m_height = height;
    m_window.SetRect(kNameId, {4, 32, std::max(20, width - 8), 24});
    m_window.SetRect(kTilesId, {0, kToolbarHeight, width, std::max(0, height - kToolbarHeight)});
    m_layout.Resize(width, std::max(0, height - kToolbarHeight));
    // The tiles are placed for the new size before the selected one is scrolled into view, which
    // depends on their positions.
    m_layout.Layout(int32_t(m_acts.GetActs().size()));
    m_layout.ScrollIntoView(m_acts.GetSelectedIndex());
    Redraw();
}

void VQAppActWindows::ActsChanged() {
    // The tiles take the size of the acts' strip pictures (a square of the pane's width
    // before any was drawn).
    std::optional<VQPaneSize> picture;
    for (VQPresentationSection* act : m_acts.GetActs())
        if (act->GetStripImage().GetWidth() > 0) {
            // The first act that has a picture sets the size for all tiles. A DIB's height may be
            // negative, meaning top-down rows, hence the absolute value: -90 gives 90.
            picture = VQPaneSize{act->GetStripImage().GetWidth(), std::abs(act->GetStripImage().GetHeight())};
            break;
        }
    m_layout.SetThumbnailSize(picture);
    m_layout.Resize(m_width, std::max(0, m_height - kToolbarHeight));
    m_layout.Layout(int32_t(m_acts.GetActs().size()));
    SelectionChanged();
}

void VQAppActWindows::PostRebuild() {
    // The closure may run after this object is gone, so it reads the flag through the weak pointer
    // before touching the members. An expired pointer and a false flag both mean that the work is
    // dropped.
    std::weak_ptr<bool> alive = m_alive;
    m_window.CallAfter([this, alive] {
        if (const std::shared_ptr<bool> live = alive.lock(); live && *live) m_acts.RunRequestedRebuild();
    });
}

void VQAppActWindows::SelectionChanged() {
    m_layout.ScrollIntoView(m_acts.GetSelectedIndex());
    const VQPresentationSection* selected = m_acts.GetSelected();
    // Overwrites whatever was typed in the edit; Rename relies on this to put the old name back
    // after a refusal.
    m_window.SetText(kNameId, selected ? selected->GetName().ToUtf8() : std::string());
    UpdateControls();
    Redraw();
}

void VQAppActWindows::UpdateControls() {
    m_window.Enable(kNameId, m_acts.CanRename());
    m_window.Enable(kDeleteId, m_acts.CanDelete());
}

void VQAppActWindows::Redraw() {
    UpdateTexts();
    if (m_control) m_control->RepaintAll();
    if (!m_closing) m_host.PaneChanged();
}

void VQAppActWindows::UpdateTexts() {
    if (!m_control) return;
    std::vector<VQToolkitOverlayText> texts;
    int32_t width = 0, height = 0;
    m_control->GetSize(width, height);
    if (!m_acts.GetPresentation()) {
        texts.push_back(VQCentredPaneText(*m_control, VQPaneString(VQPaneText::kNoActs).ToUtf8()));
    }
    const std::vector<VQPresentationSection*> acts = m_acts.GetActs();
    for (size_t index = 0; index < acts.size(); ++index) {
        const VQPaneRect tile = m_layout.TileRect(int32_t(index));
        // Skips tiles wholly above or below the control. With height 300, a tile at y 300 is out,
        // and one at y -50 that is 50 high ends at 0 and is out too.
        if (tile.y >= height || tile.y + tile.height <= 0) continue;
        texts.push_back({acts[index]->GetName().ToUtf8(), tile.x + 4, tile.y + 2, 0x000000, true});
    }
    m_control->SetOverlayTexts(std::move(texts));
}

void VQAppActWindows::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) {
    const VQPaneTarget target{x, y, width, height, rgb, stride};
    VQFillPanePixels(target, x, y, width, height, kFace);
    const std::vector<VQPresentationSection*> acts = m_acts.GetActs();
    for (size_t index = 0; index < acts.size(); ++index) {
        const VQPaneRect tile = m_layout.TileRect(int32_t(index));
        if (tile.y >= y + height || tile.y + tile.height <= y) continue;
        // The frame is a larger rectangle that the tile face then covers, leaving a border of
        // kFrame pixels.
        if (acts[index] == m_acts.GetSelected())
            VQFillPanePixels(target, tile.x - kFrame, tile.y - kFrame, tile.width + 2 * kFrame,
                             tile.height + 2 * kFrame, VQThumbnailColours::kSelected);
        VQFillPanePixels(target, tile.x, tile.y, tile.width, tile.height, kTileFace);
        // Leaves 4 pixels on the left, 2 on the right and 4 at the bottom: a 106 by 125 tile gives
        // a 100 by 100 picture area at (4, 21).
        const int32_t pictureWidth = tile.width - 6, pictureHeight = tile.height - kNameHeight - 4;
        VQFillPanePixels(target, tile.x + 4, tile.y + kNameHeight, pictureWidth, pictureHeight, kEmptyPicture);
        const VQMemoryDIB& strip = acts[index]->GetStripImage();
        if (strip.GetWidth() > 0)
            VQPaintFittedPicture(strip, tile.x + 4, tile.y + kNameHeight, pictureWidth, pictureHeight, x, y, width,
                                 height, rgb, stride, 255);
    }
}

void VQAppActWindows::OnMouse(int32_t x, int32_t y, int event, bool leftDown) {
    if (event == 4) {
        const int32_t index = m_layout.HitTest(x, y);
        m_pressedTile = index;
        m_pressX = x, m_pressY = y;
        if (index >= 0) m_acts.Select(index);
    } else if (event == 3 && leftDown && m_pressedTile >= 0 &&
               std::abs(x - m_pressX) + std::abs(y - m_pressY) > kDragDistance) {
        // The press is forgotten before the drag runs, so later moves of the same press start no
        // second one. The distance is the sum of both axes: after a press at (10, 10), the point
        // (13, 12) gives 5 and does nothing, while (13, 13) gives 6 and drags.
        const int32_t tile = m_pressedTile;
        m_pressedTile = -1;
        DragAct(tile);
    } else if (event == 5) {
        m_pressedTile = -1;
    }
}

// The act travels as its drag token in the section format (the stage's drop looks it
// up), live only while the drag runs.
void VQAppActWindows::DragAct(int32_t index) {
    const std::vector<VQPresentationSection*> acts = m_acts.GetActs();
    if (!m_control || index < 0 || index >= int32_t(acts.size())) return;
    VQPresentationSection* act = acts[size_t(index)];
    // Keeps the act alive through the drag even if the presentation lets go of it meanwhile. The
    // inner block ends the token entry before this reference is released.
    act->AddRef();
    {
        const std::unique_ptr<VQDragTokenEntry> entry = VQDragPayloads::OfferSection(act);
        const VQDragToken::Bytes bytes = entry->Bytes();
        ++m_drags;
        m_dragging = true;
        if (!m_closing) m_host.PaneChanged();
        m_lastDragTaken = m_control->StartDrag(std::string(VQDragPayloads::kSectionFormat),
                                               std::vector<uint8_t>(bytes.begin(), bytes.end()));
        m_dragging = false;
    }
    act->Release();
    if (!m_closing) m_host.PaneChanged();
}

void VQAppActWindows::OnWheel(int32_t /*x*/, int32_t /*y*/, int32_t lines) {
    // Positive lines lower the scroll position, one pitch a line: from 240 with pitch 120, one
    // line asks for 120. A zero result from ScrollTo skips the redraw.
    if (m_layout.Scroll().ScrollTo(m_layout.Scroll().GetPosition() - lines * m_layout.GetPitch()) != 0) Redraw();
}

std::string VQAppActWindows::TooltipAt(int32_t x, int32_t y) {
    const std::vector<VQPresentationSection*> acts = m_acts.GetActs();
    const int32_t index = m_layout.HitTest(x, y);
    return index >= 0 && index < int32_t(acts.size()) ? acts[size_t(index)]->GetName().ToUtf8() : std::string();
}

void VQAppActWindows::OnCommand(int32_t id, int32_t code) {
    if (id == kNameId && code == VQToolkitNotify::kEnter) {
        Rename();
    } else if (id == kDeleteId && code == VQToolkitNotify::kClicked && m_acts.CanDelete()) {
        VQString message;
        // Of the results, only an act in use brings a message box; the host is told whatever the
        // result.
        if (m_acts.Delete(message) == VQActList::DeleteResult::kInUse && m_showMessage) m_showMessage(message.ToUtf8());
        if (!m_closing) m_host.PaneChanged();
    }
}

void VQAppActWindows::Rename() {
    if (!m_acts.CanRename()) return;
    VQString message;
    if (m_acts.Rename(VQString::FromUtf8(m_window.GetText(kNameId)), message) == VQActList::RenameResult::kRefused) {
        if (m_showMessage) m_showMessage(message.ToUtf8());
        // The old name goes back into the edit.
        SelectionChanged();
        return;
    }
    Redraw();
}

void VQAppActWindows::WriteState(std::ostream& out) const {
    const std::vector<VQPresentationSection*> acts = m_acts.GetActs();
    out << "acts-count " << acts.size() << "\n";
    out << "acts-selected " << m_acts.GetSelectedIndex() << "\n";
    out << "acts-name " << m_window.GetText(kNameId) << "\n";
    out << "acts-edit-focused " << (m_nameFocused ? 1 : 0) << "\n";
    out << "acts-delete-enabled " << (m_window.IsEnabled(kDeleteId) ? 1 : 0) << "\n";
    // The drags started, whether one runs, whether the last one was taken by its target.
    out << "acts-drags " << m_drags << " " << (m_dragging ? 1 : 0) << " " << (m_lastDragTaken ? 1 : 0) << "\n";
    int32_t left = 0, top = 0;
    if (m_control) m_control->GetScreenPosition(left, top);
    // The edit's and the button's places on the screen (the control's window is the pane's).
    const VQToolkitRect edit = m_window.GetRect(kNameId), button = m_window.GetRect(kDeleteId);
    // left and top belong to the tile control, while these two rectangles are relative to the
    // pane, so kToolbarHeight is taken off: with top 460, the edit at y 32 is at 432 on the
    // screen. The tiles below need no such step.
    out << "acts-edit " << left + edit.x << " " << top - kToolbarHeight + edit.y << " " << edit.width << " "
        << edit.height << "\n";
    out << "acts-delete " << left + button.x << " " << top - kToolbarHeight + button.y << " " << button.width << " "
        << button.height << "\n";
    for (size_t index = 0; index < acts.size(); ++index) {
        const VQPaneRect tile = m_layout.TileRect(int32_t(index));
        // The name comes last on the line because it may hold spaces.
        out << "acts-tile-" << index << " " << left + tile.x << " " << top + tile.y << " " << tile.width << " "
            << tile.height << " " << acts[index]->GetName().ToUtf8() << "\n";
    }
}
