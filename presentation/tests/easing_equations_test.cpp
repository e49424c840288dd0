// The easing equations against values computed independently (easing_reference.py, from
// the published equations), the worked values, the defaults of the extra parameters, the
// checked maths functions and the selection of an equation by name.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "foundation/text/VQString.h"
#include "presentation/easing/VQCheckedMath.h"
#include "presentation/easing/VQEasing.h"
#include "script/value/VQRenderActionObject.h"

namespace {
constexpr double kEasingMissing = std::numeric_limits<double>::quiet_NaN();

double ReadEasingField(const std::string& field) { return field == "-" ? kEasingMissing : std::stod(field); }
}  // namespace

// Every equation over a grid of times (before the start to past the end), starts,
// changes, durations and extra parameters: within 1e-9 of the reference, relative to the
// size of the value.
TEST(EasingEquations, AgreeWithTheIndependentReferenceOnAGrid) {
    std::ifstream in(std::string(VQ_SOURCE_DIR) + "/presentation/tests/fixtures/easing/reference_values.txt");
    ASSERT_TRUE(in) << "no reference table";
    std::map<std::string, VQEasing::Function> functions;
    for (const VQEasing::Named& named : VQEasing::kAll) functions[named.name] = named.function;
    std::map<std::string, int> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, t, b, c, d, p1, p2, value;
        fields >> name >> t >> b >> c >> d >> p1 >> p2 >> value;
        ASSERT_TRUE(functions.count(name)) << line;
        double expected = std::stod(value);
        double got = functions[name](ReadEasingField(t), ReadEasingField(b), ReadEasingField(c), ReadEasingField(d), ReadEasingField(p1),
                                     ReadEasingField(p2));
        EXPECT_NEAR(got, expected, 1e-9 * std::fmax(1.0, std::fabs(expected))) << line;
        ++cases[name];
    }
    // Every one of the 31 equations is covered.
    EXPECT_EQ(cases.size(), size_t(VQEasing::kCount));
}

TEST(EasingEquations, GiveTheWorkedValues) {
    EXPECT_DOUBLE_EQ(VQEasing::OutQuart(1, 0, 100, 2, kEasingMissing, kEasingMissing), 93.75);
    EXPECT_DOUBLE_EQ(VQEasing::OutBounce(0.5, 0, 1, 1, kEasingMissing, kEasingMissing), 0.765625);
    // InOutBack without an overshoot uses 1.5 (times 1.525 = 2.2875), not 1.70158.
    EXPECT_DOUBLE_EQ(VQEasing::InOutBack(0.25, 0, 1, 1, kEasingMissing, kEasingMissing), -0.08046875);
    EXPECT_DOUBLE_EQ(VQEasing::InQuad(1, 0, 10, 2, kEasingMissing, kEasingMissing), 2.5);
}

// Each equation starts at b and ends at b + c (Expo and Elastic by their explicit end
// cases; the Sine forms within what the single-precision pi leaves, under 1e-6 of c).
TEST(EasingEquations, StartAtTheStartValueAndEndAtTheEndValue) {
    for (const VQEasing::Named& named : VQEasing::kAll) {
        EXPECT_NEAR(named.function(0, 7, 20, 3, kEasingMissing, kEasingMissing), 7, 2e-5) << named.name;
        EXPECT_NEAR(named.function(3, 7, 20, 3, kEasingMissing, kEasingMissing), 27, 2e-5) << named.name;
    }
}

TEST(EasingEquations, ExtraParametersTakeTheirDefaultsWhenMissing) {
    // Back: 1.70158 when missing; an overshoot of 0 is used as given (a cubic).
    EXPECT_DOUBLE_EQ(VQEasing::InBack(0.5, 0, 1, 1, kEasingMissing, kEasingMissing), 0.25 * (2.70158 * 0.5 - 1.70158));
    EXPECT_DOUBLE_EQ(VQEasing::InBack(0.5, 0, 1, 1, 0, kEasingMissing), 0.125);
    // Elastic: a period of d * 0.3 and the change as amplitude, whether missing or 0.
    double missing = VQEasing::InElastic(0.7, 0, 1, 2, kEasingMissing, kEasingMissing);
    EXPECT_DOUBLE_EQ(VQEasing::InElastic(0.7, 0, 1, 2, 0, 0), missing);
    EXPECT_DOUBLE_EQ(VQEasing::InElastic(0.7, 0, 1, 2, 0.5, 0.6), missing);  // amplitude below |c|
    // The engine's missing-value number (the finite -2^1021) is missing as well.
    const double engineMissing = VQRenderActionObject::kNaN;
    EXPECT_DOUBLE_EQ(VQEasing::InElastic(0.7, 0, 1, 2, engineMissing, engineMissing), missing);
    EXPECT_DOUBLE_EQ(VQEasing::InOutBack(0.25, 0, 1, 1, engineMissing, kEasingMissing), -0.08046875);
    double u = 0.35 - 1, p = 0.6, s = p / 4;
    EXPECT_NEAR(missing, -(std::pow(2, 10 * u) * std::sin((u * 2 - s) * VQEasing::kTwoPi / p)), 1e-15);
}

TEST(EasingEquations, UseTheSinglePrecisionConstants) {
    EXPECT_EQ(VQEasing::kHalfPi, 1.5707963705062866);
    EXPECT_EQ(VQEasing::kPi, 3.1415927410125732);
    EXPECT_EQ(VQEasing::kTwoPi, 6.2831854820251465);
    // cos(H) is not quite 0: InSine at the end shows the single-precision constant.
    EXPECT_EQ(VQEasing::InSine(1, 0, 1, 1, kEasingMissing, kEasingMissing), 1 - std::cos(1.5707963705062866));
}

// A domain error gives 0.0: InCirc past its end takes the square root of a negative
// number, and the maths wrappers never give a NaN for an argument outside the domain.
TEST(EasingEquations, DomainErrorsGiveZero) {
    EXPECT_EQ(VQEasing::InCirc(2, 0, 1, 1, kEasingMissing, kEasingMissing), 1.0);  // -1 * (0 - 1)
    EXPECT_EQ(VQCheckedMath::Sqrt(-4), 0.0);
    EXPECT_EQ(VQCheckedMath::Asin(1.5), 0.0);
    EXPECT_EQ(VQCheckedMath::Acos(-2), 0.0);
    EXPECT_EQ(VQCheckedMath::Sin(INFINITY), 0.0);
    EXPECT_EQ(VQCheckedMath::Cos(-INFINITY), 0.0);
    EXPECT_EQ(VQCheckedMath::Pow(-8, 0.5), 0.0);
    EXPECT_EQ(VQCheckedMath::Log(-1), 0.0);
    EXPECT_EQ(VQCheckedMath::Pow(-2, 3), -8.0);
    EXPECT_EQ(VQCheckedMath::Sqrt(9), 3.0);
    EXPECT_TRUE(std::isnan(VQCheckedMath::Sqrt(kEasingMissing)));  // a NaN is no domain error
}

TEST(EasingEquations, AreSelectedByEquationAndEaseNamesInAnyCase) {
    struct Case {
        const char16_t* equation;
        const char16_t* ease;
        VQEasing::Function expected;
    } cases[] = {
        {u"Quad", u"InOut", &VQEasing::InOutQuad},  {u"qUAD", u"iNoUT", &VQEasing::InOutQuad},
        {u"Linear", u"anything", &VQEasing::Linear}, {u"LINEAR", u"", &VQEasing::Linear},
        {u"Quint", u"Out", &VQEasing::OutQuint},     {u"bounce", u"in", &VQEasing::InBounce},
        {u"Elastic", u"InOut", &VQEasing::InOutElastic}, {u"Back", u"Out", &VQEasing::OutBack},
        {u"Quad", u"Sideways", nullptr},             {u"Quadratic", u"In", nullptr},
        {u"", u"In", nullptr},                       {u"Expo", u"In ", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VQEasing::Find(c.equation, c.ease), c.expected)
            << VQString(c.equation).ToUtf8() << "/" << VQString(c.ease).ToUtf8();
}
