#pragma once
// The sample theme "plain" as the Studio gets it without an installed theme: built from
// its asset data (the theme movie's dictionary, a background colour and a frame rate),
// which makes an asset of every symbol and analyses every actor.

#include <gtest/gtest.h>

#include <filesystem>

#include "asset_test_support.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/theme/VQCAssetTheme.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace sample_theme {

using asset_test::Bytes;
using asset_test::Held;

inline std::filesystem::path SampleThemeMovie() { return std::filesystem::path(VQ_THEME_MOVIES) / "plain.swf"; }

// The asset data of the theme movie: its whole dictionary, then the colour and the rate.
// Empty when the movie does not read.
inline Bytes SampleThemeAssetData(uint32_t background = 0xFFFFFFFF, uint32_t frameRate = 0x1800) {
    Held<VQRenderDictionary> dictionary;
    auto* root = new VQRenderSpriteDef(-1, 0, dictionary.get());
    root->SetRefCounted();
    dictionary->SetDefinition(-1, root);
    VQRenderSWFFilter filter;
    if (!filter.LoadFile(asset_test::Text(SampleThemeMovie()), 1, nullptr, dictionary.get(), root, false)) return {};
    return asset_test::StoreWith([&](VQArchive& ar) {
        dictionary->MarkIdRange(INT32_MIN, INT32_MAX);
        dictionary->Serialize(ar);
        ar.WriteU32(background);
        ar.WriteU32(frameRate);
    });
}

// A new theme read from the asset data.
inline void ReadSampleTheme(VQCAssetTheme& theme, const Bytes& data) {
    asset_test::LoadWith(data, [&](VQArchive& ar) { theme.ReadAssetFile(ar); });
}

// A test suite sharing one sample theme, built once (its analysis takes seconds). Each
// suite names itself as the parameter, so that suites never share a theme; a test skips
// when the theme movie was not built.
template <typename Suite>
struct SampleThemeSuite : ::testing::Test {
    static inline Held<VQCAssetTheme>* theme = nullptr;
    static void SetUpTestSuite() {
        if (!std::filesystem::exists(SampleThemeMovie())) return;
        theme = new Held<VQCAssetTheme>;
        ReadSampleTheme(**theme, SampleThemeAssetData());
    }
    static void TearDownTestSuite() {
        delete theme;
        theme = nullptr;
    }
    void SetUp() override {
        if (!theme) GTEST_SKIP() << "the sample theme was not built";
    }
    static VQCAssetTheme& Theme() { return **theme; }
    static VQCAssetDesignElement* Actor(const char* symbol) {
        return dynamic_cast<VQCAssetDesignElement*>(Theme().FindBySymbolName(VQString::FromUtf8(symbol)));
    }
};

}  // namespace sample_theme
