// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace morvane::test_support {

// A test name made of an input text, so a table row shows what it tried:
// letters and digits as they are, signs and blanks spelled out, any other
// byte in hex. Long texts are cut and keep their length, to stay unique.
std::string TestNameOf(std::string_view text);

}  // namespace morvane::test_support
