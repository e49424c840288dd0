#pragma once
// One page of an asset palette without its window: the category (an asset folder)
// whose children it shows, one cell per child in list order, the grid they are laid
// out in, and each cell's load progress. The window (VQThumbnailPaletteWindow) draws
// the cells into one canvas and feeds the model its size, scroll and clicks.
//
// Progress: a source still converting reports its percentage through its progress
// callback. The cell's sink stores the value (an atomic any thread may write) and asks
// the host to repaint the cell later; it never paints and never waits, so the thread
// that reports can never be held up by the painting or hold it up.
//
// Pictures: each cell's asset tells the cell's sink when it has made a new preview, and
// the sink queues a repaint of that cell the same way, so a picture made after the
// cell was painted shows without waiting for another repaint.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/change/VQChangeListener.h"
#include "foundation/text/VQString.h"
#include "studio/shell/panes/VQPaneRebuild.h"
#include "studio/shell/panes/VQThumbnailGrid.h"

class VQCAsset;
class VQCAssetSource;
class VQCAssetTheme;

// What the page's window does for the model.
class VQThumbnailPaletteHost {
public:
    virtual ~VQThumbnailPaletteHost() = default;
    // Repaint the whole page (erasing).
    virtual void RepaintAll() = 0;
    // Post a repaint of one cell to the user-interface thread's queue; called from the
    // thread that reports progress, so it must only queue.
    virtual void PostCellRepaint(int32_t index) = 0;
    // Post RunRequestedRebuild to the user-interface thread's queue.
    virtual void PostRebuild() = 0;
};

class VQThumbnailPalette : public VQChangeListener {
public:
    struct ProgressSink;
    struct PreviewSink;
    struct Cell {
        VQCAsset* asset = nullptr;
        VQString caption;
        VQString description;
        std::shared_ptr<ProgressSink> progress;  // while the asset's source converts
        std::shared_ptr<PreviewSink> preview;    // while the cell shows the asset
        int32_t GetProgress() const;
    };

    explicit VQThumbnailPalette(VQThumbnailPaletteHost* host = nullptr);
    ~VQThumbnailPalette() override;
    VQThumbnailPalette(const VQThumbnailPalette&) = delete;
    VQThumbnailPalette& operator=(const VQThumbnailPalette&) = delete;

    // Shows the category's children (null shows none), holding a reference on it and
    // listening to its list and its theme.
    void SetSource(VQCAsset* category);
    VQCAsset* GetSource() const { return m_category; }
    VQCAssetTheme* GetTheme() const { return m_theme; }

    // The page's client size; false when the grid kept its layout (the one-pixel rule).
    bool Resize(int32_t width, int32_t height);
    void SetScrollBarWidth(int32_t width) { m_grid.SetScrollBarWidth(width); }
    // Measures, assigns every cell and lays out (asked for once per operation when
    // changes come in, see RequestRebuild).
    void Rebuild();
    // Ask for a rebuild; true when the caller must post one (the first ask since the
    // last rebuild). Changes from the list and the theme ask this way.
    bool RequestRebuild() { return m_rebuild.Request(); }
    // Runs the rebuild that was asked for; false when none was pending.
    bool RunRequestedRebuild();
    // The number of rebuilds done (for tests and benchmarks).
    int32_t GetRebuildCount() const { return m_rebuilds; }

    const VQThumbnailGrid& GetGrid() const { return m_grid; }
    VQThumbnailGrid& GetGrid() { return m_grid; }
    const std::vector<Cell>& GetCells() const { return m_cells; }
    int32_t GetItemCount() const { return int32_t(m_cells.size()); }
    // Tells the assets of the cells that the client band [top, bottom) shows the size
    // their pictures are drawn at, so that only pictures about to be seen are fitted
    // (a page of thousands shows at once). The window calls it before painting.
    void PrepareCells(int32_t top, int32_t bottom);
    // The asset of the cell under the client point, or null.
    VQCAsset* AssetAt(int32_t x, int32_t y) const;

    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    void Detach();
    void ClearCells();
    void AttachProgress(Cell& cell, int32_t index);
    void AttachPreview(Cell& cell, int32_t index);

    VQThumbnailPaletteHost* m_host;
    VQCAsset* m_category = nullptr;
    VQCAssetTheme* m_theme = nullptr;
    std::vector<Cell> m_cells;
    VQThumbnailGrid m_grid;
    VQRebuildRequest m_rebuild;
    int32_t m_rebuilds = 0;
};

// The percentage a source reports, and where its repaint goes. It is the callback's
// context while installed; the page removes it from the source before letting it go.
struct VQThumbnailPalette::ProgressSink {
    std::atomic<int32_t> percent{100};
    VQThumbnailPaletteHost* host = nullptr;
    VQCAssetSource* source = nullptr;
    int32_t index = 0;
    static void Report(void* context, int32_t percent);
    void Detach();
};

// Where a cell's new preview sends its repaint. It is the asset's preview-changed
// context while installed; the page removes it from the asset before letting it go.
struct VQThumbnailPalette::PreviewSink {
    VQThumbnailPaletteHost* host = nullptr;
    // The asset by its handle: a cell may outlive its asset until the rebuild that an
    // edit asked for has run.
    uint32_t asset = 0;
    int32_t index = 0;
    static void Changed(void* context);
    // Another page that shows the asset since keeps its own callback.
    void Detach();
};
