// SPDX-License-Identifier: MIT
// The year and the tolerance, taken as the terminal takes them: one optional
// sign, then decimal digits, inside the 64-bit range. Nothing is corrected.

const lowest = -(2n ** 63n);
const highest = 2n ** 63n - 1n;

// 'notWhole', 'negative' (for a tolerance) or '' for a text that is fine.
export function problemOf(text, { tolerance = false } = {}) {
  if (!/^[+-]?[0-9]+$/.test(text)) return 'notWhole';
  const value = BigInt(text);
  if (value < lowest || value > highest) return 'notWhole';
  if (tolerance && value < 0n) return 'negative';
  return '';
}
