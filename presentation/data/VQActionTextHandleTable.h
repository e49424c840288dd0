#pragma once
// VQActionTextHandleTable: the live text-field data of a running presentation by handle.
// A theme gets a text data's runs as a plain number; the engine turns that number back
// into the runs only through this table, so a number a theme invents or keeps after the
// data is gone finds nothing. Handles start at 1 and are never reused by one table.
//
// The engine owns one table; a data registers on first use and leaves when it is
// destroyed; a table that goes first tells its data.

#include <cstdint>
#include <unordered_map>

class VQActionTextFieldData;
class VQRenderActionTextFormatBlockList;

class VQActionTextHandleTable {
public:
    VQActionTextHandleTable() = default;
    VQActionTextHandleTable(const VQActionTextHandleTable&) = delete;
    VQActionTextHandleTable& operator=(const VQActionTextHandleTable&) = delete;
    ~VQActionTextHandleTable();

    // The runs of the live data registered under the handle; null for any other number.
    const VQRenderActionTextFormatBlockList* Lookup(uint32_t handle) const;
    // The data registered under the handle, or null.
    VQActionTextFieldData* FindData(uint32_t handle) const;
    int GetCount() const { return int(m_entries.size()); }

    // Used by the data: a new handle (0 when the handles ran out), and leaving the table.
    uint32_t Register(VQActionTextFieldData* data);
    void Unregister(uint32_t handle);

private:
    std::unordered_map<uint32_t, VQActionTextFieldData*> m_entries;
    uint32_t m_nextHandle = 1;
};
