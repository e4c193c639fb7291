// SPDX-License-Identifier: MIT
#pragma once

#include "platform/thread.hpp"
#include "ui/run_host.hpp"

namespace morvane {

// The search worker: polls its host's run flag every millisecond and
// carries out one search run each time it finds the flag set.
class vych_thread : public TThread {
 public:
  explicit vych_thread(RunHost& host) : host_(host) {}

 protected:
  void Execute() override;

 private:
  RunHost& host_;
};

}  // namespace morvane
