// Movies built from descriptions: the demonstration movie (shapes with solid, gradient
// and bitmap fills and strokes, an image, a font, a static text, a text field, a button
// and a sprite linked to a class) reads back unchanged and draws as its committed picture.

#include <gtest/gtest.h>
// GCC names an address-sanitizer build by a macro; clang answers __has_feature, which
// GCC 12's preprocessor cannot even parse inside a defined() test, hence the nesting.
#if defined(__SANITIZE_ADDRESS__)
#define VQ_SWFBUILD_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_SWFBUILD_LEAK_CHECK 1
#endif
#endif
#ifdef VQ_SWFBUILD_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "tools/swfinfo/SwfRoundTrip.h"
#include "VQMovieBuilder.h"
#include "VQPngFile.h"
#include "player/headless/VQEngineSession.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "resources/VQBuiltinMovies.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/tests/MovieFixture.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace fs = std::filesystem;

namespace {
fs::path DataFolder() { return fs::path(VQ_SOURCE_DIR) / "tools/swfbuild/tests/data"; }

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> BuildDemo() {
    VQMovieBuilder builder(DataFolder().string());
    return builder.Build(ReadText(DataFolder() / "demo.movie"));
}

fs::path WriteTemporary(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path path = fs::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
    return path;
}

TEST(SwfBuild, DemoMovieReadsBackUnchanged) {
    std::vector<uint8_t> movie = BuildDemo();
    SwfRoundTripResult result = SwfRoundTrip(movie);
    EXPECT_TRUE(result.Equal()) << (result.differences.empty() ? result.readError : result.differences[0]);
    LoadedMovie loaded;
    ASSERT_TRUE(loaded.Load(movie));
    EXPECT_EQ(loaded.filter.GetFrameRect(), VQRect(0, 0, 200 * 20, 150 * 20));
    EXPECT_EQ(loaded.filter.GetFrameRate(), 12 * 256);
    EXPECT_EQ(loaded.filter.GetBackgroundColor(), 0xEEEEEEFFu);
    EXPECT_EQ(loaded.root->PeekFrame(0)->GetLabel(), VQString::FromUtf8("start"));
}

// The font holds the glyphs of its ranges only, each mapped from its character.
TEST(SwfBuild, FontsHoldTheirRangesOnly) {
    LoadedMovie loaded;
    ASSERT_TRUE(loaded.Load(BuildDemo()));
    VQRenderFontDef* font = nullptr;
    loaded.dictionary->ForEachDefinition([&](int32_t, VQRenderDefinition* d) {
        if (auto* f = VQDynamicCast<VQRenderFontDef>(d)) font = f;
    });
    ASSERT_NE(font, nullptr);
    font->Lock();
    EXPECT_EQ(font->GetGlyphCount(), 95);  // 32 to 126
    EXPECT_TRUE(font->HasCode('A'));
    EXPECT_FALSE(font->HasCode(0xE9));
    EXPECT_GT(font->GetAdvance(font->GlyphIndexOfCode('W')), font->GetAdvance(font->GlyphIndexOfCode('i')));
    EXPECT_EQ(font->GetFontName(), VQString::FromUtf8("DejaVu Sans"));
    font->Unlock();
}

// The class package and the link come before anything the first frame places, so that
// the linked sprite is made as an instance of its class.
TEST(SwfBuild, ClassesAndLinksComeFirstInTheFirstFrame) {
    LoadedMovie loaded;
    ASSERT_TRUE(loaded.Load(BuildDemo()));
    int32_t package = loaded.dictionary->LookupName(VQString::FromUtf8("__Packages.Greeter"));
    int32_t linked = loaded.dictionary->LookupName(VQString::FromUtf8("greeter"));
    ASSERT_GT(package, 0);
    ASSERT_GT(linked, 0);
    std::vector<int32_t> inits;
    bool placed = false;
    for (VQRenderControlTag* tag : loaded.root->PeekFrame(0)->GetTags()) {
        if (auto* init = VQDynamicCast<VQRenderDoInitAction>(tag)) {
            EXPECT_FALSE(placed) << "init actions after a placement";
            inits.push_back(init->GetTargetId());
        } else {
            placed = true;
        }
    }
    EXPECT_EQ(inits, (std::vector<int32_t>{package, linked}));
}

// The demonstration movie played and drawn by the headless player, against the committed
// picture.
TEST(SwfBuild, DemoMovieDrawsAsItsPicture) {
    fs::path path = WriteTemporary("swfbuild_demo.swf", BuildDemo());
    VQBuiltinMovies::Register();
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                           VQBuiltinMovies::kType, 1);
    VQHeadlessPlayer stage;
    std::string error;
    ASSERT_TRUE(stage.Load(path.string(), error)) << error;
    stage.PlayFrames(1);
    stage.Render(1.0, 4);
    fs::remove(path);
    VQPngImage expected;
    ASSERT_TRUE(VQReadPng((DataFolder() / "demo-expected.png").string(), expected, error)) << error;
    ASSERT_EQ(stage.GetPixelWidth(), expected.width);
    ASSERT_EQ(stage.GetPixelHeight(), expected.height);
    const std::vector<uint8_t> actual = stage.GetRGBA();
    ASSERT_EQ(actual.size(), expected.rgba.size());
    int outliers = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::abs(int(actual[i]) - int(expected.rgba[i])) > 2) ++outliers;
    EXPECT_EQ(outliers, 0);
}

TEST(SwfBuild, FaultsNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"frame 1\n    place nothing depth=1\n", "2: No symbol is named nothing."},
        {"shape s\n    fill solid red\n", "2: A colour is #RRGGBB or #RRGGBBAA, not \"red\"."},
        {"shape s\n    path \"M0 0 X\"\n", "2: Unknown path command 'X' (at character 6)"},
        {"shape s\nshape s\n", "2: The name s is defined twice."},
        {"image i file=missing.png\n", "1: Cannot read the image missing.png"},
        {"font f family=\"No Such Family At All\" glyphs=32-126\n", "1: Cannot build the font"},
        {"movie version=99\n", "1: The version must be 5 to 43."},
        {"frame 1\n    script \"trace(1\"\n", "2: (script of line 2):1:8: ')' or ',' expected"},
        {"sprite s\nclass s NoSuchClass\n", "2: The class 'NoSuchClass' could not be loaded."},
        {"wobble\n", "1: Unknown statement wobble."},
        // A misspelt setting or flag, or a line indented under a statement that holds none,
        // would otherwise be left out silently.
        {"movie size=200x100 rat=24\n", "1: Unknown setting rat= for movie."},
        {"textfield t width=10 boder\n", "1: Unknown flag boder for textfield."},
        {"shape s\nframe 1\n    place s depth=1 alpah=50\n", "3: Unknown setting alpah= for place."},
        {"shape s\n    fill solid #FF0000 #00FF00\n", "2: fill solid takes one colour."},
        {"shape s\n    path fil=1 \"M0 0 H1\"\n", "2: Unknown setting fil= for path."},
        {"image i file=checker.png\n    place i depth=1\n", "2: image holds no indented lines."},
        {"textfield t align=centre\n", "1: The align is one of left, center, right, justify, not centre."},
        {"image i file=checker.png\nshape s\n    fill bitmap i smooth=off\n",
         "3: The smooth is one of yes, no, not off."},
        // A character outside the font's glyph ranges would be drawn as its first glyph.
        {"font f family=\"DejaVu Sans\" glyphs=a-z\ntext t font=f \"ab\xC3\xA9\"\n",
         "2: The font f has no glyph for \"\xC3\xA9\" (U+00E9); add it to the font's glyphs=."},
    };
    for (const auto& [text, message] : cases) {
        try {
            VQMovieBuilder builder(DataFolder().string());
            builder.Build(text);
            ADD_FAILURE() << "built: " << text;
        } catch (const VQMovieError& e) {
            std::string got = (e.Line() > 0 ? std::to_string(e.Line()) + ": " : std::string()) + e.what();
            EXPECT_NE(got.find(message), std::string::npos) << got;
        }
    }
}
// A fault met while a definition, a fill or a placement is half made frees it.
TEST(SwfBuild, FaultsLeaveNothingBehind) {
    const char* const cases[] = {
        "shape s\n    fill linear #FF0000 #00FF00 angle=wide\n    path \"M0 0 H1 V1 Z\"\n",
        "shape s\n    fill radial #FF0000 red\n",
        "image i file=checker.png\nshape s\n    fill bitmap i scale=big\n",
        "textfield t width=wide\n",
        "textfield t font=nothing\n",
        "shape s\nframe 1\n    place s depth=1 alpha=half\n",
        "shape s\nframe 1\n    place s depth=1 blend=glow\n",
    };
    for (const char* text : cases) {
        try {
            VQMovieBuilder builder(DataFolder().string());
            builder.Build(text);
            ADD_FAILURE() << "built: " << text;
        } catch (const VQMovieError&) {
        }
    }
#ifdef VQ_SWFBUILD_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
}  // namespace
