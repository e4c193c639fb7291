// SPDX-License-Identifier: MIT
#include "views/arrangement.hpp"

#include <algorithm>

namespace morvane {

// Counts the marks among the first `count` numbers only; array entries past them are not looked
// at.
int Arrangement::Marks() const {
  return static_cast<int>(std::count_if(numbers.begin(), numbers.begin() + count,
                                        [](const ArrangedNumber& n) { return n.marked; }));
}

}  // namespace morvane
