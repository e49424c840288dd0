// Pictures drawn through the drawing API compared with the reference player's picture of
// the corpus movie that draws them (avm1/movieclip_begin_gradient_fill). The movie itself
// makes its clips with createEmptyMovieClip; here the same clips are made directly and the
// same drawing calls are made on them, and the boxes whose calls mean the same here and
// there are compared within the movie's tolerance.
//
// The other boxes differ on purpose: their calls give spread, interpolation or focal
// arguments (this player takes the five arguments of the method and pads), a type of
// another case ("LINEAR" is accepted), ratios outside 0..255 (held to that range), more
// than the method's arguments (dropped), or undefined as the type of a second call
// (the reference drops the fill; here a type that is no text leaves it).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "VQPngFile.h"
#include "player/tests/text_test_support.h"
#include "script/builtins/VQRenderActionArray.h"

namespace {
using Value = VQRenderActionObject;
constexpr int kTolerance = 6;  // the movie's own

class GradientStage : public TracingPlayer {
public:
    GradientStage(int width, int height) {
        movie.Sprite(2, 1);
        Load(movie);
        SetMovieBounds(VQRect(0, 0, width * 20, height * 20));
        SetViewRect(VQRect(0, 0, width, height), false);
        SetAntialiasFactor(1);  // the movie asks for low quality
        Frames(1);
    }
    Value Array(std::vector<Value> elements) {
        VQRenderActionArray* array = VQRenderActionArray::Create(this);
        for (const Value& e : elements) array->AppendValue(e);
        return Value(array);
    }
    // draw(x1, y1, x2, y2, callback) of the movie: a new clip, lineStyle(8), the
    // callback's fill, the box's outline and endFill.
    void DrawBox(double x1, double y1, double x2, double y2, const std::vector<Value>& fill,
                 const std::vector<Value>& then) {
        VQRenderPlaceObject placement(2, ++m_depth, VQRenderMatrix());
        placement.SetPlaceFlags(VQRenderPlaceObject::flagHasCharacter);
        auto* clip = dynamic_cast<VQPlayerMovieClip*>(Root()->PlaceChild(placement, true, true));
        ASSERT_NE(clip, nullptr);
        CallMethod(*this, clip, u"lineStyle", {Value(8)});
        if (!fill.empty()) CallMethod(*this, clip, u"beginGradientFill", fill);
        if (!then.empty()) CallMethod(*this, clip, u"beginGradientFill", then);
        CallMethod(*this, clip, u"moveTo", {Value(x1), Value(y1)});
        CallMethod(*this, clip, u"lineTo", {Value(x1), Value(y2)});
        CallMethod(*this, clip, u"lineTo", {Value(x2), Value(y2)});
        CallMethod(*this, clip, u"lineTo", {Value(x2), Value(y1)});
        CallMethod(*this, clip, u"lineTo", {Value(x1), Value(y1)});
        CallMethod(*this, clip, u"endFill", {});
    }
    // Pixels of the box and margin pixels around it further than the tolerance from the
    // reference.
    int Outliers(const VQPngImage& expected, int x1, int y1, int x2, int y2, int margin) {
        int outliers = 0;
        for (int y = std::max(0, y1 - 4); y <= std::min(expected.height - 1, y2 + 4); ++y) {
            const uint8_t* row = GetMainRasterizer().GetTargetRow(y);
            for (int x = std::max(0, x1 - margin); x <= std::min(expected.width - 1, x2 + margin); ++x) {
                const uint8_t* ours = row + 4 * x;  // B, G, R, A
                const uint8_t* theirs = &expected.rgba[size_t(4 * (y * expected.width + x))];
                const int d = std::max({std::abs(ours[2] - theirs[0]), std::abs(ours[1] - theirs[1]),
                                        std::abs(ours[0] - theirs[2])});
                outliers += d > kTolerance;
            }
        }
        return outliers;
    }

    TestMovie movie;

private:
    int32_t m_depth = 0;
};
}  // namespace

TEST(DrawingApiPictures, GradientBoxesMatchTheReference) {
    const std::filesystem::path folder =
        std::filesystem::path(VQ_CORPUS_DIR) / "avm1" / "movieclip_begin_gradient_fill";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no corpus";
    VQPngImage expected;
    std::string error;
    ASSERT_TRUE(VQReadPng((folder / "expected.png").string(), expected, error)) << error;
    GradientStage stage(expected.width, expected.height);
    const Value colors = stage.Array({Value(0xFF1419), Value(0x0E14FF)});
    auto arrays = [&stage](std::vector<Value> alphas, std::vector<Value> ratios) {
        return std::make_pair(stage.Array(std::move(alphas)), stage.Array(std::move(ratios)));
    };
    Value matrix(VQRenderActionObject::NewObject(&stage));
    for (const auto& [name, value] :
         std::vector<std::pair<const char16_t*, Value>>{{u"matrixType", Value(u"box")}, {u"x", Value(100)},
                                                        {u"y", Value(100)}, {u"w", Value(200)}, {u"h", Value(200)},
                                                        {u"r", Value(45.0 / 180.0 * M_PI)}})
        matrix.Dereference()->SetMember(name, value);
    struct Box {
        int x1, y1, x2, y2;
        std::vector<Value> fill;
        int margin = 4;  // the half outline; 0 beside other boxes that differ on purpose
        std::vector<Value> then = {};  // a second call
    };
    auto [full, ends] = arrays({Value(100), Value(100)}, {Value(0), Value(255)});
    auto [half, middle] = arrays({Value(50), Value(50)}, {Value(100), Value(100)});
    auto [fading, inner] = arrays({Value(80), Value(40)}, {Value(100), Value(200)});
    auto [rising, ends2] = arrays({Value(0), Value(100)}, {Value(0), Value(255)});
    auto [full2, nearZero] = arrays({Value(100), Value(100)}, {Value(-0.99), Value(255)});
    auto [outside, ends3] = arrays({Value(-10), Value(300)}, {Value(0), Value(255)});
    auto [full3, short1] = arrays({Value(100), Value(100)}, {Value(255)});
    const Value linear(u"linear"), radial(u"radial");
    Value null;
    null.SetNull();
    const std::vector<Box> boxes = {
        {10, 10, 100, 100, {linear, colors, full, ends, matrix}},
        {110, 10, 200, 100, {linear, colors, half, middle, matrix, Value(u"pad")}},
        {210, 10, 300, 100, {linear, colors, fading, inner, matrix, Value(u"pad"), Value(u"RGB")}},
        {310, 10, 400, 100, {linear, colors, rising, ends2, matrix, Value(u"pad"), Value(u"RGB"), Value(0)}},
        {410, 10, 500, 100, {linear, colors, full, ends, matrix, Value(u"???"), Value(u"???"), Value(u"???")}},
        {310, 110, 400, 200, {radial, colors, full2, nearZero, matrix}},
        {110, 210, 200, 300, {radial, colors, outside, ends3, matrix, Value(u"???????"), Value(u"???"), Value(u"???")}},
        {410, 210, 420, 300, {linear, colors, full, ends}, 0},  // too few arguments: the outline only
        {440, 210, 450, 300, {linear, colors, full3, short1, matrix}, 0},  // lengths differ: the outline only
        // A second call whose type is null changes nothing.
        {210, 210, 300, 300, {radial, colors, full, ends, matrix}, 4,
         {null, Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7), Value(8), Value(9)}},
    };
    for (const Box& box : boxes) stage.DrawBox(box.x1, box.y1, box.x2, box.y2, box.fill, box.then);
    stage.RenderAll();
    for (const Box& box : boxes)
        EXPECT_EQ(stage.Outliers(expected, box.x1, box.y1, box.x2, box.y2, box.margin), 0) << box.x1 << "," << box.y1;
}
