// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>

namespace morvane {

// Candidate texts are built in place in fixed buffers of this size; the
// longest text the search makes (row 10, every number marked) needs 79 bytes.
inline constexpr std::size_t kTextBufferSize = 100;
using TextBuffer = std::array<char, kTextBufferSize>;

}  // namespace morvane
