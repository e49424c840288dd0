#pragma once
// One undo step under a text around a change of the Designer's views; answers what the
// change answers.

#include <type_traits>

#include "foundation/text/VQString.h"
#include "foundation/undo/VQUndoManager.h"

template <typename Change>
auto VQInUndoGroup(const VQString& description, Change change) {
    VQBeginUndoTransaction(description.c_str());
    if constexpr (std::is_void_v<decltype(change())>) {
        change();
        VQEndUndoTransaction();
    } else {
        auto result = change();
        VQEndUndoTransaction();
        return result;
    }
}
