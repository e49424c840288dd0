#pragma once
// A window put in one of the document frame's slots (a docking pane, a page of its
// view): it lives in the slot's window and is told the slot's size.

#include <cstdint>
#include <ostream>

class VQAppSlotContent {
public:
    virtual ~VQAppSlotContent() = default;
    virtual void OnSlotSize(int32_t /*width*/, int32_t /*height*/) {}
    // Lines "key value" for the window tests.
    virtual void WriteState(std::ostream& /*out*/) const {}
};
