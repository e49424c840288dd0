#pragma once
// What a document holds of the model: the theme, the presentation's own media library
// (attached to the theme as its common media) and the presentation, one reference each.
//
// Readers fill a fresh VQDocumentContents and the document swaps it in only when the
// whole read succeeded, so a failed open or theme load leaves the document as it was.

#include "presentation/studio/VQCPresentation.h"

class VQCAssetPresentation;
class VQCAssetTheme;

// Makes a new model object reference counted and holds one reference to it.
template <typename T>
T* VQNewHeld() {
    T* object = new T;
    object->SetRefCounted();
    object->AddRef();
    return object;
}

// Takes one reference to an object an archive has just read (null stays null).
template <typename T>
T* VQHoldRead(T* object) {
    if (object) {
        object->SetRefCounted();
        object->AddRef();
    }
    return object;
}

struct VQDocumentContents {
    VQCAssetTheme* theme = nullptr;
    VQCAssetPresentation* library = nullptr;
    VQCPresentation* presentation = nullptr;

    VQDocumentContents() = default;
    ~VQDocumentContents() { Reset(); }
    VQDocumentContents(const VQDocumentContents&) = delete;
    VQDocumentContents& operator=(const VQDocumentContents&) = delete;

    // Lets go of all three: the theme is told that its assets go away, loses its
    // progress callback and its common media, and is released.
    void Reset();
    void Swap(VQDocumentContents& other) noexcept;
    // Attaches the library to the theme as its common media (either may be null).
    void AttachLibrary();
    bool IsEmpty() const { return !theme && !library && !presentation; }
};
