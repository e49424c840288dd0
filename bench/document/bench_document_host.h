#pragma once
// What the document benchmarks share: a document host whose one installed theme is a
// file of the benchmark's, and that theme file written from the plain theme movie.
#include <string>

#include "assets/theme/VQCAssetTheme.h"
#include "player/core/VQMovieDictionary.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/theme/VQThemeFile.h"
#include "swf/core/VQRenderDictionary.h"

namespace bench_document {

// The one installed theme.
class OneTheme : public VQThemeLocator {
public:
    std::string path;
    std::string FindThemeFile(const VQUniqueID&, uint32_t, uint32_t) const override { return path; }
};

class BenchHost : public VQDocumentHost {
public:
    OneTheme themes;
    const VQThemeLocator* GetThemeLocator() const override { return &themes; }
};

// Writes the plain theme as a theme file at path.
inline void WritePlainThemeFile(const std::string& path) {
    VQRenderDictionary* movie = VQReadMovieDictionary(VQPresentationHarness::ThemePath("plain"));
    VQCAssetTheme* theme = VQThemeFile::NewThemeFromMovie(*movie, VQString(u"Plain"));
    movie->Release();
    VQThemeFile::Write(VQString::FromUtf8(path), *theme, nullptr, nullptr);
    theme->Release();
}

}  // namespace bench_document
