#pragma once
// The presentation the printing programs print: twelve scenes, each scene's picture a
// shade of its own (so a page of the wrong scenes differs). The caller holds a reference
// and releases it; an undo history is active around its use.

#include <cstdint>

#include "foundation/image/VQMemoryDIB.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/studio/VQCPresentation.h"

inline VQCPresentation* NewTwelveScenePresentation() {
    auto* presentation = new VQCPresentation;
    presentation->SetRefCounted();
    presentation->AddRef();
    presentation->SetActNameFormat(VQString(u"Act %d"));
    VQPresentationLayout* layout = presentation->GetRootLayout();
    while (layout->GetPointCount() < 12) presentation->AppendPoint();
    presentation->RebuildPlaybackChain();
    for (int index = 0; index < layout->GetPointCount(); ++index) {
        VQMemoryDIB picture;
        picture.Create(160, 120, 24);
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 160 * 3; ++x) picture.GetRow(y)[x] = uint8_t(index * 20 + (x % 3) * 40);
        layout->SetPointPreview(layout->GetPointByIndex(index), picture);
    }
    return presentation;
}
