/*
 * Plays a take-away in the frame's view and keeps it in step with a live presentation. Open loads
 * the file through m_session into m_model, then lets m_live feed the same model; from then on each
 * tick polls m_live before the model draws its next frame. The frame's events go down into the
 * model, which calls back through the host methods for repaints, the timer and posted commands. A
 * null m_live means that nothing is followed. Close must run before destruction if changes are to
 * be written back, since the destructor saves nothing.
 */
#include "players/window/VQTakeAwayWindow.h"

#include <cstdio>

#include "platform/input/VQToolkitKeys.h"
#include "players/takeawaywindow/VQTakeAwayMoviePlayer.h"

// The members are built in the order the class declares them, so m_model exists before m_session
// takes a reference to it, while the model gets this window before the later members are
// constructed.
VQAppTakeAwayWindow::VQAppTakeAwayWindow(VQToolkitFrame& frame, const VQTimerClock& clock,
                                         std::function<void(VQCursorShape)> setCursor)
    : m_frame(frame),
      m_clock(clock),
      m_setCursor(std::move(setCursor)),
      m_ticker([this] { OnTick(); }),
      m_model(*this),
      m_session(m_model) {}

VQAppTakeAwayWindow::~VQAppTakeAwayWindow() {
    *m_alive = false;
    // The alive flag is already down, so a call still queued in the toolkit returns without
    // touching the window. m_live goes before the model is reset because it works on that model.
    m_ticker.Stop();
    m_live.reset();
    m_model.Reset();
}

bool VQAppTakeAwayWindow::Open(const std::string& path, const VQLiveSettings& settings) {
    // A failed open still goes on to set the title and report the problem, since the message box
    // needs the title. A problem may also be reported for a take-away that did open.
    const bool opened = m_session.Open(path);
    m_title = m_session.GetDocument().GetTitle().ToUtf8();
    m_model.UpdateCommandUI();
    // A take-away that cannot be read says so in the window, not only on a terminal.
    const std::string problem = m_session.OpenProblem();
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        VQToolkitMessageBox(&m_frame, problem, m_title, VQToolkitMessageKind::error);
    }
    if (!opened) return false;
    // The audience of the live presentation; a second take-away of this machine is told
    // that the port is taken and shows its snapshots without following.
    m_live = std::make_unique<VQTakeAwayLive>(m_model, settings, m_clock);
    // A failed start does not fail Open: with m_live empty, ticks skip the polling and the
    // take-away still plays.
    if (!m_live->Start()) {
        m_live.reset();
        VQToolkitMessageBox(&m_frame,
                            "Another take-away on this computer already follows the live presentation (port " +
                                std::to_string(settings.ownPort) + " is taken). This one shows what it holds.",
                            m_title, VQToolkitMessageKind::information);
    }
    return true;
}

// The question is put off to a later toolkit call, so the caller does not wait inside a message
// box. m_live is tested again after the answer because it may have been released while the box was
// open.
void VQAppTakeAwayWindow::AskHistoryQuestion() {
    std::weak_ptr<bool> alive = m_alive;
    VQToolkitCallAfter([this, alive] {
        if (alive.expired() || !*alive.lock() || !m_live) return;
        const bool append = VQToolkitMessageBox(
            &m_frame,
            "This take-away already holds scenes or notes from before.\n\nYes adds the presenter's scenes after "
            "them.\nNo deletes them and starts afresh with the presenter's scenes.",
            m_title, VQToolkitMessageKind::question);
        if (m_live) m_live->AnswerHistoryQuestion(append);
    });
}

// Ticks and live updates stop first, so neither alters the take-away while it is written. Any
// result but failed ends here; after a failure, answering No leaves without a record file.
void VQAppTakeAwayWindow::Close() {
    m_ticker.Stop();
    m_live.reset();
    if (m_session.Close() != VQTakeAwaySession::CloseResult::failed) return;
    const std::string proposed = m_session.ProposedRecordPath();
    const std::string question = "The take-away \"" + m_title +
                                 "\" could not be updated with your snapshots and notes (" +
                                 std::string(m_session.GetError().what()) + ").\n\nKeep them in " + proposed +
                                 "?";
    if (!VQToolkitMessageBox(nullptr, question, m_title, VQToolkitMessageKind::question)) return;
    VQFileException error;
    if (!m_session.SaveRecordFile(proposed, &error))
        VQToolkitMessageBox(nullptr, proposed + ": " + std::string(error.what()), m_title,
                            VQToolkitMessageKind::error);
}

void VQAppTakeAwayWindow::OnTick() {
    // Clears the painted mark before anything in this tick can repaint, so AfterTick can tell a
    // quiet tick from one that drew.
    m_testFiles.BeforeTick();
    if (m_live) m_live->Poll();
    // The idle update of the buttons, then the movie's frame.
    m_model.UpdateCommandUI();
    m_model.OnTimer();
    if (!m_testFiles.IsActive() || !m_frame.Exists()) return;
    int32_t x = 0, y = 0, width = 0, height = 0;
    m_frame.GetViewScreenPosition(x, y);
    m_frame.GetViewSize(width, height);
    m_testFiles.AfterTick(x, y, width, height,
                          [this](int32_t left, int32_t top, int32_t w, int32_t h, uint8_t* rgb, size_t stride) {
                              // The test files pass a corner and a size while VQRect takes edges:
                              // left 10 with width 30 gives right 40.
                              CopyPixels(VQRect(left, top, left + w, top + h), rgb, stride);
                          });
}

void VQAppTakeAwayWindow::OnSize() { m_model.OnSize(); }

void VQAppTakeAwayWindow::OnMouse(int32_t x, int32_t y, int event, bool leftDown) {
    m_model.OnMouse(VQPoint(x, y), event, leftDown);
}

void VQAppTakeAwayWindow::OnKey(int toolkitKeyCode, uint32_t unicode, bool down) {
    const VQPlayerKey key = VQPlayerKeyFromToolkit(toolkitKeyCode, unicode);
    // The key's state is recorded before the model hears of the event, so a movie that reads it
    // while handling the key finds the new state.
    m_keyStates.OnKey(key.virtualKey, down);
    if (key.virtualKey == 0) return;
    // A press is sent as event 6 with its character, a release as event 7 with character 0.
    m_model.OnKey(key.virtualKey, down ? key.character : 0, down ? 6 : 7);
}

void VQAppTakeAwayWindow::CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const {
    // Until the movie has been drawn the view shows its plain face.
    const VQTakeAwayMoviePlayer* player = m_model.HasRendered() ? m_model.GetPlayer() : nullptr;
    VQCopyViewPixels(player ? &player->GetMainRasterizer() : nullptr, rect, rgb, stride);
}

VQRect VQAppTakeAwayWindow::GetClientRect() const {
    int32_t width = 0, height = 0;
    m_frame.GetViewSize(width, height);
    return VQRect(0, 0, width, height);
}

// A null rectangle means the whole view. An empty one is dropped before OnRepaint, so it does not
// count as painting for the window tests.
void VQAppTakeAwayWindow::Repaint(const VQRect* rect) {
    const VQRect area = rect ? *rect : GetClientRect();
    if (area.IsEmpty() || area.IsZeroSize()) return;
    m_testFiles.OnRepaint();
    m_frame.RepaintView(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

// A period of zero or less becomes 1 before the cast, as a negative one would turn into a huge
// unsigned number.
void VQAppTakeAwayWindow::StartTimer(int64_t periodMs) { m_ticker.Start(uint32_t(periodMs > 0 ? periodMs : 1)); }

void VQAppTakeAwayWindow::StopTimer() { m_ticker.Stop(); }

// The command runs from a later toolkit call, not inside the caller, and the buttons are updated
// straight after it to show its effect.
void VQAppTakeAwayWindow::PostCommand(int command) {
    std::weak_ptr<bool> alive = m_alive;
    VQToolkitCallAfter([this, alive, command] {
        if (alive.expired() || !*alive.lock()) return;
        m_model.ExecuteCommand(command);
        m_model.UpdateCommandUI();
    });
}

void VQAppTakeAwayWindow::GetKeyState(uint16_t key, bool& down, bool& toggled) const {
    m_keyStates.Get(key, down, toggled);
}

void VQAppTakeAwayWindow::SetCursorKind(int kind) {
    if (m_setCursor) m_setCursor(VQCursorShapeOfKind(kind));
}
