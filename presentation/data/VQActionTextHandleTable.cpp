/*
 * Maps numbers to live text data through plain pointers that it does not own. Either side may be
 * destroyed first, so each tells the other: the data unregisters, and the destructor here makes
 * the remaining data forget the table.
 */
#include "presentation/data/VQActionTextHandleTable.h"

#include "presentation/data/VQActionTextFieldData.h"

namespace {
// Handles are positive 32-bit script numbers.
constexpr uint32_t kLastTextHandle = 0x7FFFFFFFu;
}  // namespace

VQActionTextHandleTable::~VQActionTextHandleTable() {
    for (auto& [handle, data] : m_entries) data->ForgetTextTable();
}

const VQRenderActionTextFormatBlockList* VQActionTextHandleTable::Lookup(uint32_t handle) const {
    VQActionTextFieldData* data = FindData(handle);
    return data ? &data->GetTextFormat() : nullptr;
}

VQActionTextFieldData* VQActionTextHandleTable::FindData(uint32_t handle) const {
    auto found = m_entries.find(handle);
    return found == m_entries.end() ? nullptr : found->second;
}

uint32_t VQActionTextHandleTable::Register(VQActionTextFieldData* data) {
    // The last number given is 2147483647; afterwards the counter stays above the limit and each
    // call returns 0.
    if (!data || m_nextHandle > kLastTextHandle) return 0;
    const uint32_t handle = m_nextHandle++;
    m_entries[handle] = data;
    return handle;
}

void VQActionTextHandleTable::Unregister(uint32_t handle) { m_entries.erase(handle); }
