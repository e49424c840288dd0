#include "players/view/VQViewKeys.h"

#include "platform/input/VQToolkitKeys.h"

bool VQViewKeyJoiner::MakesCharacter(int toolkitKeyCode) {
    // The key table gives the character a key makes on its own; keys without one (arrows,
    // function keys, modifiers) send no character event.
    return VQPlayerKeyFromToolkit(toolkitKeyCode, 0).character != 0;
}

void VQViewKeyJoiner::FlushPending() {
    if (!m_pendingKey) return;
    const int key = m_pendingKey;
    m_pendingKey = 0;
    if (m_pendingModifier) {
        m_droppedKey = key;
        return;
    }
    // No character came: the key's own (the key table's, lower case for a letter).
    uint32_t character = VQPlayerKeyFromToolkit(key, 0).character;
    if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
    m_sink(key, character, true);
}

void VQViewKeyJoiner::OnKeyDown(int toolkitKeyCode, bool menuModifier) {
    FlushPending();
    if (m_droppedKey == toolkitKeyCode) m_droppedKey = 0;
    if (!MakesCharacter(toolkitKeyCode)) {
        m_sink(toolkitKeyCode, 0, true);
        return;
    }
    m_pendingKey = toolkitKeyCode;
    m_pendingModifier = menuModifier;
}

void VQViewKeyJoiner::OnChar(uint32_t character) {
    if (m_pendingKey) {
        const int key = m_pendingKey;
        m_pendingKey = 0;
        m_sink(key, character, true);
        return;
    }
    // A character of its own: the key that makes it goes down and up. Only an ASCII
    // character names its key; the toolkit's special keys (arrows, keypad, function keys)
    // have codes from 300 on, which a character of another script must not stand for.
    int key = 0;
    if (character >= 'a' && character <= 'z')
        key = int(character - 'a' + 'A');
    else if (character < 0x80)
        key = int(character);
    m_sink(key, character, true);
    m_sink(key, 0, false);
}

void VQViewKeyJoiner::OnKeyUp(int toolkitKeyCode) {
    if (m_pendingKey == toolkitKeyCode) FlushPending();
    if (m_droppedKey && m_droppedKey == toolkitKeyCode) {
        m_droppedKey = 0;
        return;
    }
    m_sink(toolkitKeyCode, 0, false);
}
