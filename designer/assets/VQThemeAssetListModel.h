#pragma once
// The theme asset list without its window: the rows of the theme's asset tree (the
// expanded folders open, each row with its indent, its type image and its expand
// glyph), and what the list does to the tree, each as one undo step: categories added,
// renamed and deleted, assets moved between categories by dragging, sources updated.
// Which rows may be renamed, dragged or dropped on, and which context commands each
// enables, is decided here; the window (a tree list of the toolkit) shows the rows.

#include <cstdint>
#include <vector>

#include "foundation/text/VQString.h"

class VQCAsset;
class VQCAssetTheme;

class VQThemeAssetListModel {
public:
    // The context menu's commands (menu 325), and the image export.
    static constexpr uint32_t kUpdateAsset = 33314;
    static constexpr uint32_t kUpdateObsoleteAssets = 33703;
    static constexpr uint32_t kUpdateAllAssets = 33707;
    static constexpr uint32_t kRenameAsset = 33668;
    static constexpr uint32_t kRemoveAsset = 33340;
    static constexpr uint32_t kAddCategory = 33270;
    static constexpr uint32_t kDeleteCategory = 33271;
    static constexpr uint32_t kExportAsset = 33275;
    // Flag bits the list reads and sets on a folder: expanded, may hold categories, a
    // category of the author's.
    static constexpr uint32_t kFlagExpanded = 0x1;
    static constexpr uint32_t kFlagHoldsCategories = 0x4;
    static constexpr uint32_t kFlagUserCategory = 0x8;
    // The type image of a source whose file changed is the type's plus this.
    static constexpr int32_t kOutdatedImageOffset = 30;

    enum class Glyph { none, collapsed, expanded };
    struct Row {
        VQCAsset* asset;
        int32_t indent;
        int32_t image;
        Glyph glyph;
    };

    // The theme shown (null: none); the rows follow at once.
    void SetTheme(VQCAssetTheme* theme);
    VQCAssetTheme* GetTheme() const { return m_theme; }
    // Builds the rows again from the tree (after any change to it).
    void Fill();
    const std::vector<Row>& GetRows() const { return m_rows; }
    // Every asset of the tree, opened or not, depth first (a tree view holds them all and
    // opens the rows whose glyph says so).
    std::vector<Row> GetTree() const;
    // The row of the asset; -1 when it has none.
    int32_t FindRow(const VQCAsset* asset) const;
    // Opens or closes a row with children; false for one without.
    bool Toggle(int32_t row);
    // The asset's row, its ancestors opened first when one was closed; -1 when the asset
    // is not in the theme's tree.
    int32_t Reveal(VQCAsset* asset);

    // ---- what the rows allow ----
    static bool IsFolder(const VQCAsset* asset);
    static bool IsUserCategory(const VQCAsset* asset);
    // Right-clicking: only categories, folders that hold them and sources show the menu.
    static bool HasContextMenu(const VQCAsset* asset);
    static bool IsCommandEnabled(uint32_t command, const VQCAsset* asset);
    // Renaming starts on the author's categories only.
    static bool CanRename(const VQCAsset* asset) { return IsUserCategory(asset); }
    // A drag takes rows that are all actors or all media (images, sounds, videos, clips).
    static bool CanDrag(const std::vector<VQCAsset*>& selection);
    // Whether the row takes the dragged selection: actors go into the categories inside
    // "Actors"; media into the categories of "Displayed Media Assets" or the typed folders
    // of "Imported Media Assets".
    static bool IsDropTarget(const std::vector<VQCAsset*>& selection, const VQCAsset* target);

    // ---- changes, each one undo step ----
    // A new category of the folder's type under it, opened, named "New Asset Folder" or,
    // when a child has that name, "New Asset Folder 2" (3, ...: the first name free);
    // null when refused (the folder holds no categories).
    VQCAsset* AddCategory(VQCAsset* folder);
    // Deletes an empty category of the author's; false when refused.
    bool DeleteCategory(VQCAsset* category);
    // Renames a category (kept sorted in its parent); false when the text is empty or
    // the name unchanged, or when a sibling has the name (ignoring case): then nothing
    // changes and refusal (when given) says why.
    bool Rename(VQCAsset* category, const VQString& text, VQString* refusal = nullptr);
    // Moves the selection into the target category; false when it is no valid target
    // or nothing moved. When the target holds an asset of a moved one's name nothing
    // moves and refusal (when given) says why.
    bool Drop(const std::vector<VQCAsset*>& selection, VQCAsset* target, VQString* refusal = nullptr);
    // Reads the sources again: the changed ones, or all (UpdateAllSources).
    bool UpdateAll(bool force);

private:
    void AddRows(VQCAsset* asset, int32_t rootDepth, bool all, std::vector<Row>& rows) const;

    VQCAssetTheme* m_theme = nullptr;
    std::vector<Row> m_rows;
};
