#pragma once
// A range of command or context ids handed out to generated ribbon controls. Ids of a
// removed category come back and are handed out again (lowest first), so a long
// session never runs out; an exhausted pool gives -1.

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

class VQRibbonIdPool {
public:
    VQRibbonIdPool(int32_t first, int32_t last);

    // The lowest free id; -1 when every id is in use.
    int32_t Take();
    // Gives an id back; ids outside the range, free ones and -1 are ignored.
    void Release(int32_t id);
    void Release(const std::vector<int32_t>& ids);
    bool Contains(int32_t id) const { return id >= m_first && id <= m_last; }
    bool IsInUse(int32_t id) const;
    size_t GetInUseCount() const;

private:
    int32_t m_first, m_last;
    int32_t m_next;               // ids from here to the last were never handed out
    std::set<int32_t> m_returned;  // ids below m_next that are free again
};

// The main frame's three pools.
struct VQRibbonIdPools {
    VQRibbonIdPool contexts{50000, 50999};
    VQRibbonIdPool controls{51000, 54999};
    VQRibbonIdPool customActions{55000, 56998};
};
