#pragma once
// The installed-themes page of the document's view: a column of tiles, one per theme
// file of the installed-theme index (VQThemeTileLayout), each with the theme's preview,
// name, version, designer, company and notes, and the buttons that bind the theme to
// the open presentation ("Apply Theme", "Apply Theme With Sample"). The tile of the
// theme the presentation is on has both buttons off. A title strip runs across the top.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"
#include "platform/toolkit/VQToolkitDialogs.h"

class VQStudioDocumentSlot;
class VQThemeIndex;
class VQVisualManager;

class VQAppThemeSelectionView {
public:
    static constexpr int32_t kApplyId = 1, kApplyWithSampleId = 2;
    static constexpr const char* kUndefined = "<Undefined>";

    // applyTheme(path, withSample): what the buttons do.
    VQAppThemeSelectionView(VQToolkitDialog& page, VQStudioDocumentSlot& document, const VQThemeIndex& themes,
                            const VQVisualManager* const& look,
                            std::function<void(const std::string&, bool)> applyTheme);
    ~VQAppThemeSelectionView();
    VQAppThemeSelectionView(const VQAppThemeSelectionView&) = delete;
    VQAppThemeSelectionView& operator=(const VQAppThemeSelectionView&) = delete;

    void OnSize(int32_t width, int32_t height);
    // The document changed: the tile of its theme is marked, the list scrolls to it.
    void Refresh();
    void WriteState(std::ostream& out) const;

private:
    class Tile;
    class TitleStrip;
    void Layout();
    void OnScroll(int32_t code);

    VQToolkitDialog& m_page;
    VQStudioDocumentSlot& m_document;
    std::function<void(const std::string&, bool)> m_apply;
    std::unique_ptr<TitleStrip> m_titleStrip;
    VQToolkitPixelControl* m_titleControl = nullptr;
    std::vector<std::unique_ptr<Tile>> m_tiles;
    int32_t m_width = 0, m_height = 0;
    int32_t m_scroll = 0;
};
