/*
 * Carries tasks from worker threads to the thread that drains the queue, and keeps given-up
 * conversions until their workers end. The mutex guards the queue and the wake-up, while the
 * retired list has no lock and belongs to the draining thread. Retire replaces a conversion's
 * handlers, so that its finish leads to Bury, which destroys it.
 */
#include "assets/conversion/VQConversionHandOver.h"

#include <algorithm>

#include "assets/conversion/VQMediaConversion.h"

VQConversionHandOver::~VQConversionHandOver() {
    // Retired workers were told to stop; they are joined as their conversions go.
    m_retired.clear();
}

void VQConversionHandOver::Post(const void* owner, Task task) {
    WakeUp wakeUp;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(Entry{owner, std::move(task)});
        // Copied under the lock but called after it is released, so a wake-up may use the queue
        // without deadlocking.
        wakeUp = m_wakeUp;
    }
    m_posted.notify_all();
    if (wakeUp) wakeUp();
}

size_t VQConversionHandOver::Drain() {
    size_t ran = 0;
    for (;;) {
        Task task;
        {
            // One at a time: a task may forget what its owner queued after it.
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) return ran;
            task = std::move(m_queue.front().task);
            m_queue.pop_front();
        }
        // Runs without the lock, so a task can call Post or Forget on this object.
        task();
        ++ran;
    }
}

void VQConversionHandOver::Forget(const void* owner) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_queue, [owner](const Entry& entry) { return entry.owner == owner; });
}

bool VQConversionHandOver::WaitForTask(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // The condition also covers a task posted before the wait began and wake-ups without cause.
    return m_posted.wait_for(lock, timeout, [this] { return !m_queue.empty(); });
}

void VQConversionHandOver::Retire(std::unique_ptr<VQMediaConversion> conversion) {
    if (!conversion) return;
    VQMediaConversion* raw = conversion.get();
    raw->SetProgressHandler(nullptr);
    raw->SetFinishedHandler([this, raw](bool) { Bury(raw); });
    m_retired.push_back(std::move(conversion));
}

void VQConversionHandOver::Bury(VQMediaConversion* conversion) {
    auto found = std::find_if(m_retired.begin(), m_retired.end(),
                              [conversion](const auto& held) { return held.get() == conversion; });
    if (found == m_retired.end()) return;
    // Taken out of the list before it is destroyed, so the list is already consistent while the
    // destructor joins.
    std::unique_ptr<VQMediaConversion> ended = std::move(*found);
    m_retired.erase(found);
    // Joins the worker, which ended with the post that called here.
    ended.reset();
}

void VQConversionHandOver::SetWakeUp(WakeUp wakeUp) {
    std::lock_guard lock(m_mutex);
    m_wakeUp = std::move(wakeUp);
}

void VQConversionHandOver::ShowMessage(const VQString& text, VQMessageIcon icon) const {
    if (m_messageBox) m_messageBox(text, icon);
}

VQConversionHandOver& VQGetConversionHandOver() {
    // Built on the first call; the language makes that initialisation thread-safe.
    static VQConversionHandOver handOver;
    return handOver;
}
