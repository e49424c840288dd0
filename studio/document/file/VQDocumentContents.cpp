/*
 * Manages the one reference a document holds on each of its theme, library and presentation. Swap
 * exchanges only the pointers, so no reference count changes.
 */
#include "studio/document/file/VQDocumentContents.h"

#include <utility>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"

void VQDocumentContents::Reset() {
    if (presentation) {
        // Each member is nulled before its release, so nothing that runs during the release finds
        // the old pointer here.
        VQCPresentation* old = presentation;
        presentation = nullptr;
        old->Release();
    }
    if (theme) {
        VQCAssetTheme* old = theme;
        theme = nullptr;
        old->DetachUserInterface(nullptr);
        old->SetProgressCallback(nullptr, nullptr);
        // The theme lets go of the library before the library is released below.
        old->SetPresentationLibrary(nullptr);
        old->Release();
    }
    if (library) {
        VQCAssetPresentation* old = library;
        library = nullptr;
        old->Release();
    }
}

void VQDocumentContents::Swap(VQDocumentContents& other) noexcept {
    std::swap(theme, other.theme);
    std::swap(library, other.library);
    std::swap(presentation, other.presentation);
}

void VQDocumentContents::AttachLibrary() {
    if (theme) theme->SetPresentationLibrary(library);
}
