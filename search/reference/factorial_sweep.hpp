// SPDX-License-Identifier: MIT
#pragma once

#include "search/factorials.hpp"
#include "search/hit_line_kind.hpp"
#include "search/reference/pass_state.hpp"
#include "search/text_buffer.hpp"

#include <cstdint>

namespace morvane {

// The j-th slot from the left becomes "!" when bit (slotCount - 1 - j) of
// mask is set, else a blank.
void ApplyFactorialMask(char* text, const FactorialSlots& slots, std::uint32_t mask,
                        std::uint8_t slotCount);

// Writes text into expanded with every number whose slot holds "!" replaced
// by the digits of its factorial; the rest of the text moves with it. The
// text's only marks stand in the given slots, as ApplyFactorialMask leaves
// them. length counts the NUL; returns the new one. Throws std::length_error
// if the result would not fit the buffer.
std::uint8_t ExpandMarkedSlots(const char* text, std::uint8_t length, const FactorialSlots& slots,
                               TextBuffer& expanded);

// Checks the working text once for every factorial mask of the run, each with
// its marks expanded, reporting with the given kind.
void SweepFactorials(PassState& pass, const HitLineKind& kind);

}  // namespace morvane
