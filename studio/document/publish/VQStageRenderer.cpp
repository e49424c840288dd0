/*
 * Sets up a renderer in a fixed order: colour and rectangles, then pause and clock at 0, then the
 * theme movie if there is one, a tick at 0, and the presentation last. The presentation is used
 * unchecked and must not be null.
 */
#include "studio/document/publish/VQStageRenderer.h"

#include "presentation/document/VQPresentation.h"
#include "presentation/renderer/VQPresentationRenderer.h"

std::unique_ptr<VQPresentationRenderer> VQMakeStageRenderer(VQPresentation* presentation,
                                                            VQRenderDictionary* themeDictionary, int32_t frameRate,
                                                            int64_t startTime) {
    auto renderer = std::make_unique<VQPresentationRenderer>(startTime);
    const VQPresentationAspect& aspect = presentation->GetAspect();
    renderer->SetBackgroundColor(presentation->GetBackgroundColor(), true);
    // Right and bottom are inclusive, so a width of 800 spans 0 to 799.
    renderer->SetMovieBounds(VQRect(0, 0, aspect.GetWidth() - 1, aspect.GetHeight() - 1));
    int32_t width = 0, height = 0;
    aspect.GetSizeInPixels(width, height);
    renderer->SetViewRect(VQRect(0, 0, width - 1, height - 1), false);
    renderer->PausePlayback(true);
    renderer->ResetClock(0);
    if (themeDictionary) renderer->OpenMovie(themeDictionary, frameRate);
    renderer->Tick(0, false);
    renderer->PausePlayback(true);
    renderer->SetPresentation(presentation);
    return renderer;
}
