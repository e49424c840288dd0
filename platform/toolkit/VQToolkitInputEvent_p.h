#pragma once
// The keys an input event was sent with, for the code that handles it.

#include <wx/kbdstate.h>

#include <cstdint>
#include <optional>

// While a pointer or key event is handed to a client, VQToolkitHeldModifierKeys() answers
// with the Shift and Ctrl keys the event carries: a program that is busy reads its
// events late, when the keys may be up (or down) again.
class VQToolkitInputEventScope {
public:
    explicit VQToolkitInputEventScope(const wxKeyboardState& event);
    ~VQToolkitInputEventScope();
    VQToolkitInputEventScope(const VQToolkitInputEventScope&) = delete;
    VQToolkitInputEventScope& operator=(const VQToolkitInputEventScope&) = delete;

private:
    std::optional<uint32_t> m_outer;  // of an event handled around this one
};
