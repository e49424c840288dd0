#pragma once
// The asset model as the presentation's Studio classes reach it: every asset answers the
// presentation's asset interface (VQCAsset), and loading a presentation finds the theme
// through the archive's context, which is the theme the document binds.

class VQArchive;
class VQPresentationAsset;

// The theme of the asset the archive's context object is (the asset itself or its
// nearest theme ancestor); null when the context is no asset.
VQPresentationAsset* VQThemeOfArchiveContext(VQArchive& archive);
// Makes loaded point actions find their assets through VQThemeOfArchiveContext. A theme
// installs it when it is made, so every program that loads a presentation with a theme
// has it; installing it again changes nothing.
void VQInstallPresentationAssetResolver();
