#pragma once
// Shared by the presentation's stage and show sources.

#include "foundation/text/VQString.h"

class VQPresentationRenderer;
class VQRenderActionObject;

// Calls the function member name of target (when it is a function) with the arguments,
// target as this; the result goes to out when given. False when nothing was called.
bool VQPresentationStageCall(VQPresentationRenderer* renderer, VQRenderActionObject* target, const VQString& name,
                             const VQRenderActionObject* arguments, int count, VQRenderActionObject* out);
