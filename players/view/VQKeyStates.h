#pragma once
// VQKeyStates: which keys are down and which are toggled, as a window sees its key
// events; what a movie's Key.isDown and Key.isToggled read.

#include <cstdint>
#include <set>

class VQKeyStates {
public:
    // A key event of the virtual key (0: none).
    void OnKey(uint16_t virtualKey, bool down) {
        if (virtualKey == 0) return;
        if (!down) {
            m_down.erase(virtualKey);
        } else if (m_down.insert(virtualKey).second) {
            // A press (not the key's repeat) toggles it.
            if (!m_toggled.insert(virtualKey).second) m_toggled.erase(virtualKey);
        }
    }
    // Whether the key is down.
    bool Get(uint16_t virtualKey, bool& down, bool& toggled) const {
        down = m_down.count(virtualKey) != 0;
        toggled = m_toggled.count(virtualKey) != 0;
        return down;
    }

private:
    std::set<uint16_t> m_down;
    std::set<uint16_t> m_toggled;
};
