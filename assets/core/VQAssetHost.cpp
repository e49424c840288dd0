/*
 * Holds the process's single host pointer, without owning it or locking around it.
 */
#include "assets/core/VQAssetHost.h"

namespace {
VQAssetHost* g_assetHost = nullptr;
}

VQAssetHost* VQGetAssetHost() { return g_assetHost; }

VQAssetHost* VQSetAssetHost(VQAssetHost* host) {
    VQAssetHost* previous = g_assetHost;
    g_assetHost = host;
    return previous;
}
