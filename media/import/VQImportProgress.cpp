/*
 * Turns fractional progress into whole-percent callbacks and holds a cancel answer until Restart.
 */
#include "media/import/VQImportProgress.h"

void VQImportProgress::Restart() {
    m_current = 0.0;
    // With -1 here, a first Update at 0.4 percent still reports 0.
    m_lastReported = -1;
    m_cancelled = false;
}

bool VQImportProgress::Update(double percent) {
    m_current = percent;
    int whole = int(percent);
    if (m_callback && !m_cancelled && whole != m_lastReported && whole < 100) {
        m_lastReported = whole;
        if (m_callback(m_context, whole) == 0) m_cancelled = true;
    }
    return !m_cancelled;
}

void VQImportProgress::Finish() {
    m_current = 100.0;
    // Unlike Update, this calls back even after a cancel and ignores the answer.
    if (m_callback) m_callback(m_context, 100);
    m_lastReported = 100;
}
