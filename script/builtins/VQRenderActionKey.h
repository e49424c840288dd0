#pragma once
// VQRenderActionKey: the Key singleton (type 15). It keeps the codes of the last key
// event (stored by the player's key input before it broadcasts), the insert flag the
// application sets, and its listeners. Key codes are Windows virtual-key codes.

#include <cstdint>

#include "script/builtins/VQRenderActionListenerObject.h"

class VQRenderActionKey : public VQRenderActionListenerObject {
public:
    VQRenderActionKey() : VQRenderActionListenerObject(kActionKey) {}

    // The key code and character code of the last key event.
    void SetLastKey(uint16_t keyCode, uint16_t charCode) {
        m_keyCode = keyCode;
        m_charCode = charCode;
    }
    uint16_t GetKeyCode() const { return m_keyCode; }
    uint16_t GetCharCode() const { return m_charCode; }
    // The application's insert state; Key.isToggled(45) compares the host's answer with it.
    void SetInsertFlag(bool on) { m_insert = on ? 1 : 0; }
    bool GetInsertFlag() const { return m_insert != 0; }

    // Event 6 broadcasts "onKeyDown", 7 "onKeyUp"; other events nothing.
    void BroadcastKeyEvent(int event);

    static void InitPrototype(VQRenderActionObject* prototype);
    static VQRenderActionKey* From(VQRenderActionObject* value) {
        return static_cast<VQRenderActionKey*>(VQRenderActionListenerObject::From(value, kActionKey));
    }

private:
    uint16_t m_charCode = 0;
    uint8_t m_insert = 0;
    uint16_t m_keyCode = 0;
};
