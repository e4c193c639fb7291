// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <utility>

namespace morvane {

// For a window too wide to look up a value for each of its whole numbers:
// the doubles a part may take to bring an arrangement into the window. Each
// double of an exact value here is within a relative 2^-50 or so of it, so
// bounds worked out from doubles, widened by 2^-40 of the magnitudes that
// made them, hold the double of every part that may reach the window; the
// parts found between them are then checked exactly.
struct Between {
  double low = 0;
  double high = 0;
};

// The bounds a and b, in either order, widened for doubles of magnitudes up
// to `scale`.
inline Between Widened(double a, double b, double scale) {
  if (a > b) std::swap(a, b);
  const double slack = 0x1p-40 * scale;
  return {a - slack, b + slack};
}

// The values v with v + d in the window, for a part of double d.
inline Between LessBy(const Between& window, double d) {
  return Widened(window.low - d, window.high - d,
                 std::fabs(window.low) + std::fabs(window.high) + 2 * std::fabs(d));
}

// The values v with v * d in the window, for a part of nonzero double d.
inline Between DividedBy(const Between& window, double d) {
  return Widened(window.low / d, window.high / d,
                 (std::fabs(window.low) + std::fabs(window.high)) / std::fabs(d));
}

// The same for inverse = 1 / d: a product costs less than a quotient, and
// its rounding lies far inside the slack.
inline Between TimesInverse(const Between& window, double inverse) {
  return Widened(window.low * inverse, window.high * inverse,
                 (std::fabs(window.low) + std::fabs(window.high)) * std::fabs(inverse));
}

// Whether a double sum of terms of magnitudes up to `scale`, each within a
// relative 2^-50 or so of its exact value, may be a whole number exactly.
// Anything not a number may.
inline bool MayBeWhole(double sum, double scale) {
  return !(std::fabs(sum - std::nearbyint(sum)) > 0x1p-40 * scale + 0x1p-60);
}

}  // namespace morvane
