/*
 * Computes tween values and looks the equations up by name. The curves turn elapsed time into a
 * fraction of the duration (of half the duration in most InOut forms), shape it, scale it by the
 * change c and add the start b. They keep no state and do not clamp t, so a caller that wants the
 * motion to stop at b + c must stop at d itself, and d must not be 0. The Elastic forms share
 * helpers for period, amplitude and phase, and the Bounce forms all rest on one Out curve. Find
 * maps a pair of names to the same functions that kAll lists under single names.
 */
#include "presentation/easing/VQEasing.h"

#include <cmath>

#include "foundation/text/VQCharType.h"
#include "presentation/easing/VQCheckedMath.h"
#include "script/value/VQRenderActionObject.h"

namespace VQEasing {
namespace {
// The script engine's missing-value number (or any NaN).
bool IsMissingParameter(double value) { return VQRenderActionObject::IsNaNValue(value); }

// 2 to the power x (never a domain error: the base is positive).
double EasingExp2(double x) { return std::pow(2.0, x); }

// The period of an Elastic form: p2, or the duration times the default factor when p2
// is missing or 0.
double ElasticPeriod(double d, double p2, double factor) { return IsMissingParameter(p2) || p2 == 0 ? d * factor : p2; }

// The amplitude a and phase s of an Elastic form: the change and a quarter period unless
// p1 is given and at least as large as the change.
void ElasticShape(double c, double period, double p1, double& a, double& s) {
    // The missing test has to stand beside the comparison because a NaN p1 would compare false
    // with the change and be taken as an amplitude. A negative p1 lands here too.
    if (IsMissingParameter(p1) || p1 == 0 || p1 < std::fabs(c)) {
        // The amplitude keeps the sign of c, so a falling motion swings the other way without a
        // special case.
        a = c;
        s = period / 4;
    } else {
        a = p1;
        // The phase is chosen so that a * sin(s * 2 pi / period) equals c, which makes the wave
        // meet the end points. With c = 100 and p1 = 200 the arc sine of 0.5 is pi/6, so s is a
        // twelfth of the period. Since a is at least |c|, the quotient stays within -1..1.
        s = period / kTwoPi * VQCheckedMath::Asin(c / a);
    }
}

// Four parabolas of equal curvature, each shifted to its own lowest point and raised so that
// neighbours meet at full height. 7.5625 is 2.75 squared, so the first arc reaches 1 at x =
// 1/2.75. The second, at x = 2/2.75, is 0.5/2.75 from its centre and gives 0.25 + 0.75 = 1.
double OutBounceValue(double t, double b, double c, double d) {
    double x = t / d;
    if (x < 1 / 2.75) return c * (7.5625 * x * x) + b;
    if (x < 2 / 2.75) {
        x -= 1.5 / 2.75;
        return c * (7.5625 * x * x + 0.75) + b;
    }
    if (x < 2.5 / 2.75) {
        x -= 2.25 / 2.75;
        return c * (7.5625 * x * x + 0.9375) + b;
    }
    x -= 2.625 / 2.75;
    return c * (7.5625 * x * x + 0.984375) + b;
}
}  // namespace

double Linear(double t, double b, double c, double d, double, double) { return c * (t / d) + b; }

double InQuad(double t, double b, double c, double d, double, double) {
    double x = t / d;
    return c * x * x + b;
}

double OutQuad(double t, double b, double c, double d, double, double) {
    double x = t / d;
    return -c * x * (x - 2) + b;
}

double InOutQuad(double t, double b, double c, double d, double, double) {
    // y runs from 0 to 2 over the duration, so y < 1 is the first half. Both branches give c/2 at
    // y = 1.
    double y = t / (d / 2);
    if (y < 1) return c / 2 * y * y + b;
    return -c / 2 * ((y - 1) * (y - 3) - 1) + b;
}

double InCubic(double t, double b, double c, double d, double, double) {
    double x = t / d;
    return c * x * x * x + b;
}

double OutCubic(double t, double b, double c, double d, double, double) {
    // Shifted time runs from -1 to 0, so the cube plus 1 climbs from 0 to 1 and flattens at the
    // end.
    double x = t / d - 1;
    return c * (x * x * x + 1) + b;
}

double InOutCubic(double t, double b, double c, double d, double, double) {
    double y = t / (d / 2);
    if (y < 1) return c / 2 * y * y * y + b;
    // Moves the second half from 1..2 to -1..0. At y = 1 the bracket below is -1 + 2 = 1, which
    // continues the first half at c/2.
    y -= 2;
    return c / 2 * (y * y * y + 2) + b;
}

double InQuart(double t, double b, double c, double d, double, double) {
    double x = t / d;
    return c * x * x * x * x + b;
}

double OutQuart(double t, double b, double c, double d, double, double) {
    double x = t / d - 1;
    // An even power loses the sign of x, so the curve is negated here, unlike in the cubic and
    // quintic forms: x = -1 gives 0 and x = 0 gives c.
    return -c * (x * x * x * x - 1) + b;
}

double InOutQuart(double t, double b, double c, double d, double, double) {
    double y = t / (d / 2);
    if (y < 1) return c / 2 * y * y * y * y + b;
    y -= 2;
    return -c / 2 * (y * y * y * y - 2) + b;
}

double InQuint(double t, double b, double c, double d, double, double) {
    double x = t / d;
    return c * x * x * x * x * x + b;
}

double OutQuint(double t, double b, double c, double d, double, double) {
    double x = t / d - 1;
    return c * (x * x * x * x * x + 1) + b;
}

double InOutQuint(double t, double b, double c, double d, double, double) {
    double y = t / (d / 2);
    if (y < 1) return c / 2 * y * y * y * y * y + b;
    y -= 2;
    return c / 2 * (y * y * y * y * y + 2) + b;
}

double InSine(double t, double b, double c, double d, double, double) {
    return -c * VQCheckedMath::Cos(t / d * kHalfPi) + c + b;
}

double OutSine(double t, double b, double c, double d, double, double) {
    return c * VQCheckedMath::Sin(t / d * kHalfPi) + b;
}

double InOutSine(double t, double b, double c, double d, double, double) {
    return -c / 2 * (VQCheckedMath::Cos(kPi * t / d) - 1) + b;
}

double InExpo(double t, double b, double c, double d, double, double) {
    // The exponential never reaches 0. Without this test the motion would start at b + c/1024, as
    // 2 to the power -10 remains at t = 0.
    if (t == 0) return b;
    return c * EasingExp2(10 * (t / d - 1)) + b;
}

double OutExpo(double t, double b, double c, double d, double, double) {
    // The mirror case: the formula would stop c/1024 short of the end.
    if (t == d) return b + c;
    return c * (1 - EasingExp2(-10 * t / d)) + b;
}

double InOutExpo(double t, double b, double c, double d, double, double) {
    // Both ends are pinned, since the halves would each miss by c/2048. This test precedes the
    // division, so t = 0 gives b even for a zero duration.
    if (t == 0) return b;
    if (t == d) return b + c;
    double y = t / (d / 2);
    if (y < 1) return c / 2 * EasingExp2(10 * (y - 1)) + b;
    return c / 2 * (2 - EasingExp2(-10 * (y - 1))) + b;
}

double InCirc(double t, double b, double c, double d, double, double) {
    double x = t / d;
    // At x = 0.6 the root is 0.8, which gives 0.2 * c. Past the duration the root's argument is
    // negative, the checked root gives 0.0 and the value stays at b + c.
    return -c * (VQCheckedMath::Sqrt(1 - x * x) - 1) + b;
}

double OutCirc(double t, double b, double c, double d, double, double) {
    double x = t / d - 1;
    return c * VQCheckedMath::Sqrt(1 - x * x) + b;
}

double InOutCirc(double t, double b, double c, double d, double, double) {
    double y = t / (d / 2);
    if (y < 1) return -c / 2 * (VQCheckedMath::Sqrt(1 - y * y) - 1) + b;
    y -= 2;
    return c / 2 * (VQCheckedMath::Sqrt(1 - y * y) + 1) + b;
}

double InElastic(double t, double b, double c, double d, double p1, double p2) {
    if (t == 0) return b;
    double x = t / d;
    // Returns the exact end value, free of the rounding in the sine and the single-precision 2 pi.
    if (x == 1) return b + c;
    double period = ElasticPeriod(d, p2, 0.3);
    double a, s;
    ElasticShape(c, period, p1, a, s);
    double u = x - 1;
    // u runs from -1 to 0, so the swing grows towards the end. As u nears 0 the sine tends to -c /
    // a, and the negated product tends to c.
    return -(a * EasingExp2(10 * u) * VQCheckedMath::Sin((u * d - s) * kTwoPi / period)) + b;
}

double OutElastic(double t, double b, double c, double d, double p1, double p2) {
    if (t == 0) return b;
    double x = t / d;
    if (x == 1) return b + c;
    double period = ElasticPeriod(d, p2, 0.3);
    double a, s;
    ElasticShape(c, period, p1, a, s);
    // The swing decays around b + c. Near x = 0 the sine is about -c / a, which cancels c and
    // leaves b.
    return a * EasingExp2(-10 * x) * VQCheckedMath::Sin((x * d - s) * kTwoPi / period) + c + b;
}

double InOutElastic(double t, double b, double c, double d, double p1, double p2) {
    if (t == 0) return b;
    double y = t / (d / 2);
    if (y == 2) return b + c;
    // 0.3 * 1.5 as the double arithmetic gives it.
    double period = ElasticPeriod(d, p2, 0.44999999999999996);
    double a, s;
    ElasticShape(c, period, p1, a, s);
    double u = y - 1;
    double wave = VQCheckedMath::Sin((u * d - s) * kTwoPi / period);
    // The halves share one wave and meet at y = 1: there u is 0 and the wave is -c / a, so either
    // line gives b + c/2.
    if (y < 1) return -0.5 * (a * EasingExp2(10 * u) * wave) + b;
    return a * EasingExp2(-10 * u) * wave * 0.5 + c + b;
}

double InBack(double t, double b, double c, double d, double p1, double) {
    // Only a missing p1 selects the default. An explicit 0 is kept and turns the curve into a
    // plain cubic, whereas the Elastic forms treat 0 as missing.
    double s = IsMissingParameter(p1) ? kBackOvershoot : p1;
    double x = t / d;
    // For a positive s the value lies on the far side of b until x passes s / (s + 1), about 0.63
    // with the default.
    return c * x * x * ((s + 1) * x - s) + b;
}

double OutBack(double t, double b, double c, double d, double p1, double) {
    double s = IsMissingParameter(p1) ? kBackOvershoot : p1;
    double x = t / d - 1;
    return c * (x * x * ((s + 1) * x + s) + 1) + b;
}

double InOutBack(double t, double b, double c, double d, double p1, double) {
    // The factor also applies to an overshoot passed by the caller. The default becomes 1.5 *
    // 1.525 = 2.2875.
    double k = (IsMissingParameter(p1) ? kInOutBackOvershoot : p1) * 1.525;
    double y = t / (d / 2);
    if (y < 1) return c / 2 * (y * y * ((k + 1) * y - k)) + b;
    y -= 2;
    return c / 2 * (y * y * ((k + 1) * y + k) + 2) + b;
}

double OutBounce(double t, double b, double c, double d, double, double) { return OutBounceValue(t, b, c, d); }

double InBounce(double t, double b, double c, double d, double, double) {
    // Plays the Out curve backwards. It is called with a start of 0 because b is added once,
    // outside the subtraction.
    return c - OutBounceValue(d - t, 0, c, d) + b;
}

double InOutBounce(double t, double b, double c, double d, double, double) {
    // Each half runs at double speed and half height: In up to c/2, then Out from there.
    if (t < d / 2) return (c - OutBounceValue(d - t * 2, 0, c, d)) * 0.5 + b;
    return OutBounceValue(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
}

// The array size is fixed by kCount: a surplus entry does not compile, but a shortfall leaves null
// entries at the end. Find has its own table, so a new equation must be added to both.
const Named kAll[kCount] = {
    {"Linear", &Linear},         {"InQuad", &InQuad},       {"OutQuad", &OutQuad},
    {"InOutQuad", &InOutQuad},   {"InCubic", &InCubic},     {"OutCubic", &OutCubic},
    {"InOutCubic", &InOutCubic}, {"InQuart", &InQuart},     {"OutQuart", &OutQuart},
    {"InOutQuart", &InOutQuart}, {"InQuint", &InQuint},     {"OutQuint", &OutQuint},
    {"InOutQuint", &InOutQuint}, {"InSine", &InSine},       {"OutSine", &OutSine},
    {"InOutSine", &InOutSine},   {"InExpo", &InExpo},       {"OutExpo", &OutExpo},
    {"InOutExpo", &InOutExpo},   {"InCirc", &InCirc},       {"OutCirc", &OutCirc},
    {"InOutCirc", &InOutCirc},   {"InElastic", &InElastic}, {"OutElastic", &OutElastic},
    {"InOutElastic", &InOutElastic}, {"InBack", &InBack},   {"OutBack", &OutBack},
    {"InOutBack", &InOutBack},   {"InBounce", &InBounce},   {"OutBounce", &OutBounce},
    {"InOutBounce", &InOutBounce},
};

Function Find(std::u16string_view equation, std::u16string_view ease) {
    auto same = [](std::u16string_view text, std::u16string_view name) {
        // Equal lengths are established first, so the loop can index both texts by one counter.
        if (text.size() != name.size()) return false;
        for (size_t i = 0; i < text.size(); ++i)
            if (VQToLowerAscii(text[i]) != VQToLowerAscii(name[i])) return false;
        return true;
    };
    struct Family {
        const char16_t* name;
        Function in, out, inOut;
    };
    static const Family families[] = {
        {u"Linear", &Linear, &Linear, &Linear},
        {u"Quad", &InQuad, &OutQuad, &InOutQuad},
        {u"Cubic", &InCubic, &OutCubic, &InOutCubic},
        {u"Quart", &InQuart, &OutQuart, &InOutQuart},
        {u"Quint", &InQuint, &OutQuint, &InOutQuint},
        {u"Sine", &InSine, &OutSine, &InOutSine},
        {u"Expo", &InExpo, &OutExpo, &InOutExpo},
        {u"Circ", &InCirc, &OutCirc, &InOutCirc},
        {u"Elastic", &InElastic, &OutElastic, &InOutElastic},
        {u"Back", &InBack, &OutBack, &InOutBack},
        {u"Bounce", &InBounce, &OutBounce, &InOutBounce},
    };
    for (const Family& family : families) {
        if (!same(equation, family.name)) continue;
        // Tested before the ease is read, so any ease text is accepted with Linear.
        if (family.in == &Linear) return &Linear;
        if (same(ease, u"In")) return family.in;
        if (same(ease, u"Out")) return family.out;
        if (same(ease, u"InOut")) return family.inOut;
        // Family names are unique in the table, so an unknown ease ends the search here.
        return nullptr;
    }
    return nullptr;
}
}  // namespace VQEasing
