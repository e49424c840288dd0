#include "studio/shell/panes/VQGalleryArrangement.h"

#include <algorithm>

bool VQGalleryArrangement::Resize(int32_t width, int32_t height) {
    Kind next = m_kind;
    // Compared as 10 x side against 11 x the other, exactly.
    if (int64_t(height) * 10 > int64_t(width) * 11) next = Kind::kStacked;
    else if (int64_t(width) * 10 > int64_t(height) * 11) next = Kind::kSideBySide;
    const bool changed = next != m_kind;
    m_kind = next;
    return changed;
}

int32_t VQGalleryArrangement::SplitterSize(int32_t remembered, int32_t current) {
    return remembered > 0 ? std::max<int32_t>(100, remembered) : current;
}
