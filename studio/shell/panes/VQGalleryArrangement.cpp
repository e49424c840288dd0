/*
 * Picks the arrangement from the pane's proportions and carries the splitter size and the last
 * palette to and from the theme, which keeps a height for the stacked arrangement and a width for
 * side by side.
 */
#include "studio/shell/panes/VQGalleryArrangement.h"

#include <algorithm>

#include "assets/theme/VQCAssetTheme.h"

// At 100 x 110 the first test compares 1100 with 1100, so the arrangement stays; 100 x 111 stacks.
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

int32_t VQGalleryArrangement::TakeSplitterSize(VQCAssetTheme* theme, int32_t current) const {
    if (!theme) return current;
    const bool stacked = m_kind == Kind::kStacked;
    const int32_t remembered = stacked ? theme->GetAssetWindowHeight() : theme->GetAssetWindowWidth();
    // A remembered size of 60 is used as 100, while the theme keeps its 60.
    if (remembered > 0) return SplitterSize(remembered, current);
    // The setter takes both sizes, so the other arrangement's size is written back as read.
    if (stacked) theme->SetAssetWindowSize(theme->GetAssetWindowWidth(), current);
    else theme->SetAssetWindowSize(current, theme->GetAssetWindowHeight());
    return current;
}

int32_t VQGalleryArrangement::RememberedPalette(const VQCAssetTheme* theme) {
    const uint32_t stored = theme ? theme->GetReservedWord() : 0;
    return stored <= 2 ? int32_t(stored) : 0;
}

void VQGalleryArrangement::RememberPalette(VQCAssetTheme* theme, int32_t palette) {
    if (theme && palette >= 0) theme->SetReservedWord(uint32_t(palette));
}
