#pragma once
// Moves a pane's reference and its listening from the object it holds to another (or
// to none): the new one is taken first, so holding the same object again is harmless.

#include "foundation/change/VQChangeListener.h"

template <typename T>
void VQPaneHold(T*& held, T* next, VQChangeListener* listener) {
    if (next == held) return;
    if (next) {
        next->AddRef();
        next->AddListener(listener);
    }
    if (held) {
        held->RemoveListener(listener);
        held->Release();
    }
    held = next;
}
