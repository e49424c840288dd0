/*
 * Turns a category's child list into cells, each with its asset, its texts and the sinks that turn
 * callbacks from the asset and its source into queued repaints. SetSource takes the references and
 * starts listening; a change then arrives in OnChange, which marks one request, and the posted
 * RunRequestedRebuild carries it out through Rebuild. Sources and assets hold raw pointers to the
 * sinks, so cells are dropped through ClearCells, which uninstalls them first.
 */
#include "studio/shell/panes/VQThumbnailPalette.h"

#include "assets/core/VQAssetHandles.h"
#include "assets/core/VQCAsset.h"
#include "assets/core/VQCAssetList.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "presentation/section/VQPresentationAspect.h"

int32_t VQThumbnailPalette::Cell::GetProgress() const { return progress ? progress->percent.load() : 100; }

void VQThumbnailPalette::ProgressSink::Report(void* context, int32_t value) {
    auto* sink = static_cast<ProgressSink*>(context);
    sink->percent.store(value);
    if (sink->host) sink->host->PostCellRepaint(sink->index);
}

void VQThumbnailPalette::ProgressSink::Detach() {
    if (source) source->SetProgressCallback(nullptr, nullptr);
    source = nullptr;
}

void VQThumbnailPalette::PreviewSink::Changed(void* context) {
    auto* sink = static_cast<PreviewSink*>(context);
    if (sink->host) sink->host->PostCellRepaint(sink->index);
}

void VQThumbnailPalette::PreviewSink::Detach() {
    // Looks the asset up again, since the handle may no longer lead to one. The context comparison
    // leaves alone a callback that a later AttachPreview installed on the same asset.
    VQCAsset* live = asset ? VQAssetHandles::Find(asset) : nullptr;
    if (live && live->GetPreviewChangedContext() == this) live->SetPreviewChangedCallback(nullptr, nullptr);
    asset = 0;
}

VQThumbnailPalette::VQThumbnailPalette(VQThumbnailPaletteHost* host) : m_host(host) {}

VQThumbnailPalette::~VQThumbnailPalette() { Detach(); }

void VQThumbnailPalette::Detach() {
    // The sinks go first, while the category is still referenced, because they call into the
    // sources of its children. Each listener is removed before the reference on its sender's owner
    // is given up.
    ClearCells();
    if (m_theme) {
        m_theme->RemoveListener(this);
        m_theme->Release();
        m_theme = nullptr;
    }
    if (m_category) {
        if (VQCAssetList* list = m_category->GetChildren()) list->RemoveListener(this);
        m_category->Release();
        m_category = nullptr;
    }
}

void VQThumbnailPalette::ClearCells() {
    for (Cell& cell : m_cells) {
        if (cell.progress) cell.progress->Detach();
        if (cell.preview) cell.preview->Detach();
    }
    m_cells.clear();
}

void VQThumbnailPalette::SetSource(VQCAsset* category) {
    // Taken before Detach: when the same category is set again, the Release in Detach could
    // otherwise drop its last reference.
    if (category) category->AddRef();
    Detach();
    m_category = category;
    if (m_category) {
        if (VQCAssetList* list = m_category->GetChildren()) list->AddListener(this);
        m_theme = m_category->GetTheme();
        if (m_theme) {
            m_theme->AddRef();
            m_theme->AddListener(this);
        }
    }
    Rebuild();
    if (m_host) m_host->RepaintAll();
}

bool VQThumbnailPalette::Resize(int32_t width, int32_t height) { return m_grid.Resize(width, height); }

bool VQThumbnailPalette::RunRequestedRebuild() {
    if (!m_rebuild.Take()) return false;
    Rebuild();
    if (m_host) m_host->RepaintAll();
    return true;
}

void VQThumbnailPalette::AttachProgress(Cell& cell, int32_t index) {
    VQCAssetSource* source = cell.asset->GetSource();
    if (!source || source->GetProgress() >= 100) return;
    cell.progress = std::make_shared<ProgressSink>();
    // The sink is filled in before it is installed below, because Report may run on another thread
    // at once. It lives on the heap, so its address stays good as the callback's context even if
    // the Cell moves.
    cell.progress->percent.store(source->GetProgress());
    cell.progress->host = m_host;
    cell.progress->source = source;
    cell.progress->index = index;
    source->SetProgressCallback(&ProgressSink::Report, cell.progress.get());
}

void VQThumbnailPalette::AttachPreview(Cell& cell, int32_t index) {
    cell.preview = std::make_shared<PreviewSink>();
    cell.preview->host = m_host;
    cell.preview->asset = cell.asset->GetHandle();
    cell.preview->index = index;
    cell.asset->SetPreviewChangedCallback(&PreviewSink::Changed, cell.preview.get());
}

void VQThumbnailPalette::Rebuild() {
    // Withdraws a pending request, since this run covers it: a rebuild posted earlier then finds
    // nothing to take and returns false.
    m_rebuild.Take();
    ++m_rebuilds;
    ClearCells();
    int32_t aspectWidth = 0, aspectHeight = 0;
    if (m_theme)
        if (const VQPresentationAspect* aspect = m_theme->GetDefaultAspect()) {
            aspectWidth = aspect->GetWidth();
            aspectHeight = aspect->GetHeight();
        }
    m_grid.SetAspect(aspectWidth, aspectHeight);
    VQCAssetList* list = m_category ? m_category->GetChildren() : nullptr;
    const int32_t count = list ? list->GetCount() : 0;
    m_grid.Layout(count);
    m_cells.resize(size_t(count));
    // Every node gets its cell: one that holds no asset shows nothing, never the asset
    // a cell showed before.
    VQPosition position = list ? list->GetHeadPosition() : nullptr;
    for (int32_t index = 0; position && index < count; ++index) {
        auto* asset = dynamic_cast<VQCAsset*>(list->GetNext(position));
        Cell& cell = m_cells[size_t(index)];
        if (!asset) continue;
        cell.asset = asset;
        cell.caption = asset->GetName();
        cell.description = asset->GetDescription();
        AttachProgress(cell, index);
        AttachPreview(cell, index);
    }
}

void VQThumbnailPalette::PrepareCells(int32_t top, int32_t bottom) {
    const VQPaneSize size = m_grid.GetThumbnailSize();
    // The visible cells form the half-open range [first, end). An asset that already has the size
    // is left alone, so a plain repaint does not set it again.
    int32_t first = 0, end = 0;
    m_grid.CellsInBand(top, bottom, first, end);
    for (int32_t index = first; index < end; ++index)
        if (VQCAsset* asset = m_cells[size_t(index)].asset)
            if (asset->GetPreviewWidth() != size.width || asset->GetPreviewHeight() != size.height)
                asset->SetPreviewSize(size.width, size.height);
}

VQCAsset* VQThumbnailPalette::AssetAt(int32_t x, int32_t y) const {
    const int32_t index = m_grid.HitTest(x, y);
    return index < 0 || index >= GetItemCount() ? nullptr : m_cells[size_t(index)].asset;
}

void VQThumbnailPalette::OnChange(VQChangeObject* sender, int code, void* /*parameter*/) {
    VQCAssetList* list = m_category ? m_category->GetChildren() : nullptr;
    // The sender is compared by address; a change from the theme comes in as kOther.
    const VQPaneSender kind = list && sender == list ? VQPaneSender::kChildList : VQPaneSender::kOther;
    if (VQThumbnailPaletteAction(kind, code) == VQPaneAction::kNothing) return;
    // Every change of one operation joins one rebuild, run from the message loop.
    if (RequestRebuild() && m_host) m_host->PostRebuild();
}
