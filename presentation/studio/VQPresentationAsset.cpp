/*
 * Holds the process's one theme resolver; installing another returns the previous one, so that a
 * caller can put it back.
 */
#include "presentation/studio/VQPresentationAsset.h"

namespace {
VQPresentationAssetResolver g_assetResolver = nullptr;
}

VQPresentationAssetResolver VQSetPresentationAssetResolver(VQPresentationAssetResolver resolver) {
    VQPresentationAssetResolver previous = g_assetResolver;
    g_assetResolver = resolver;
    return previous;
}

VQPresentationAsset* VQResolveArchiveTheme(VQArchive& archive) {
    return g_assetResolver ? g_assetResolver(archive) : nullptr;
}
