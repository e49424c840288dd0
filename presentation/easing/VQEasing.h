#pragma once
// The easing equations: every motion of a presentation (transform and sound tweens, the
// theme scripts' own animations, smooth scrolling) follows one of these curves. Each is
// a pure function of (t elapsed time, b start value, c change, d duration, p1, p2) that
// gives the value at time t; p1 is the overshoot of the Back forms and the amplitude of
// the Elastic forms, p2 the period of the Elastic forms; the others ignore them. A
// parameter that was not given is the script engine's missing-value number (its own
// not-a-number value, the finite -2^1021; a true NaN counts as missing too);
// only the Back and Elastic forms give it a meaning (their defaults). Square roots and
// arc sines go through the checked maths functions (0.0 outside their domain).

#include <string_view>

namespace VQEasing {
using Function = double (*)(double t, double b, double c, double d, double p1, double p2);

// pi/2, pi and 2 pi as single-precision values widened to double.
inline constexpr double kHalfPi = double(1.5707963267948966f);
inline constexpr double kPi = double(3.141592653589793f);
inline constexpr double kTwoPi = double(6.283185307179586f);
// Default overshoot of InBack and OutBack, and of InOutBack (which multiplies it by 1.525).
inline constexpr double kBackOvershoot = 1.70158;
inline constexpr double kInOutBackOvershoot = 1.5;

double Linear(double t, double b, double c, double d, double p1, double p2);
double InQuad(double t, double b, double c, double d, double p1, double p2);
double OutQuad(double t, double b, double c, double d, double p1, double p2);
double InOutQuad(double t, double b, double c, double d, double p1, double p2);
double InCubic(double t, double b, double c, double d, double p1, double p2);
double OutCubic(double t, double b, double c, double d, double p1, double p2);
double InOutCubic(double t, double b, double c, double d, double p1, double p2);
double InQuart(double t, double b, double c, double d, double p1, double p2);
double OutQuart(double t, double b, double c, double d, double p1, double p2);
double InOutQuart(double t, double b, double c, double d, double p1, double p2);
double InQuint(double t, double b, double c, double d, double p1, double p2);
double OutQuint(double t, double b, double c, double d, double p1, double p2);
double InOutQuint(double t, double b, double c, double d, double p1, double p2);
double InSine(double t, double b, double c, double d, double p1, double p2);
double OutSine(double t, double b, double c, double d, double p1, double p2);
double InOutSine(double t, double b, double c, double d, double p1, double p2);
double InExpo(double t, double b, double c, double d, double p1, double p2);
double OutExpo(double t, double b, double c, double d, double p1, double p2);
double InOutExpo(double t, double b, double c, double d, double p1, double p2);
double InCirc(double t, double b, double c, double d, double p1, double p2);
double OutCirc(double t, double b, double c, double d, double p1, double p2);
double InOutCirc(double t, double b, double c, double d, double p1, double p2);
double InElastic(double t, double b, double c, double d, double p1, double p2);
double OutElastic(double t, double b, double c, double d, double p1, double p2);
double InOutElastic(double t, double b, double c, double d, double p1, double p2);
double InBack(double t, double b, double c, double d, double p1, double p2);
double OutBack(double t, double b, double c, double d, double p1, double p2);
double InOutBack(double t, double b, double c, double d, double p1, double p2);
double InBounce(double t, double b, double c, double d, double p1, double p2);
double OutBounce(double t, double b, double c, double d, double p1, double p2);
double InOutBounce(double t, double b, double c, double d, double p1, double p2);

// Every equation by its name ("InQuad", "OutBounce", ...), for tables and tests.
struct Named {
    const char* name;
    Function function;
};
inline constexpr int kCount = 31;
extern const Named kAll[kCount];

// The equation a tween names: an equation name ("Linear", "Quad", "Cubic", "Quart",
// "Quint", "Sine", "Expo", "Circ", "Elastic", "Back", "Bounce") and an ease name ("In",
// "Out", "InOut"), both compared ignoring case; "Linear" ignores the ease. Null when
// either name is not one of these.
Function Find(std::u16string_view equation, std::u16string_view ease);
}  // namespace VQEasing
