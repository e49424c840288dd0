/*
 * Turns the toolkit's drag callbacks into calls on the stage pane, which is looked up afresh each
 * time and may be null. m_entered says the pane has been told of a drag that has not yet left or
 * dropped. m_leavePending says a leave is queued; an enter, a drop or an over that is accepted
 * withdraws it.
 */
#include "studio/shell/drop/VQStageDropBridge.h"

#include "studio/shell/app/VQStudioStagePane.h"

VQStageDropBridge::VQStageDropBridge(std::vector<std::string> formats, std::function<VQStudioStagePane*()> pane,
                                     std::function<void(std::function<void()>)> later, std::function<uint32_t()> keys)
    : m_formats(std::move(formats)),
      m_format(m_formats.empty() ? std::string() : m_formats.front()),
      m_pane(std::move(pane)),
      m_later(std::move(later)),
      m_keys(std::move(keys)) {}

// A queued leave holds this flag weakly, so it finds the flag false or gone and never touches the
// destroyed bridge.
VQStageDropBridge::~VQStageDropBridge() { *m_alive = false; }

bool VQStageDropBridge::OnOwnDragEnter(int32_t x, int32_t y, const std::vector<uint8_t>& payload) {
    VQStudioStagePane* pane = m_pane();
    m_leavePending = false;
    if (!pane) return false;
    // Back in before the leave was acted on: the same drag goes on.
    if (m_entered) return pane->OnDragOver(x, y, m_keys()) != 0;
    m_entered = true;
    return pane->OnDragEnter(m_format, payload.data(), payload.size(), x, y, m_keys()) != 0;
}

bool VQStageDropBridge::OnDragOver(int32_t x, int32_t y, bool files) {
    VQStudioStagePane* pane = m_pane();
    if (files || !m_entered || !pane) return false;
    m_leavePending = false;
    return pane->OnDragOver(x, y, m_keys()) != 0;
}

void VQStageDropBridge::OnDragFormat(const std::string& format) {
    // Another format in the middle of a drag would be another drag: it is not taken.
    if (!m_entered) m_format = format;
}

void VQStageDropBridge::OnDragLeave() {
    if (!m_entered) return;
    m_leavePending = true;
    std::weak_ptr<bool> alive = m_alive;
    m_later([this, alive] {
        // The pending mark is read when the function runs, not when it is queued, so a drop in
        // between makes this do nothing.
        if (const std::shared_ptr<bool> live = alive.lock(); live && *live && m_leavePending) Leave();
    });
}

void VQStageDropBridge::Leave() {
    m_leavePending = false;
    m_entered = false;
    if (VQStudioStagePane* pane = m_pane()) pane->OnDragLeave();
}

bool VQStageDropBridge::OnDrop(int32_t x, int32_t y, const std::vector<uint8_t>& payload) {
    VQStudioStagePane* pane = m_pane();
    m_leavePending = false;
    if (!pane) {
        m_entered = false;
        return false;
    }
    // A pane that answers 0 to the late enter refuses the drop, and gets a leave to end what the
    // enter began.
    if (!m_entered && pane->OnDragEnter(m_format, payload.data(), payload.size(), x, y, m_keys()) == 0) {
        pane->OnDragLeave();
        return false;
    }
    // Cleared before the pane's drop runs, so a leave reported from then on returns at once.
    m_entered = false;
    return pane->OnDrop(x, y) != 0;
}
