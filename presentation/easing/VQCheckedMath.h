#pragma once
// The mathematical functions the presentation's scripts reach, with the engine's rule
// for a domain error: a call whose argument lies outside the function's domain gives 0.0
// (and counts as handled) instead of a NaN. A NaN argument is no domain error and passes
// through as the runtime gives it. Every caller in the presentation goes through these.

namespace VQCheckedMath {
// Square root; 0.0 below zero.
double Sqrt(double x);
// Arc sine; 0.0 outside -1..1.
double Asin(double x);
// Arc cosine; 0.0 outside -1..1.
double Acos(double x);
// Sine and cosine; 0.0 for an infinite angle.
double Sin(double x);
double Cos(double x);
// Power; 0.0 for a negative finite base with a finite exponent that is not whole.
double Pow(double base, double exponent);
// Natural logarithm; 0.0 below zero (0 itself gives minus infinity, a pole, not a domain
// error).
double Log(double x);
}  // namespace VQCheckedMath
