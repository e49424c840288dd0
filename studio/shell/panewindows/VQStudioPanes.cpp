/*
 * Turns a pane kind into the window that fills it, handing over the part of the document it shows
 * and the services it may call. The scene strip and the act windows work on the presentation, the
 * gallery on the theme.
 */
#include "studio/shell/panewindows/VQStudioPanes.h"

#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/shell/panewindows/VQAppActWindows.h"
#include "studio/shell/panewindows/VQAppGalleryWindow.h"
#include "studio/shell/panewindows/VQAppSceneStripWindow.h"

std::unique_ptr<VQAppSlotContent> VQMakeStudioPane(VQDocumentPane pane, VQToolkitDialog& window, VQStudioPaneHost& host,
                                                   VQAppThemeDoc& document, const VQStudioPaneServices& services) {
    switch (pane) {
    case VQDocumentPane::kScenePreview:
        return std::make_unique<VQAppSceneStripWindow>(window, document.GetPresentation(), host, services.showMessage);
    case VQDocumentPane::kActs:
        return std::make_unique<VQAppActWindows>(window, document.GetPresentation(), host, services.showMessage);
    case VQDocumentPane::kGallery: {
        // The services come in const, so their callbacks are copied into a set of the gallery's
        // own, which can then be moved into it.
        VQAppGalleryWindow::Services gallery;
        gallery.showMessage = services.showMessage;
        gallery.importFiles = services.importFiles;
        gallery.importAssets = services.importAssets;
        gallery.updateSource = services.updateSource;
        gallery.removeSource = services.removeSource;
        gallery.askOneTimeQuestion = services.askOneTimeQuestion;
        return std::make_unique<VQAppGalleryWindow>(window, document.GetTheme(), host, std::move(gallery));
    }
    // A kind with no case above gives null, so the caller must be ready for a pane without
    // content.
    default: return nullptr;
    }
}
