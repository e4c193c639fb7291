// SPDX-License-Identifier: MIT
#pragma once

#include "search/run_settings.hpp"

#include <cstdint>

namespace morvane {

// A run's hits per sign code, estimated from the compiled pass's hits (no
// lines) on `samples` sign codes spread over the run, which differ in every
// sign: a few dozen passes tell a run of few hits from one of many. Works on
// the caller's threads.
double EstimatedHitsPerSignCode(const RunSettings& run, std::uint32_t samples);

}  // namespace morvane
