#pragma once
// VQMixerEvent: the signal the mixer thread sleeps on. An auto-reset event wakes one
// wait and clears itself; a manual-reset event stays set until Reset.

#include <condition_variable>
#include <mutex>

class VQMixerEvent {
public:
    explicit VQMixerEvent(bool manualReset, bool initiallySet = false)
        : m_manualReset(manualReset), m_set(initiallySet) {}

    void Set() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_set = true;
        }
        m_changed.notify_all();
    }
    void Reset() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_set = false;
    }
    void Wait() {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_set; });
        if (!m_manualReset) m_set = false;
    }
    // Whether the event is set, without waiting (an auto-reset event is cleared by it).
    bool TryWait() {
        std::lock_guard<std::mutex> guard(m_lock);
        bool set = m_set;
        if (!m_manualReset) m_set = false;
        return set;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    const bool m_manualReset;
    bool m_set;
};
