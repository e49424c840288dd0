// The corpus movies that need no scripts, rendered and compared with the reference
// player's pictures within the tolerances of their test.toml. Movies that cannot pass
// yet are listed with their reason; the list only grows toward passing (a listed movie
// that passes fails the test until its reason is taken away).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "VQPngFile.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "render/raster/VQRasterWorkers.h"

namespace {

struct Comparison {
    int tolerance = 0;
    int maxOutliers = 0;
};

struct MovieTest {
    int frames = 1;
    int factor = 4;  // the player's quality: low draws without anti-aliasing
    int viewportWidth = 0;  // the stage is scaled to fill the viewport when one is given
    std::vector<Comparison> comparisons;
};

// The few test.toml settings a picture test needs: the frame count and every image
// comparison's tolerance and outlier allowance.
MovieTest ReadMovieTest(const std::filesystem::path& toml) {
    MovieTest test;
    std::ifstream in(toml);
    std::string line;
    bool inComparison = false;
    // "key = number" at the start of a line.
    auto keyNumber = [](const std::string& text, std::string& key, int& value) {
        size_t i = text.find_first_not_of(" \t");
        if (i == std::string::npos) return false;
        const size_t keyEnd = text.find_first_of(" \t=", i);
        if (keyEnd == std::string::npos) return false;
        key = text.substr(i, keyEnd - i);
        const size_t equals = text.find('=', keyEnd);
        if (equals == std::string::npos) return false;
        const size_t digits = text.find_first_not_of(" \t", equals + 1);
        if (digits == std::string::npos || !std::isdigit(static_cast<unsigned char>(text[digits]))) return false;
        value = std::atoi(text.c_str() + digits);
        return true;
    };
    while (std::getline(in, line)) {
        if (line.rfind("[", 0) == 0) {
            inComparison = line.rfind("[image_comparisons", 0) == 0;
            if (inComparison) test.comparisons.push_back(Comparison());
            continue;
        }
        if (line.find("quality = \"low\"") != std::string::npos) test.factor = 1;
        if (line.find("quality = \"medium\"") != std::string::npos) test.factor = 2;
        const size_t viewport = line.find("viewport_dimensions");
        if (viewport != std::string::npos) {
            const size_t digits = line.find_first_of("0123456789", line.find("width", viewport));
            if (digits != std::string::npos) test.viewportWidth = std::atoi(line.c_str() + digits);
        }
        std::string key;
        int value = 0;
        if (!keyNumber(line, key, value)) continue;
        if (key == "num_frames" || key == "num_ticks") test.frames = value;
        if (inComparison && key == "tolerance") test.comparisons.back().tolerance = value;
        if (inComparison && key == "max_outliers") test.comparisons.back().maxOutliers = value;
    }
    if (test.comparisons.empty()) test.comparisons.push_back(Comparison());
    return test;
}

struct Outcome {
    bool rendered = false;
    bool sameSize = false;
    std::vector<int> outliers;  // per comparison
    int worst = 0;
    std::string message;
};

Outcome RenderAndCompare(const std::filesystem::path& folder, const MovieTest& test) {
    Outcome outcome;
    VQPngImage expected;
    if (!VQReadPng((folder / "expected.png").string(), expected, outcome.message)) return outcome;
    VQHeadlessPlayer stage;
    if (!stage.Load((folder / "test.swf").string(), outcome.message)) return outcome;
    if (std::filesystem::exists(folder / "input.json") && !stage.LoadInput((folder / "input.json").string(), outcome.message))
        return outcome;
    stage.PlayFrames(test.frames);
    const VQRect& frame = stage.GetFrameRect();
    const double scale = test.viewportWidth > 0 ? test.viewportWidth * 20.0 / (frame.right - frame.left) : 1.0;
    stage.Render(scale, test.factor);
    outcome.rendered = true;
    outcome.sameSize = stage.GetPixelWidth() == expected.width && stage.GetPixelHeight() == expected.height;
    if (!outcome.sameSize) {
        outcome.message = "size " + std::to_string(stage.GetPixelWidth()) + "x" + std::to_string(stage.GetPixelHeight()) +
                          " against " + std::to_string(expected.width) + "x" + std::to_string(expected.height);
        return outcome;
    }
    const std::vector<uint8_t> ours = stage.GetRGBA();
    std::vector<int> differences(ours.size() / 4);
    for (size_t i = 0; i < differences.size(); ++i) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(ours[4 * i + c]) - int(expected.rgba[4 * i + c])));
        differences[i] = d;
        outcome.worst = std::max(outcome.worst, d);
    }
    for (const Comparison& comparison : test.comparisons) {
        int outliers = 0;
        for (int d : differences) outliers += d > comparison.tolerance;
        outcome.outliers.push_back(outliers);
    }
    return outcome;
}

bool Passes(const Outcome& outcome, const MovieTest& test) {
    if (!outcome.rendered || !outcome.sameSize) return false;
    for (size_t i = 0; i < test.comparisons.size(); ++i) {
        if (outcome.outliers[i] > test.comparisons[i].maxOutliers) return false;
    }
    return true;
}

struct Entry {
    const char* folder;
    const char* whyNot;  // null: must pass
    int outliers = 0;    // of a movie that cannot pass yet: how many pixels differ today
};

// Every corpus picture test of a movie without scripts, and why some cannot pass yet.
const Entry kMovies[] = {
#include "corpus_render_list.inc"
};

// The movies are drawn in shards that ctest runs side by side: each shard draws every
// kPictureShards-th movie of the list.
constexpr size_t kPictureShards = 4;

void DrawPictureShard(size_t shard) {
    const std::filesystem::path root(VQ_CORPUS_DIR);
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    InitRasterWorkers(2);
    int passing = 0, known = 0;
    for (size_t index = shard; index < std::size(kMovies); index += kPictureShards) {
        const Entry& entry = kMovies[index];
        const std::filesystem::path folder = root / entry.folder;
        const MovieTest test = ReadMovieTest(folder / "test.toml");
        const Outcome outcome = RenderAndCompare(folder, test);
        std::ostringstream detail;
        detail << entry.folder << ": " << outcome.message;
        for (size_t i = 0; i < outcome.outliers.size(); ++i) {
            detail << " [tolerance " << test.comparisons[i].tolerance << ": " << outcome.outliers[i] << " outliers of "
                   << test.comparisons[i].maxOutliers << " allowed]";
        }
        detail << " worst " << outcome.worst;
        const bool passes = Passes(outcome, test);
        if (!entry.whyNot) {
            EXPECT_TRUE(passes) << detail.str();
            passing += passes;
        } else {
            ++known;
            // A movie that passes now is held to it: its entry loses its reason. One that
            // cannot pass yet may not drift further from the reference unnoticed: its
            // differing pixels may grow by 2 % (and one pixel) at most.
            EXPECT_FALSE(passes) << "now passing, move it up: " << detail.str();
            const int today = outcome.outliers.empty() ? -1 : outcome.outliers[0];
            EXPECT_TRUE(outcome.sameSize) << detail.str();
            EXPECT_LE(today, entry.outliers + entry.outliers / 50 + 1) << "further from the reference: " << detail.str();
            if (today >= 0 && today < entry.outliers - entry.outliers / 50 - 1)
                std::printf("closer to the reference, lower its number: %s\n", detail.str().c_str());
            if (std::getenv("VQ_CORPUS_VERBOSE")) std::printf("known: %s (%s)\n", detail.str().c_str(), entry.whyNot);
        }
        if (std::getenv("VQ_CORPUS_VERBOSE") && !entry.whyNot) std::printf("%s\n", detail.str().c_str());
    }
    ::testing::Test::RecordProperty("passing", passing);
    ::testing::Test::RecordProperty("known_failures", known);
}
}  // namespace

TEST(CorpusPictures, MoviesWithoutScriptsMatchTheReferenceShard1) { DrawPictureShard(0); }
TEST(CorpusPictures, MoviesWithoutScriptsMatchTheReferenceShard2) { DrawPictureShard(1); }
TEST(CorpusPictures, MoviesWithoutScriptsMatchTheReferenceShard3) { DrawPictureShard(2); }
TEST(CorpusPictures, MoviesWithoutScriptsMatchTheReferenceShard4) { DrawPictureShard(3); }

// The blend-mode movies cannot pass yet (a few letter-corner pixels differ), but their
// pictures must stay that close: a blend mode mixes the clip's whole picture with what
// lies beneath, once, and alpha and erase act on the layer of their parent.
TEST(CorpusPictures, BlendModesMixEachClipAsOnePicture) {
    const std::filesystem::path root(VQ_CORPUS_DIR);
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    InitRasterWorkers(2);
    for (const char* name : {"add", "alpha_no_layer", "darken", "difference", "hardlight", "invert", "layer_erase",
                             "lighten", "multiply", "overlay", "screen", "subtract"}) {
        const std::filesystem::path folder = root / "visual/blend_modes" / name;
        const MovieTest test = ReadMovieTest(folder / "test.toml");
        const Outcome outcome = RenderAndCompare(folder, test);
        ASSERT_TRUE(outcome.sameSize) << name << ": " << outcome.message;
        EXPECT_LE(outcome.outliers[0], 4) << name;
    }
}

// The bevel movies cannot pass yet (they draw text, and thin strokes differ at low quality),
// but their pictures are held to today's distance from the reference: the outliers at each
// movie's tolerance may grow by at most 2 %. (A blur window one tap too wide adds 7 to 15 %;
// lighting by an exclusive-or of the two shifted silhouettes instead of their difference
// adds two to five times as many.)
TEST(CorpusPictures, BevelsShadeLikeTheReference) {
    const std::filesystem::path root(VQ_CORPUS_DIR);
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    InitRasterWorkers(2);
    const struct {
        const char* name;
        int outliers;  // today's, at the movie's tolerance
    } movies[] = {{"bevel", 39071}, {"bevel_full", 30820}, {"bevel_inner", 20162}, {"bevel_outer", 33702}};
    for (const auto& movie : movies) {
        const std::filesystem::path folder = root / "visual/filters" / movie.name;
        const MovieTest test = ReadMovieTest(folder / "test.toml");
        const Outcome outcome = RenderAndCompare(folder, test);
        ASSERT_TRUE(outcome.sameSize) << movie.name << ": " << outcome.message;
        EXPECT_LE(outcome.outliers[0], movie.outliers + movie.outliers / 50) << movie.name;
        if (outcome.outliers[0] < movie.outliers - movie.outliers / 50) {
            std::printf("%s: %d outliers, fewer than %d: lower its number\n", movie.name, outcome.outliers[0],
                        movie.outliers);
        }
    }
}

// The video movies cannot pass yet (the decoder library converts colours a little
// differently), but their pictures must stay that close: the stage shows each video
// instance's decoded frame (without it the video area stayed empty, up to 255 apart).
TEST(CorpusPictures, VideosShowTheirDecodedFrames) {
    const std::filesystem::path root(VQ_CORPUS_DIR);
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    InitRasterWorkers(2);
    for (const char* name : {"colorconversion/h263", "colorconversion/vp6", "vp6_dispsize"}) {
        const std::filesystem::path folder = root / "visual/video" / name;
        const MovieTest test = ReadMovieTest(folder / "test.toml");
        const Outcome outcome = RenderAndCompare(folder, test);
        ASSERT_TRUE(outcome.sameSize) << name << ": " << outcome.message;
        EXPECT_LE(outcome.worst, 4) << name;
    }
}
