/*
 * Hands out ids from a closed range, reusing returned ones before advancing m_next. Returned ids
 * all lie below m_next, so the smallest of them is the lowest free id.
 */
#include "studio/shell/ribbon/VQRibbonIdPool.h"

VQRibbonIdPool::VQRibbonIdPool(int32_t first, int32_t last) : m_first(first), m_last(last), m_next(first) {}

int32_t VQRibbonIdPool::Take() {
    if (!m_returned.empty()) {
        const int32_t id = *m_returned.begin();
        m_returned.erase(m_returned.begin());
        return id;
    }
    if (m_next > m_last) return -1;
    return m_next++;
}

void VQRibbonIdPool::Release(int32_t id) {
    // An id never handed out must not enter the set, or Take would give it out twice.
    if (!Contains(id) || id >= m_next) return;
    m_returned.insert(id);
}

void VQRibbonIdPool::Release(const std::vector<int32_t>& ids) {
    for (int32_t id : ids) Release(id);
}

bool VQRibbonIdPool::IsInUse(int32_t id) const {
    return Contains(id) && id < m_next && m_returned.count(id) == 0;
}

size_t VQRibbonIdPool::GetInUseCount() const {
    return static_cast<size_t>(m_next - m_first) - m_returned.size();
}
