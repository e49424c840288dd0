#include "swf/text/VQTextDrawingHooks.h"

namespace {
VQTextDrawingHooks* g_textDrawingHooks = nullptr;
}  // namespace

VQTextDrawingHooks* VQTextDrawingHooks::Get() { return g_textDrawingHooks; }
void VQTextDrawingHooks::Install(VQTextDrawingHooks* hooks) { g_textDrawingHooks = hooks; }
