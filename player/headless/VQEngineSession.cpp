/*
 * Starts the render engine from two embedded resources when a session is constructed and shuts it
 * down when the session is destroyed.
 */
#include "player/headless/VQEngineSession.h"

#include "foundation/text/VQStringTable.h"
#include "player/core/VQRenderEngine.h"
#include "render/raster/VQRasterWorkers.h"

VQEngineSession::VQEngineSession(uint32_t fontsId, uint32_t supportId, const char16_t* type, int workers) {
    const VQResourceData* fonts = VQFindResource(fontsId, type);
    const VQResourceData* support = VQFindResource(supportId, type);
    // A resource not found is passed as null with size 0; the support shapes are still tried after
    // a failure here.
    const bool fontsRead = RenderEngineInit(96, fonts ? fonts->data : nullptr, fonts ? fonts->size : 0);
    const bool supportRead = RenderEngineLoadSupportShapes(support ? support->data : nullptr, support ? support->size : 0);
    if (workers > 0) InitRasterWorkers(workers);
    m_complete = fontsRead && supportRead;
}

// Runs even when m_complete is false.
VQEngineSession::~VQEngineSession() { RenderEngineShutdown(); }
