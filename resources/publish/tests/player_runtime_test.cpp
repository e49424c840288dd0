// The published movie's ActionScript runtime (resources/publish) against the engine: its
// easing equations give the engine's values, and its transform tween moves a clip as the
// engine's tween does, frame by frame, and ends on the end values. The classes are
// compiled from their sources by the project's compiler and played on the stand-in player
// (the equations) or the headless player (the tween, which needs clip events).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "VQAs2Compiler.h"
#include "VQAs2MovieWriter.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "presentation/easing/VQEasing.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQTestPlayer.h"
#include "script/value/VQRenderActionObject.h"

namespace {

// The movie of the script and the player movie's classes, 30 frames a second.
std::vector<uint8_t> MovieWithPlayerClasses(const std::string& script) {
    VQAs2Compiler compiler(8, {std::string(VQ_SOURCE_DIR) + "/resources/publish"});
    try {
        std::vector<uint8_t> frame = compiler.CompileScriptText("main.as", script);
        VQAs2MovieSettings settings;
        settings.frameRate = 30;
        return VQAs2BuildMovie(settings, compiler.CompileClasses(), frame);
    } catch (const VQAs2Error& e) {
        ADD_FAILURE() << compiler.Describe(e);
        return {};
    }
}

// What the script traces in the player (clip events and timers run) over the frames.
std::vector<std::string> PlayWithPlayerClasses(const std::string& script, int frames) {
    const std::vector<uint8_t> movie = MovieWithPlayerClasses(script);
    if (movie.empty()) return {};
    const std::string path = ::testing::TempDir() + "published_runtime_" + std::to_string(::getpid()) + ".swf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    InitRasterWorkers(1);
    VQTraceCollector collector;
    VQActionTraceSink* saved = VQActionEngine::Get().GetTraceSink();
    VQActionEngine::Get().SetTraceSink(&collector);
    {
        VQHeadlessPlayer player;
        std::string error;
        EXPECT_TRUE(player.Load(path, error)) << error;
        player.PlayFrames(frames);
    }
    VQActionEngine::Get().SetTraceSink(saved);
    std::remove(path.c_str());
    for (const std::string& report : collector.reports) ADD_FAILURE() << "engine: " << report;
    return collector.traces;
}

// What the script traces when played for the frames on the stand-in player.
std::vector<std::string> RunWithPlayerClasses(const std::string& script, int frames) {
    VQAs2Compiler compiler(8, {std::string(VQ_SOURCE_DIR) + "/resources/publish"});
    std::vector<uint8_t> movie;
    try {
        std::vector<uint8_t> frame = compiler.CompileScriptText("main.as", script);
        VQAs2MovieSettings settings;
        settings.frameRate = 30;
        movie = VQAs2BuildMovie(settings, compiler.CompileClasses(), frame);
    } catch (const VQAs2Error& e) {
        ADD_FAILURE() << compiler.Describe(e);
        return {};
    }
    VQTestPlayer player;
    if (!player.LoadMovie(movie.data(), movie.size())) {
        ADD_FAILURE() << "the movie cannot be read";
        return {};
    }
    player.PlayFrames(frames);
    for (const std::string& report : player.GetTraces().reports) ADD_FAILURE() << "engine: " << report;
    return player.GetTraces().traces;
}

struct EasingCase {
    const char* equation;
    const char* ease;
    const char* engineName;  // the engine's function, by its table name
    double p1, p2;           // NaN: not given
};

VQEasing::Function EngineFunction(const char* name) {
    for (const VQEasing::Named& named : VQEasing::kAll)
        if (std::string(named.name) == name) return named.function;
    return nullptr;
}

}  // namespace

TEST(PublishedRuntime, EveryEasingGivesTheEnginesValues) {
    const double none = std::nan("");
    std::vector<EasingCase> cases = {{"Linear", "In", "Linear", none, none}};
    const char* families[] = {"Quad", "Cubic", "Quart", "Quint", "Sine", "Expo", "Circ", "Elastic", "Back", "Bounce"};
    for (const char* family : families)
        for (const char* ease : {"In", "Out", "InOut"}) cases.push_back({family, ease, nullptr, none, none});
    // Names are compared ignoring case; the Back and Elastic forms take their parameters.
    cases.push_back({"quad", "inout", "InOutQuad", none, none});
    cases.push_back({"Back", "Out", "OutBack", 3.0, none});
    cases.push_back({"Elastic", "In", "InElastic", 200.0, 300.0});
    cases.push_back({"Elastic", "InOut", "InOutElastic", 20.0, 0.0});

    const double b = 10, c = 90, d = 800;
    const double times[] = {0, 1, 100, 200, 399, 400, 401, 600, 799, 800};
    std::ostringstream script;
    script.precision(17);
    for (const EasingCase& e : cases)
        for (double t : times) {
            script << "trace(__VQEasing.Find(\"" << e.equation << "\", \"" << e.ease << "\")(" << t << ", " << b << ", "
                   << c << ", " << d;
            if (!std::isnan(e.p1)) script << ", " << e.p1;
            if (!std::isnan(e.p2)) script << ", " << e.p2;
            script << "));\n";
        }
    const std::vector<std::string> traced = RunWithPlayerClasses(script.str(), 1);
    ASSERT_EQ(traced.size(), cases.size() * std::size(times));
    size_t line = 0;
    for (const EasingCase& e : cases) {
        const std::string name = e.engineName                          ? e.engineName
                                 : std::string(e.equation) == "Linear" ? "Linear"
                                                                       : std::string(e.ease) + e.equation;
        const VQEasing::Function engine = EngineFunction(name.c_str());
        ASSERT_NE(engine, nullptr) << name;
        const double p1 = std::isnan(e.p1) ? VQRenderActionObject::kNaN : e.p1;
        const double p2 = std::isnan(e.p2) ? VQRenderActionObject::kNaN : e.p2;
        for (double t : times) {
            const double expected = engine(t, b, c, d, p1, p2);
            const double got = std::stod(traced[line++]);
            EXPECT_NEAR(got, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << name << " at " << t;
        }
    }
}

TEST(PublishedRuntime, UnknownEquationsAndEasesFindNothing) {
    const std::vector<std::string> traced = RunWithPlayerClasses(
        "trace(__VQEasing.Find(\"Wobble\", \"In\") == null);\n"
        "trace(__VQEasing.Find(\"Quad\", \"Sideways\") == null);\n"
        "trace(__VQEasing.Find(\"Linear\", \"Sideways\") != null);\n",
        1);
    EXPECT_EQ(traced, (std::vector<std::string>{"true", "true", "true"}));
}

// A clip tweened by the movie's transform native: each frame's position is the engine's
// easing at the time the frame reads, and the frame after the duration puts the end
// value and ends the transform.
TEST(PublishedRuntime, TheTransformTweenStepsOnceAFrameWithTheEnginesEasingAndEndsOnTime) {
    const char* script =
        "__VQMovieClip.Install();\n"
        "var show = new __VQShow(_root, null, false);\n"
        "var c = _root.createEmptyMovieClip(\"c\", 1);\n"
        "c._x = 40;\n"
        "c.OnTransformStop = function() { trace(\"stop \" + getTimer() + \" \" + this._x + \" \" + this._alpha); };\n"
        "var start = getTimer();\n"
        "c.VQTransformActor({VQTransformName: \"Move\", VQTransformDuration: 0.5, VQTransformX: 240,\n"
        "                    VQTransformAlpha: 20, VQTransformEquation: \"Cubic\", VQTransformEase: \"Out\"});\n"
        "trace(\"start \" + start);\n"
        "var ticker = _root.createEmptyMovieClip(\"ticker\", 2);\n"
        "ticker.onEnterFrame = function() {\n"
        "    show.Tick();\n"
        "    trace(\"frame \" + getTimer() + \" \" + c._x + \" \" + c._alpha);\n"
        "};\n";
    const std::vector<std::string> traced = PlayWithPlayerClasses(script, 30);
    ASSERT_GE(traced.size(), 3u);
    ASSERT_EQ(traced[0].rfind("start ", 0), 0u) << traced[0];
    const double start = std::stod(traced[0].substr(6));
    bool stopped = false;
    int steps = 0;
    for (size_t i = 1; i < traced.size(); ++i) {
        std::istringstream line(traced[i]);
        std::string kind;
        double time = 0, x = 0, alpha = 0;
        line >> kind >> time >> x >> alpha;
        const double elapsed = time - start;
        if (kind == "stop") {
            EXPECT_FALSE(stopped);
            stopped = true;
            EXPECT_GT(elapsed, 500);
            EXPECT_EQ(x, 240);
            EXPECT_NEAR(alpha, 20, 1.0);
            continue;
        }
        ASSERT_EQ(kind, "frame") << traced[i];
        if (stopped || elapsed > 500) {
            EXPECT_EQ(x, 240) << traced[i];
            continue;
        }
        ++steps;
        // Positions are kept in twentieths of a pixel; alpha reads back in whole percents.
        EXPECT_NEAR(x, VQEasing::OutCubic(elapsed, 40, 200, 500, 0, 0), 0.05) << traced[i];
        EXPECT_NEAR(alpha, VQEasing::OutCubic(elapsed, 100, -80, 500, 0, 0), 1.0) << traced[i];
    }
    EXPECT_TRUE(stopped);
    // Every frame within the duration stepped (30 frames a second for half a second).
    EXPECT_GE(steps, 14);
}
