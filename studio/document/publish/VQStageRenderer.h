#pragma once
// The renderer that shows a presentation on its theme's movie outside a show: paused at
// time 0, its movie bounds the stage (twips) and its view the stage in pixels. The
// document's stage uses it, and so does a publish made without a document (vqsample).

#include <cstdint>
#include <memory>

class VQPresentation;
class VQPresentationRenderer;
class VQRenderDictionary;

// The clock of the renderer starts at startTime (milliseconds); the dictionary may be
// null (nothing is shown then).
std::unique_ptr<VQPresentationRenderer> VQMakeStageRenderer(VQPresentation* presentation,
                                                            VQRenderDictionary* themeDictionary, int32_t frameRate,
                                                            int64_t startTime);
