#pragma once

#include "platform/thread.hpp"

class TMainForm;

// The search worker: polls the window's run flag every millisecond and
// carries out one search run each time it finds the flag set.
class vych_thread : public TThread {
 public:
  explicit vych_thread(TMainForm& form);
  ~vych_thread() override;

 protected:
  void Execute() override;

 private:
  TMainForm& form_;
};
