#pragma once
// The printing list: one entry for each printed scene, in the order the pages show them,
// with its label, its nesting level (0 for the main line, one more for each branch) and
// the scene's own preview. The preview is the playback point's own picture, not a copy:
// a list is good until the next rebuild of the playback chain.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/VQString.h"
#include "foundation/uniqueid/VQUniqueID.h"

class VQMemoryDIB;

struct VQPresentationOrderPoint {
    uint32_t firstWord = 0;
    VQString label;
    uint32_t secondWord = 0;
    int32_t level = 0;
    VQMemoryDIB* preview = nullptr;  // the playback point's own, not owned
    VQUniqueID pointId;
};

// Owns its entries.
class VQPresentationOrderPointList {
public:
    void Add(std::unique_ptr<VQPresentationOrderPoint> entry) { m_entries.push_back(std::move(entry)); }
    int GetCount() const { return int(m_entries.size()); }
    const VQPresentationOrderPoint& GetAt(int index) const { return *m_entries[size_t(index)]; }
    void RemoveAll() { m_entries.clear(); }

private:
    std::vector<std::unique_ptr<VQPresentationOrderPoint>> m_entries;
};
