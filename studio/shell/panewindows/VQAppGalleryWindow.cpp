/*
 * Shows a theme's media folders as palettes: a button picks the palette, a tab its category and a
 * page shows the category's assets, next to an asset window. Changes in the folders or categories
 * do not touch the tabs at once; they post a rebuild, which runs BuildTabs, and for the palette
 * shown ShowActiveCategory hands the names to the strip and the category to the page. Imports and
 * source commands are posted too. Such a call holds a reference on the asset it needs and looks at
 * m_alive before it uses the window, which may be gone by then.
 */
#include "studio/shell/panewindows/VQAppGalleryWindow.h"

#include <algorithm>

#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/core/VQCAsset.h"
#include "assets/core/VQCAssetList.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "platform/toolkit/VQToolkitBandWindow.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/document/assetwindow/VQThemeAssetWindowLayout.h"
#include "studio/document/drag/VQAssetDrag.h"
#include "studio/shell/app/VQOneTimeNotices.h"
#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "studio/shell/assetwindows/VQAppThemeAssetWindow.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/panes/VQGalleryCommands.h"
#include "studio/shell/panes/VQPaneStrings.h"
#include "studio/shell/panes/VQThumbnailMenu.h"
#include "studio/shell/panewindows/VQAppGalleryTabStrip.h"
#include "studio/shell/panewindows/VQPaneWindowSupport.h"
#include "studio/shell/window/VQAppIntegratedToolBar.h"
#include "studio/shell/window/VQAppPreviewPaletteWindow.h"

namespace {

// The buttons' column (side by side) or rows (stacked).
constexpr int32_t kButtonsWidth = 190;
constexpr int32_t kButtonStep = 28;
// Three buttons' rows are 89 pixels high, two 61.
constexpr int32_t ButtonsHeight(int32_t buttons) { return 5 + buttons * kButtonStep; }
// The asset window's first size: its column side by side, its row stacked.
constexpr int32_t kAssetWindowWidth = 300;
constexpr int32_t kAssetWindowHeight = 150;

// The rename dialog's controls.
constexpr int32_t kRenameEdit = 1, kRenameOk = 2, kRenameCancel = 3;

// A missing parent gives null, which HoldFolder takes as a palette without a folder.
VQCAsset* ChildFolder(VQCAsset* parent, uint32_t nameId) {
    return parent ? parent->FindChildByName(VQAssetString(nameId)) : nullptr;
}

}  // namespace

// The order of the steps counts: MakeAssetWindow sets a handler on the page, and BuildTabs and
// ShowPalette fill both strip and page, so these two are made first. The host is already told of
// changes while the constructor runs, because Arrange and ShowActiveCategory report to it.
VQAppGalleryWindow::VQAppGalleryWindow(VQToolkitDialog& window, VQCAssetTheme* theme, VQStudioPaneHost& host,
                                       Services services)
    : m_own(VQMakePaneOwnWindow(window)), m_window(*m_own), m_host(host), m_services(std::move(services)) {
    m_window.GetClientSize(m_width, m_height);
    // The buttons up to the theme media palette exist whatever count the services give. The
    // author's palette is optional, and code that depends on it compares its index with this
    // count.
    m_buttonCount = std::clamp(m_services.paletteCount, int32_t(kThemeMedia) + 1, int32_t(kPaletteCount));
    static constexpr uint32_t kLabels[kPaletteCount] = {VQPaneText::kActors, VQPaneText::kThemeMedia,
                                                        VQPaneText::kPresentationMedia};
    for (int32_t i = 0; i < m_buttonCount; ++i)
        m_window.AddCheckBox(kButtonIds[i], VQPaneString(kLabels[i]).ToUtf8(), {5, 5 + i * kButtonStep, 180, 24});
    VQAppGalleryTabStrip::Handlers handlers;
    handlers.select = [this](int32_t tab) { SelectTab(tab); };
    handlers.menu = [this](int32_t tab, int32_t x, int32_t y) {
        if (m_tabs && m_tabs->GetControl()) ShowCategoryMenu(tab, x, y, *m_tabs->GetControl());
    };
    handlers.dropPayload = [this](int32_t tab, const std::vector<uint8_t>& payload) { return DropAsset(tab, payload); };
    // A tab's index is an index into the shown palette's categories, since ShowActiveCategory
    // makes one label for each of them in the same order.
    handlers.dropFiles = [this](int32_t tab, const std::vector<std::string>& paths) {
        const std::vector<VQCAsset*>& categories = m_palettes[m_shown].categories;
        return tab >= 0 && tab < int32_t(categories.size()) && DropFiles(categories[size_t(tab)], paths);
    };
    m_tabs = std::make_unique<VQAppGalleryTabStrip>(m_window, kTabsId, VQToolkitRect{kButtonsWidth, 0, 10, 10},
                                                    std::move(handlers));
    m_page = std::make_unique<VQAppPreviewPaletteWindow>(m_window, kPageId, VQToolkitRect{kButtonsWidth, 24, 10, 10});
    m_page->SetDragHandler([this](VQCAsset* asset, int32_t, int32_t) { DragAsset(asset); });
    MakeAssetWindow(theme);
    m_page->SetChangedHandler([this] {
        if (!m_closing) m_host.PaneChanged();
    });
    m_page->SetContextMenuHandler([this](int32_t x, int32_t y) { ShowPageMenu(x, y); });
    m_window.SetCommandHandler([this](int32_t id, int32_t code) {
        if (code != VQToolkitNotify::kClicked) return;
        for (int32_t i = 0; i < m_buttonCount; ++i)
            if (id == kButtonIds[i]) ShowPalette(i);
    });

    // BuildTabs leaves out categories without children unless this is set. Without it a category
    // just added here would get no tab, and nothing could be dropped into it.
    m_palettes[kPresentationMedia].showEmpty = true;
    if (theme) {
        // This reference is kept until the destructor. Without a theme the palettes have no
        // folders, their active index is -1 and the page has no source.
        theme->AddRef();
        m_theme = theme;
        HoldFolder(m_palettes[kActors], ChildFolder(theme, VQAssetText::kActors));
        HoldFolder(m_palettes[kThemeMedia], ChildFolder(theme, VQAssetText::kDisplayedMedia));
        VQCAssetPresentation* library = theme->GetPresentationLibrary();
        HoldFolder(m_palettes[kPresentationMedia], library ? library->GetDisplayedFolder() : nullptr);
    }
    // HoldFolder listens to a folder's list only; listening to the categories in it begins here.
    // That is done for palettes without a button as well.
    for (int32_t i = 0; i < kPaletteCount; ++i) BuildTabs(i);
    // Arrange limits the asset window by the splitter sizes, so they are taken before it runs.
    TakeSplitterSize();
    Arrange();
    // The palette the theme was last shown with.
    ShowPalette(VQGalleryArrangement::RememberedPalette(m_theme));
}

// The width used side by side and the height used stacked are kept apart, so a change of
// arrangement does not turn one into the other.
void VQAppGalleryWindow::TakeSplitterSize() {
    if (m_arrangement.Get() == VQGalleryArrangement::Kind::kStacked)
        m_splitHeight = m_arrangement.TakeSplitterSize(m_theme, m_splitHeight);
    else m_splitWidth = m_arrangement.TakeSplitterSize(m_theme, m_splitWidth);
}

VQAppGalleryWindow::~VQAppGalleryWindow() {
    // Both flags are set before anything is taken down. m_closing keeps handlers that still run
    // from reporting to the host, and the cleared alive flag makes calls already posted leave the
    // window alone and only give back their references.
    m_closing = true;
    *m_alive = false;
    m_window.SetCommandHandler({});
    if (m_assetPane) m_assetPane->SetIdleHandler({});
    // The asset window is built on the pane and goes first. Its idle handler, which reaches into
    // the asset window, was cleared before that.
    m_assetWindow.reset();
    m_assetPane.reset();
    // The page's control has this window as its drop client, as set in ShowPalette, so it is
    // detached while both still exist.
    if (m_page && m_pageDrops && m_page->GetControl()) m_page->GetControl()->StopDrops();
    m_page.reset();
    m_tabs.reset();
    // Holding null removes the listeners and gives back the references on categories and folder,
    // which has to happen before the theme itself is released.
    for (Palette& palette : m_palettes) HoldFolder(palette, nullptr);
    if (m_theme) m_theme->Release();
}

void VQAppGalleryWindow::MakeAssetWindow(VQCAssetTheme* theme) {
    m_assetPane =
        std::make_unique<VQToolkitDialog>(m_window, VQToolkitRect{0, 0, kAssetWindowWidth, kAssetWindowHeight});
    m_assetWindow = std::make_unique<VQAppThemeAssetWindow>(*m_assetPane,
                                                            VQToolkitRect{0, 0, kAssetWindowWidth, kAssetWindowHeight});
    m_assetWindow->SetTheme(theme);
    m_assetPane->SetIdleHandler([this] {
        if (m_assetWindow) m_assetWindow->GetToolBar().OnIdleUpdate();
    });
    // Import Media Asset brings media into the author's category shown (or the first).
    if (m_services.importAssets)
        m_assetWindow->SetImportHandler([this] {
            const Palette& media = m_palettes[kPresentationMedia];
            // With another palette shown, the first of the author's categories is taken. When
            // there is none at all, null goes to the import.
            VQCAsset* category = m_shown == kPresentationMedia ? GetActiveCategory() : nullptr;
            if (!category && !media.categories.empty()) category = media.categories.front();
            m_services.importAssets(category);
        });
    // Selecting a thumbnail in the page feeds the asset window. The host hears of it only when
    // SetAsset reports true.
    m_page->SetClickHandler([this](VQCAsset* asset) {
        if (m_assetWindow && m_assetWindow->SetAsset(asset) && !m_closing) m_host.PaneChanged();
    });
    m_assetWindow->SetCommandDoneHandler([this] {
        if (!m_closing) m_host.PaneChanged();
    });
    // WriteState prints the count of changed frames and the last hash, so a new frame is a change
    // of state, but only for a host that writes that state.
    if (m_host.WritesTestState())
        m_assetWindow->SetFrameChangedHandler([this] {
            if (!m_closing) m_host.PaneChanged();
        });
    m_assetPane->ShowPane(true);
}

// Leaves the palette without categories; BuildTabs has to fill them again. The new folder's
// reference is taken before the old one's is given up, so the count cannot reach zero in between
// when both are the same folder.
void VQAppGalleryWindow::HoldFolder(Palette& palette, VQCAsset* folder) {
    ReleaseCategories(palette);
    if (folder) {
        folder->AddRef();
        if (VQCAssetList* list = folder->GetChildren()) list->AddListener(this);
    }
    if (palette.folder) {
        if (VQCAssetList* list = palette.folder->GetChildren()) list->RemoveListener(this);
        palette.folder->Release();
    }
    palette.folder = folder;
}

// The two lists hold references of their own: categories has those with a tab, heard has every one
// listened to. A category with a tab is therefore referenced twice and released twice here.
void VQAppGalleryWindow::ReleaseCategories(Palette& palette) {
    for (VQCAsset* category : palette.categories) category->Release();
    palette.categories.clear();
    for (VQCAsset* category : palette.heard) {
        category->RemoveListener(this);
        category->Release();
    }
    palette.heard.clear();
}

// Reads the folder's children again from scratch and then finds the active tab by its category,
// not by its index, so that it survives insertions and moves before it.
void VQAppGalleryWindow::BuildTabs(int32_t index) {
    Palette& palette = m_palettes[index];
    // The active tab's category is activated again when it still has a tab.
    const std::vector<VQCAsset*>& before = palette.categories;
    // A select set beforehand, by adding or renaming a category, wins over the tab active until
    // now. The old category must be read before ReleaseCategories, as before is only a reference
    // to the list that call empties. select is merely compared afterwards, so it needs no
    // reference.
    if (!palette.select && palette.active >= 0 && palette.active < int32_t(before.size()))
        palette.select = before[size_t(palette.active)];
    ReleaseCategories(palette);
    VQCAssetList* list = palette.folder ? palette.folder->GetChildren() : nullptr;
    for (VQPosition position = list ? list->GetHeadPosition() : nullptr; position;) {
        // GetNext also moves the position on, so a child that is no VQCAsset can be skipped
        // without stalling the loop.
        auto* category = dynamic_cast<VQCAsset*>(list->GetNext(position));
        if (!category) continue;
        category->AddRef();
        category->AddListener(this);
        // Listening starts before the test for children: a category left without a tab must still
        // be heard, or its first asset could not bring the tab up.
        palette.heard.push_back(category);
        const VQCAssetList* children = category->GetChildren();
        if (!palette.showEmpty && (!children || children->IsEmpty())) continue;
        category->AddRef();
        palette.categories.push_back(category);
    }
    // If the active category moved from tab 1 to tab 2, it is found and active becomes 2. If it
    // was the last of four and is gone, nothing is found, active stays 3 and the clamp below makes
    // it 2.
    const auto found = std::find(palette.categories.begin(), palette.categories.end(), palette.select);
    if (found != palette.categories.end()) palette.active = int32_t(found - palette.categories.begin());
    palette.active =
        palette.categories.empty() ? -1 : std::clamp(palette.active, 0, int32_t(palette.categories.size()) - 1);
    // A wish counts for one build only; the next one starts from the active tab again.
    palette.select = nullptr;
    // The strip and the page belong to the palette shown, so the others only update their lists.
    if (index == m_shown) ShowActiveCategory();
}

void VQAppGalleryWindow::ShowActiveCategory() {
    const Palette& palette = m_palettes[m_shown];
    std::vector<std::string> labels;
    for (VQCAsset* category : palette.categories) labels.push_back(category->GetNameRef().ToUtf8());
    m_tabs->SetTabs(std::move(labels), palette.active);
    VQCAsset* category = GetActiveCategory();
    // Skipped when the page already shows this category, so a rebuild or a rename does not set the
    // same source again. With no category the page gets null.
    if (m_page->GetPalette().GetSource() != category) m_page->SetSource(category);
    if (!m_closing) m_host.PaneChanged();
}

// The pointer is borrowed from the palette's list and is good until the next rebuild. Callers that
// keep it longer, such as posted imports, add their own reference.
VQCAsset* VQAppGalleryWindow::GetActiveCategory() const {
    const Palette& palette = m_palettes[m_shown];
    return palette.active >= 0 && palette.active < int32_t(palette.categories.size())
               ? palette.categories[size_t(palette.active)]
               : nullptr;
}

void VQAppGalleryWindow::ShowPalette(int32_t index) {
    // An index without a button falls back to the actors palette, for instance when the author's
    // palette was remembered but this window offers two buttons only.
    m_shown = (index == kThemeMedia || index == kPresentationMedia) && index < m_buttonCount ? index : kActors;
    VQGalleryArrangement::RememberPalette(m_theme, m_shown);
    // The check boxes act as one choice because each is set on every call. That includes a click
    // on the button of the palette already shown, which leaves it checked.
    for (int32_t i = 0; i < m_buttonCount; ++i) m_window.SetChecked(kButtonIds[i], i == m_shown);
    // Only the author's palette takes drops on its tabs; the page of every palette takes
    // files where the author's palette is offered (the others ask where they go).
    m_tabs->AcceptDrops(kVQThemeAssetDragFormat, m_shown == kPresentationMedia);
    const bool drops = m_buttonCount > kPresentationMedia;
    // The comparison keeps the page from being registered again at each change of palette.
    if (VQToolkitPixelControl* page = m_page->GetControl(); page && drops != m_pageDrops) {
        m_pageDrops = drops;
        if (drops) page->AcceptDrops(kVQThemeAssetDragFormat, true, *this);
        else page->StopDrops();
    }
    ShowActiveCategory();
}

void VQAppGalleryWindow::SelectTab(int32_t tab) {
    Palette& palette = m_palettes[m_shown];
    if (tab < 0 || tab >= int32_t(palette.categories.size()) || tab == palette.active) return;
    // The strip is not told on its own: ShowActiveCategory passes the new index to it with the
    // labels.
    palette.active = tab;
    ShowActiveCategory();
}

void VQAppGalleryWindow::OnSlotSize(int32_t width, int32_t height) {
    m_own->SetPaneRect({0, 0, width, height});
    m_width = width, m_height = height;
    // The theme is shown in the other arrangement's splitter now.
    if (m_arrangement.Resize(width, height)) TakeSplitterSize();
    Arrange();
}

void VQAppGalleryWindow::Arrange() {
    const bool stacked = m_arrangement.Get() == VQGalleryArrangement::Kind::kStacked;
    for (int32_t i = 0; i < m_buttonCount; ++i)
        m_window.SetRect(kButtonIds[i], {5, 5 + i * kButtonStep, stacked ? std::max(20, m_width - 10) : 180, 24});
    // left and top move along as parts are placed: buttons, asset window, then strip and page in
    // the rest. Side by side at a width of 900 with a split width of 300, the asset window starts
    // at 190 and the palettes get 410 from 490 on. At 450 it shrinks to 160, so that the palettes
    // keep 100.
    int32_t left = stacked ? 0 : kButtonsWidth, top = stacked ? ButtonsHeight(m_buttonCount) : 0;
    // The asset window takes its first column or row, the palettes keep the rest.
    const int32_t assetWidth = stacked ? std::max(1, m_width) : std::clamp(m_width - left - 100, 1, m_splitWidth);
    // Stacked with two buttons in a height of 400, top is 61, so the asset window gets at most 239
    // and the palettes keep 100. The splitter size is the upper bound of the clamp and must be at
    // least 1.
    const int32_t assetHeight = stacked ? std::clamp(m_height - top - 100, 1, m_splitHeight) : std::max(1, m_height);
    if (m_assetPane) {
        m_assetPane->SetPaneRect({left, top, assetWidth, assetHeight});
        m_assetWindow->Resize({0, 0, assetWidth, assetHeight});
    }
    if (stacked) top += assetHeight;
    else left += assetWidth;
    // At least one pixel is kept, so a very small slot does not lead to zero or negative sizes.
    const int32_t width = std::max(1, m_width - left), height = std::max(1, m_height - top);
    m_window.SetRect(kTabsId, {left, top, width, VQAppGalleryTabStrip::kHeight});
    // SetRect reaches the control by its id and bypasses the strip object. OnResized reads the
    // control's size, so it comes after it.
    if (m_tabs) m_tabs->OnResized();
    m_window.SetRect(kPageId, {left, top + VQAppGalleryTabStrip::kHeight, width,
                               std::max(1, height - VQAppGalleryTabStrip::kHeight)});
    if (!m_closing) m_host.PaneChanged();
}

// ---- changes ----

bool VQAppGalleryWindow::IsCategoryEvent(VQChangeObject* sender, VQCAsset*& category) const {
    // Searches the heard lists and not the tabs, so a category that has no tab at present is
    // recognised too.
    for (const Palette& palette : m_palettes)
        for (VQCAsset* heard : palette.heard)
            if (sender == static_cast<VQChangeObject*>(heard)) {
                category = heard;
                return true;
            }
    return false;
}

// Only decides whether the tabs need building. Building them right here would remove this listener
// from the category that is sending, and release it, in the middle of its notification.
void VQAppGalleryWindow::OnChange(VQChangeObject* sender, int code, void* /*parameter*/) {
    for (const Palette& palette : m_palettes) {
        VQCAssetList* list = palette.folder ? palette.folder->GetChildren() : nullptr;
        if (list && sender == static_cast<VQChangeObject*>(list)) {
            if (VQGalleryTabsAction(VQPaneSender::kChildList, code, 0, false) != VQPaneAction::kNothing) PostRebuild();
            return;
        }
    }
    VQCAsset* category = nullptr;
    if (!IsCategoryEvent(sender, category)) return;
    const VQCAssetList* children = category->GetChildren();
    // Together with the number of children this lets the decision see a category that gains its
    // first asset without having a tab, or loses its last while it has one.
    bool hasTab = false;
    for (const Palette& palette : m_palettes)
        hasTab = hasTab ||
                 std::find(palette.categories.begin(), palette.categories.end(), category) != palette.categories.end();
    if (VQGalleryTabsAction(VQPaneSender::kAsset, code, children ? children->GetCount() : 0, hasTab) !=
        VQPaneAction::kNothing)
        PostRebuild();
}

void VQAppGalleryWindow::PostRebuild() {
    // Request refuses while a rebuild is already waiting to be taken, so an edit that sends
    // several events posts one call.
    if (!m_rebuild.Request()) return;
    // Both tests in the call are needed: the pointer expires with the window, and the flag turns
    // false as soon as the destructor starts, even while some other call still holds the pointer.
    std::weak_ptr<bool> alive = m_alive;
    m_window.CallAfter([this, alive] {
        if (const std::shared_ptr<bool> live = alive.lock(); live && *live) RunRequestedRebuild();
    });
}

bool VQAppGalleryWindow::RunRequestedRebuild() {
    // Tells whether a rebuild was waiting. If it is run ahead of the posted call, that call later
    // finds nothing to take and leaves the tabs alone.
    if (!m_rebuild.Take()) return false;
    for (int32_t i = 0; i < kPaletteCount; ++i) BuildTabs(i);
    return true;
}

// ---- drags and drops ----

void VQAppGalleryWindow::DragAsset(VQCAsset* asset) {
    VQToolkitPixelControl* control = m_page->GetControl();
    if (!asset || !control) return;
    // The token is live for as long as the drag runs, and names the asset only.
    const VQAssetDrag drag(asset);
    const VQDragToken::Bytes bytes = drag.Payload();
    control->StartDrag(kVQThemeAssetDragFormat, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool VQAppGalleryWindow::DropAsset(int32_t tab, const std::vector<uint8_t>& payload) {
    const std::vector<VQCAsset*>& categories = m_palettes[m_shown].categories;
    if (m_shown != kPresentationMedia || tab < 0 || tab >= int32_t(categories.size())) return false;
    // The payload only names an asset, and Resolve may find none. The test below then climbs from
    // the asset to its category and on to the folder: an asset from the actors palette has another
    // folder there and is refused.
    VQCAsset* asset = VQAssetDrag::Resolve(payload.data(), payload.size());
    VQCAsset* category = categories[size_t(tab)];
    // Only an asset of the author's media moves, and only between its categories.
    if (!asset || !asset->GetParent() || asset->GetParent()->GetParent() != m_palettes[m_shown].folder) return false;
    // A move that is refused also refuses the drop, and the host is not told of a change.
    if (!VQGalleryCommands::MoveAsset(asset, category)) return false;
    if (!m_closing) m_host.PaneChanged();
    return true;
}

bool VQAppGalleryWindow::OnDragOver(int32_t /*x*/, int32_t /*y*/, bool files) {
    // The page takes files only. A dragged asset is refused here, as its target is a tab of the
    // strip.
    return files && m_pageDrops && GetActiveCategory();
}

bool VQAppGalleryWindow::OnFilesDropped(int32_t /*x*/, int32_t /*y*/, const std::vector<std::string>& paths) {
    if (!m_pageDrops || !GetActiveCategory()) return false;
    return m_shown == kPresentationMedia ? DropFiles(GetActiveCategory(), paths) : DropFilesOnOtherPalette(paths);
}

// True means only that the question will be asked: the drop counts as accepted even if the answer
// is no later.
bool VQAppGalleryWindow::DropFilesOnOtherPalette(const std::vector<std::string>& paths) {
    if (paths.empty() || !m_services.importFiles) return false;
    // The question is a modal box: it waits until the desktop's drag has ended.
    std::weak_ptr<bool> alive = m_alive;
    m_window.CallAfter([this, alive, paths] {
        // The shared pointer is held across the question, so the flag can still be read if the
        // window closes while the box is open. In the test after it *live comes before m_closing,
        // because a member may be read only while the window exists.
        const std::shared_ptr<bool> live = alive.lock();
        if (!live || !*live || !m_services.askOneTimeQuestion) return;
        const bool yes = m_services.askOneTimeQuestion(VQOneTimeNotices::kDropOnOtherPalette,
                                                       VQPaneString(VQPaneText::kDropOnPresentationMedia).ToUtf8(),
                                                       VQPaneString(VQPaneText::kWarning).ToUtf8());
        if (!yes || !*live || m_closing) return;
        // The author's palette comes to the front with its button, and its active tab's
        // category takes the files (none: the library's own folders).
        ShowPalette(kPresentationMedia);
        VQCAsset* category = GetActiveCategory();
        // The import can change the categories and so lead to a rebuild that releases them; this
        // reference keeps the category through the call. Afterwards only the local pointer is
        // used.
        if (category) category->AddRef();
        m_services.importFiles(paths, category);
        if (category) category->Release();
    });
    return true;
}

bool VQAppGalleryWindow::DropFiles(VQCAsset* category, const std::vector<std::string>& paths) {
    if (!category || paths.empty() || !m_services.importFiles) return false;
    // The import runs after the drop has ended, so the desktop's drag is not held up.
    std::weak_ptr<bool> alive = m_alive;
    // Taken now and given back inside the posted call, outside its test, so the reference is
    // returned even when the window has gone and nothing is imported. True again means queued, not
    // imported.
    category->AddRef();
    m_window.CallAfter([this, alive, category, paths] {
        if (const std::shared_ptr<bool> live = alive.lock(); live && *live) m_services.importFiles(paths, category);
        category->Release();
    });
    return true;
}

// ---- the category menu ----

void VQAppGalleryWindow::ShowCategoryMenu(int32_t tab, int32_t x, int32_t y, VQToolkitPixelControl& control) {
    if (m_shown != kPresentationMedia) return;
    Palette& palette = m_palettes[m_shown];
    // A point beside the tabs gives no category, and the menu is then made for none with a tab of
    // -1.
    VQCAsset* category =
        tab >= 0 && tab < int32_t(palette.categories.size()) ? palette.categories[size_t(tab)] : nullptr;
    using VQGalleryCommands::CategoryCommand;
    const std::vector<VQGalleryCommands::CategoryMenuItem> items =
        VQGalleryCommands::CategoryMenuItems(category ? tab : -1, palette.active, category);
    std::vector<VQToolkitPopupItem> shown;
    shown.reserve(items.size());
    for (const VQGalleryCommands::CategoryMenuItem& item : items)
        shown.push_back({item.label.ToUtf8(), item.enabled, false});
    const int chosen = control.ShowPopupMenu(x, y, shown);
    // The popup's rows were filled one for one from items, so the result is an index into it. A
    // result outside the range means nothing was chosen, and the window may have begun to close
    // during the menu's loop.
    if (chosen < 0 || chosen >= int(items.size()) || !items[size_t(chosen)].enabled || m_closing) return;
    switch (items[size_t(chosen)].command) {
    case CategoryCommand::kImportAsset: ImportInto(category); break;
    case CategoryCommand::kAddCategory:
        // The new folder's tab is activated once the list's edit has built the tabs.
        if (VQCAsset* added = VQGalleryCommands::AddCategory(palette.folder)) palette.select = added;
        break;
    case CategoryCommand::kRenameCategory: RenameCategory(category); break;
    case CategoryCommand::kRemoveCategory: VQGalleryCommands::RemoveCategory(category); break;
    case CategoryCommand::kSeparator: break;
    }
    if (!m_closing) m_host.PaneChanged();
}

void VQAppGalleryWindow::ImportInto(VQCAsset* category) {
    if (!category || !m_services.importAssets) return;
    // The import's dialog runs after the menu's loop has ended; the import lets the
    // gallery go and takes it again, so nothing here may be on the stack by then.
    std::weak_ptr<bool> alive = m_alive;
    category->AddRef();
    m_window.CallAfter([this, alive, category] {
        // The release that follows uses the captured pointer and no member, so it holds even if
        // the import has destroyed this window.
        if (const std::shared_ptr<bool> live = alive.lock(); live && *live) m_services.importAssets(category);
        category->Release();
    });
}

void VQAppGalleryWindow::ShowPageMenu(int32_t x, int32_t y) {
    VQToolkitPixelControl* control = m_page->GetControl();
    if (!control) return;
    // Only the author's palette offers menus.
    VQCAsset* asset = m_page->GetPalette().AssetAt(x, y);
    // Where no thumbnail menu is offered, the page answers as its active tab would. For the other
    // palettes ShowCategoryMenu returns without showing anything.
    if (VQThumbnailMenu::IsOffered(asset, m_shown == kPresentationMedia)) ShowThumbnailMenu(asset, x, y, *control);
    else ShowCategoryMenu(m_palettes[m_shown].active, x, y, *control);
}

void VQAppGalleryWindow::ShowThumbnailMenu(VQCAsset* asset, int32_t x, int32_t y, VQToolkitPixelControl& control) {
    const std::vector<VQThumbnailMenu::Item> items = VQThumbnailMenu::Items(asset);
    std::vector<VQToolkitPopupItem> shown;
    shown.reserve(items.size());
    for (const VQThumbnailMenu::Item& item : items) shown.push_back({item.label.ToUtf8(), item.enabled, false});
    // The menu runs its own loop: the asset is held until the choice is made.
    asset->AddRef();
    const int chosen = control.ShowPopupMenu(x, y, shown);
    if (chosen >= 0 && chosen < int(items.size()) && !m_closing) {
        VQThumbnailMenu::Actions actions;
        // Both source actions are posted, so they do not run inside the menu command, while the
        // asset's thumbnail and menu are still in use here.
        actions.updateSource = [this](VQCAssetSource* source) { PostSourceCommand(m_services.updateSource, source); };
        actions.removeSource = [this](VQCAssetSource* source) { PostSourceCommand(m_services.removeSource, source); };
        VQThumbnailMenu::Run(items[size_t(chosen)].command, asset, actions);
        if (!m_closing) m_host.PaneChanged();
    }
    asset->Release();
}

void VQAppGalleryWindow::PostSourceCommand(const std::function<void(VQCAssetSource*)>& command,
                                           VQCAssetSource* source) {
    // An empty service or a missing source is dropped before a reference is taken, so there is
    // nothing to give back.
    if (!command || !source) return;
    // Held until the loop runs the command; by then an undo may have taken it out of
    // the theme, and then it is left alone.
    source->AddRef();
    std::weak_ptr<bool> alive = m_alive;
    // The command is captured as a copy and does not depend on m_services when it runs. The theme
    // is compared at that time and not when the menu was used, and the source is released whether
    // or not the command ran.
    m_window.CallAfter([this, alive, command, source] {
        const std::shared_ptr<bool> live = alive.lock();
        if (live && *live && m_theme && source->GetTheme() == m_theme) command(source);
        source->Release();
    });
}

// Works through a modal dialog and returns without a change when it is cancelled or the name is
// empty.
void VQAppGalleryWindow::RenameCategory(VQCAsset* category) {
    if (!category) return;
    const std::string old = category->GetNameRef().ToUtf8();
    VQToolkitDialog dialog(&m_window, "Rename Category", 320, 84, true);
    dialog.AddEdit(kRenameEdit, old, {10, 10, 300, 24});
    dialog.AddButton(kRenameOk, "OK", {140, 46, 80, 28}, true);
    dialog.AddButton(kRenameCancel, "Cancel", {230, 46, 80, 28});
    // OK and the Enter key in the edit both end with 1, Cancel with 0; the check after ShowModal
    // goes on with 1 alone.
    dialog.SetCommandHandler([&dialog](int32_t id, int32_t code) {
        if (code == VQToolkitNotify::kClicked && (id == kRenameOk || id == kRenameCancel))
            dialog.EndModal(id == kRenameOk ? 1 : 0);
        else if (id == kRenameEdit && code == VQToolkitNotify::kEnter) dialog.EndModal(1);
    });
    dialog.SetFocus(kRenameEdit);
    dialog.SelectAll(kRenameEdit);
    if (dialog.ShowModal(0) != 1) return;
    const VQString name = VQString::FromUtf8(dialog.GetText(kRenameEdit));
    if (name.IsEmpty()) return;
    category->AddRef();
    VQString message;
    // The renamed category becomes the active tab at the next build, even if another one was
    // active. A refusal shows its message, when there is one, and leaves select as it was.
    if (VQGalleryCommands::RenameCategory(category, name, message) == VQGalleryCommands::RenameResult::kRenamed)
        m_palettes[m_shown].select = category;
    else if (!message.IsEmpty() && m_services.showMessage) m_services.showMessage(message.ToUtf8());
    category->Release();
    // Posted rather than built here. After a refusal it changes nothing that can be seen, as the
    // active category is found again.
    PostRebuild();
}

// ---- the window tests ----

void VQAppGalleryWindow::WriteState(std::ostream& out) const {
    // Each line is a key followed by its values. Places are on the screen, so positions within a
    // control are added to that control's origin.
    out << "gallery-palette " << m_shown << "\n";
    out << "gallery-stacked " << (m_arrangement.Get() == VQGalleryArrangement::Kind::kStacked ? 1 : 0) << "\n";
    const Palette& palette = m_palettes[m_shown];
    out << "gallery-tabs " << palette.categories.size() << "\n";
    out << "gallery-active " << palette.active << "\n";
    int32_t tabsLeft = 0, tabsTop = 0, pageLeft = 0, pageTop = 0;
    // Without a control the origin stays 0, 0 and the places come out relative to it.
    if (m_tabs->GetControl()) m_tabs->GetControl()->GetScreenPosition(tabsLeft, tabsTop);
    if (m_page->GetControl()) m_page->GetControl()->GetScreenPosition(pageLeft, pageTop);
    for (size_t i = 0; i < palette.categories.size(); ++i) {
        const VQToolkitRect tab = m_tabs->TabRect(int32_t(i));
        // The name can hold spaces, so it stands last, after the four numbers.
        out << "gallery-tab-" << i << " " << tabsLeft + tab.x << " " << tabsTop + tab.y << " " << tab.width << " "
            << tab.height << " " << palette.categories[i]->GetNameRef().ToUtf8() << "\n";
    }
    // The buttons: the window's origin is the strip's place less the strip's offset.
    const VQToolkitRect strip = m_window.GetRect(kTabsId);
    for (int32_t i = 0; i < m_buttonCount; ++i) {
        const VQToolkitRect button = m_window.GetRect(kButtonIds[i]);
        // With the strip at 490 in the window and at 690 on the screen, the window starts at 200,
        // and a button at 5 is written as 205.
        out << "gallery-button-" << i << " " << tabsLeft - strip.x + button.x << " " << tabsTop - strip.y + button.y
            << " " << button.width << " " << button.height << "\n";
    }
    const VQThumbnailPalette& page = m_page->GetPalette();
    out << "gallery-page " << pageLeft << " " << pageTop << "\n";
    int32_t viewWidth = 0, viewHeight = 0;
    m_page->GetCellView(viewWidth, viewHeight);
    out << "gallery-page-view " << viewWidth << " " << viewHeight << "\n";
    // The asset window: x y width height of its window (found from its toolbar's place),
    // and the asset it shows ("-" for none).
    if (m_assetWindow && m_assetWindow->GetToolBar().GetControl()) {
        int32_t left = 0, top = 0, width = 0, height = 0;
        m_assetWindow->GetToolBar().GetControl()->GetScreenPosition(left, top);
        m_assetPane->GetClientSize(width, height);
        // Only the left edge is corrected by the toolbar's offset in the layout; the toolbar's top
        // is taken as the window's top.
        left -= VQThemeAssetWindowLayout::For(width, height).toolbar.left;
        const VQCAsset* shown = m_assetWindow->GetPreview().GetAsset();
        out << "gallery-asset-window " << left << " " << top << " " << width << " " << height << " "
            << (shown ? shown->GetNameRef().ToUtf8() : std::string("-")) << "\n";
        WriteAssetButtonState(out, VQPreviewCommands::kRemoveActor, "gallery-asset-remove");
        out << "gallery-asset-commands " << m_assetWindow->GetCommandCount() << "\n";
        // The preview's frames that differed from the one before, and the last one's hash.
        out << "gallery-asset-frames " << m_assetWindow->GetFrameChanges() << " " << std::hex
            << m_assetWindow->GetFrameHash() << std::dec << "\n";
    }
    // The stream is back to decimal by now. Without the std::dec after the hash, the counts and
    // places from here on would be written in hexadecimal.
    out << "gallery-cells " << page.GetItemCount() << "\n";
    for (int32_t i = 0; i < page.GetItemCount(); ++i) {
        const VQPaneRect cell = page.GetGrid().CellRect(i);
        // A cell without an asset still gets its line, with an empty name after the numbers.
        const VQCAsset* asset = page.GetCells()[size_t(i)].asset;
        out << "gallery-cell-" << i << " " << pageLeft + cell.x << " " << pageTop + cell.y << " " << cell.width << " "
            << cell.height << " " << (asset ? asset->GetNameRef().ToUtf8() : std::string()) << "\n";
        out << "gallery-cell-loaded-" << i << " " << (m_page->IsPictureShown(i) ? 1 : 0) << "\n";
    }
}

// Where the asset window's toolbar shows the command's button, as "x y width height" on
// the screen (the middle row of the toolbar scanned for it); nothing while it has none.
void VQAppGalleryWindow::WriteAssetButtonState(std::ostream& out, uint32_t command, const char* key) const {
    // The bar's control must exist, as its screen position is read below without a test;
    // WriteState checks it before calling.
    VQAppIntegratedToolBar& bar = m_assetWindow->GetToolBar();
    const VQIntegratedToolBar& buttons = bar.GetToolBar();
    const int32_t index = buttons.FindButton(command);
    if (index < 0) return;
    // The button's place is found by asking for the button at each x of this row and keeping the
    // first and last match. Matches from 120 to 143 give a width of 143 - 120 + 1 = 24.
    const int32_t y = buttons.GetLayoutHeight() / 2;
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < buttons.GetLayoutWidth(); ++x)
        if (buttons.ButtonAt(x, y) == index) {
            if (first < 0) first = x;
            last = x;
        }
    // The command may have a button that the scan never meets; then no line is written, as for a
    // command without one.
    if (first < 0) return;
    int32_t left = 0, top = 0;
    bar.GetControl()->GetScreenPosition(left, top);
    out << key << " " << left + first << " " << top << " " << last - first + 1 << " " << buttons.GetLayoutHeight()
        << "\n";
}
