/*
 * Each guard is a comparison that a NaN fails, so a NaN falls through to the library call.
 */
#include "presentation/easing/VQCheckedMath.h"

#include <cmath>

namespace VQCheckedMath {
double Sqrt(double x) { return x < 0 ? 0.0 : std::sqrt(x); }

double Asin(double x) { return x < -1.0 || x > 1.0 ? 0.0 : std::asin(x); }

double Acos(double x) { return x < -1.0 || x > 1.0 ? 0.0 : std::acos(x); }

double Sin(double x) { return std::isinf(x) ? 0.0 : std::sin(x); }

double Cos(double x) { return std::isinf(x) ? 0.0 : std::cos(x); }

double Pow(double base, double exponent) {
    // Pow(-8, 0.5) gives 0.0, while Pow(-2, 3) gives -8 because 3 equals its own truncation.
    if (std::isfinite(base) && std::isfinite(exponent) && base < 0 && exponent != std::trunc(exponent)) return 0.0;
    return std::pow(base, exponent);
}

double Log(double x) { return x < 0 ? 0.0 : std::log(x); }
}  // namespace VQCheckedMath
