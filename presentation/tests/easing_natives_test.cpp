// The 28 easing natives as a theme script calls them on Math and on __VQMath: a movie
// compiled from tests/fixtures/easing/easing_natives.as calls each at several points (with
// and without the extra parameters) and traces "name t b c d [p1 [p2]] = value"; each value
// must be what the equation gives for the arguments of its line.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "extensions_movie_support.h"
#include "foundation/text/VQNumberText.h"
#include "presentation/easing/VQEasing.h"
#include "script/value/VQRenderActionObject.h"

namespace {
const std::map<std::string, VQEasing::Function>& EasingNativeFunctions() {
    static const std::map<std::string, VQEasing::Function> natives = {
        {"VQLinearTween", &VQEasing::Linear},       {"VQEaseInQuad", &VQEasing::InQuad},
        {"VQEaseOutQuad", &VQEasing::OutQuad},      {"VQEaseInOutQuad", &VQEasing::InOutQuad},
        {"VQEaseInCubic", &VQEasing::InCubic},      {"VQEaseOutCubic", &VQEasing::OutCubic},
        {"VQEaseInOutCubic", &VQEasing::InOutCubic}, {"VQEaseInQuart", &VQEasing::InQuart},
        {"VQEaseOutQuart", &VQEasing::OutQuart},    {"VQEaseInOutQuart", &VQEasing::InOutQuart},
        {"VQEaseInSine", &VQEasing::InSine},        {"VQEaseOutSine", &VQEasing::OutSine},
        {"VQEaseInOutSine", &VQEasing::InOutSine},  {"VQEaseInExpo", &VQEasing::InExpo},
        {"VQEaseOutExpo", &VQEasing::OutExpo},      {"VQEaseInOutExpo", &VQEasing::InOutExpo},
        {"VQEaseInCirc", &VQEasing::InCirc},        {"VQEaseOutCirc", &VQEasing::OutCirc},
        {"VQEaseInOutCirc", &VQEasing::InOutCirc},  {"VQEaseInElastic", &VQEasing::InElastic},
        {"VQEaseOutElastic", &VQEasing::OutElastic}, {"VQEaseInOutElastic", &VQEasing::InOutElastic},
        {"VQEaseInBack", &VQEasing::InBack},        {"VQEaseOutBack", &VQEasing::OutBack},
        {"VQEaseInOutBack", &VQEasing::InOutBack},  {"VQEaseInBounce", &VQEasing::InBounce},
        {"VQEaseOutBounce", &VQEasing::OutBounce},  {"VQEaseInOutBounce", &VQEasing::InOutBounce},
    };
    return natives;
}

std::string PrintedEasingValue(double value) { return VQFormatNumber(value).ToUtf8(); }
}  // namespace

TEST(EasingNatives, EveryNativeGivesItsEquationsValue) {
    ExtensionsMovieRun run = RunExtensionsMovie("easing_natives");
    ASSERT_TRUE(run.loaded) << run.error;
    EXPECT_TRUE(run.reports.empty()) << run.reports.front();
    std::map<std::string, int> seen;
    size_t line = 0;
    for (; line < run.traces.size() && run.traces[line] != "worked"; ++line) {
        std::istringstream fields(run.traces[line]);
        std::string name, field;
        fields >> name;
        std::vector<double> arguments;
        while (fields >> field && field != "=") arguments.push_back(std::stod(field));
        std::string value;
        fields >> value;
        ASSERT_TRUE(EasingNativeFunctions().count(name)) << run.traces[line];
        while (arguments.size() < 6) arguments.push_back(VQRenderActionObject::kNaN);
        double expected = EasingNativeFunctions().at(name)(arguments[0], arguments[1], arguments[2], arguments[3],
                                                            arguments[4], arguments[5]);
        EXPECT_EQ(value, PrintedEasingValue(expected)) << run.traces[line];
        ++seen[name];
    }
    EXPECT_EQ(seen.size(), size_t(28));
    // Five points each; Back and Elastic also with their extra parameters.
    EXPECT_EQ(seen["VQEaseInQuad"], 5);
    EXPECT_EQ(seen["VQEaseOutBack"], 15);
    EXPECT_EQ(seen["VQEaseInOutElastic"], 15);

    const double missing = VQRenderActionObject::kNaN;
    std::vector<std::string> expected = {
        "worked", "93.75", "0.765625", "-0.08046875", "2.5",
        "arguments",
        "2.5",  // extra arguments are dropped
        "2.5",  // texts are numbers
        // A missing duration is the missing-value number, used unchanged.
        PrintedEasingValue(VQEasing::InQuad(1, 0, 10, missing, missing, missing)),
        PrintedEasingValue(VQEasing::InBack(1, 0, 10, 2, 1.70158, missing)),
        PrintedEasingValue(VQEasing::InBack(1, 0, 10, 2, missing, missing)),
        "1",  // InCirc past its end: the square root of a negative number is 0
        "undefined",  // no native for the Quint forms
        "class", "object", "93.75", "2", "2",
        "hostile",
    };
    ASSERT_GE(run.traces.size(), line + expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(run.traces[line + i], expected[i]) << i;
    // Every hostile call gives a line; the movie runs to its end.
    EXPECT_EQ(run.traces.size(), line + expected.size() + 7);
    EXPECT_EQ(run.traces.back(), "end");
}
