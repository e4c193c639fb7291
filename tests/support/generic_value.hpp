// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace morvane::test_support {

// Values modulo the prime 2^61 - 1: exact arithmetic in which two different
// rational functions of the numbers almost never agree at random points.
inline constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

// The value of number `index` (from 0, left to right) of a text, given the
// number and whether a "!" follows it.
using AtomValue = std::function<std::uint64_t(int index, int number, bool marked)>;

// A text of whole numbers, each maybe followed by "!", + - * /, brackets
// (not nested) and blanks, evaluated modulo the prime with * and / before +
// and -, left to right, every number replaced by atom's value. Nothing when
// a divisor is zero modulo the prime. Throws std::invalid_argument on a
// malformed text.
std::optional<std::uint64_t> ValueModPrime(std::string_view text, const AtomValue& atom);

// The text's own value (factorials worked out) modulo the prime.
std::optional<std::uint64_t> OwnValueModPrime(std::string_view text);

// A whole number modulo the prime.
std::uint64_t ModPrime(std::int64_t value);

// The number of pairs of brackets in the text.
int PairCount(std::string_view text);

// Whether the text's value with and without its pair number `pair` (from 0)
// differs for some values of its numbers: tried at a few random points drawn
// from a fixed seed, so a pair that changes nothing is never taken for one
// that does, and the converse is as likely as a random 61-bit collision.
bool PairCanChangeValue(std::string_view text, int pair);

}  // namespace morvane::test_support
