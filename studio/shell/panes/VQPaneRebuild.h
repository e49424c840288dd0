#pragma once
// Which changes make a pane build its items again, and the request that makes several
// such changes in one operation (an import of many files, an undo of a long step) lead
// to one build.

#include <cstdint>

// A change's source, as the panes tell them apart.
enum class VQPaneSender {
    kChildList,      // the shown folder's (or act's) list of children
    kAsset,          // an asset: a category of the palette, or any asset of the theme
    kTheme,          // the theme
    kPresentation,   // the presentation shown
    kLayout,         // the act (layout) whose scenes are shown
    kOther,
};

enum class VQPaneAction {
    kNothing,
    kRecountAndRebuild,  // the number of items changed
    kRebuild,            // the items' pictures or sizes changed
    kRelayout,           // only the sizes changed
    kMoveHighlight,      // the current item changed, nothing else
    kRefreshSection,     // the current scene moved to another act
    kReselect,           // the act list follows the current point's act
};

// The thumbnail palette page: an edit of the category's list (700..707) recounts and
// rebuilds; an asset updated from its source (7102) or a new default aspect of the
// theme (7154), from any sender, rebuilds.
VQPaneAction VQThumbnailPaletteAction(VQPaneSender sender, int32_t code);

// The gallery's tab palette: an edit of the observed list rebuilds the tabs; a
// category whose child count became 0, or 1 while no page shows it, rebuilds them.
VQPaneAction VQGalleryTabsAction(VQPaneSender sender, int32_t code, int32_t childCount, bool categoryHasPage);

// The scene strip. The scene list codes (6605, 6608, 6609) of the shown layout
// recount and rebuild; the presentation's 5000 moves the highlight, 5006 rebuilds and
// 5009 refreshes the act.
VQPaneAction VQSceneStripAction(VQPaneSender sender, int32_t code);

// The act list: the presentation's 5002 and 5004 recount and rebuild, 5003 and 5009
// select the current point's act, 5005 lays the tiles out at the new size.
VQPaneAction VQActListAction(VQPaneSender sender, int32_t code);

// One pending build at most: the first request of an operation asks the caller to post
// the build (to the message loop, after the operation's changes), later ones only
// join it; running the build clears the request.
class VQRebuildRequest {
public:
    // True when the caller must post the build now.
    bool Request() {
        if (m_pending) return false;
        m_pending = true;
        return true;
    }
    bool IsPending() const { return m_pending; }
    // The posted build runs: true when one was pending (it then runs once).
    bool Take() {
        const bool pending = m_pending;
        m_pending = false;
        return pending;
    }

private:
    bool m_pending = false;
};
