/*
 * Builds the side panes of a theme design. A request for the gallery is answered here with a
 * window built over the document's theme and a chosen subset of the host's services; a request for
 * another pane goes unchanged to the Studio's factory.
 */
#include "designer/window/VQDesignerPanes.h"

#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/shell/panewindows/VQAppGalleryWindow.h"
#include "studio/shell/panewindows/VQStudioPanes.h"

std::unique_ptr<VQAppSlotContent> VQMakeDesignerPane(VQDocumentPane pane, VQToolkitDialog& window,
                                                     VQStudioPaneHost& host, VQAppThemeDoc& document,
                                                     const VQStudioPaneServices& services) {
    if (pane != VQDocumentPane::kGallery) return VQMakeStudioPane(pane, window, host, document, services);
    // A design has no presentation media of its own to offer.
    VQAppGalleryWindow::Services gallery;
    gallery.showMessage = services.showMessage;
    gallery.importFiles = services.importFiles;
    gallery.importAssets = services.importAssets;
    gallery.updateSource = services.updateSource;
    gallery.removeSource = services.removeSource;
    gallery.askOneTimeQuestion = services.askOneTimeQuestion;
    // This is a count, one more than the index kThemeMedia, which makes the theme media the last
    // palette offered.
    gallery.paletteCount = VQAppGalleryWindow::kThemeMedia + 1;
    return std::make_unique<VQAppGalleryWindow>(window, document.GetTheme(), host, std::move(gallery));
}
