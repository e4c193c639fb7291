// SPDX-License-Identifier: MIT
#pragma once

#include "search/search_window.hpp"

#include <exception>

namespace morvane {

// What the search worker needs of the window: whether a run is asked for,
// the window the run works on, and where an error that escapes a run goes.
class RunHost {
 public:
  // Whether a start click asks for a run (any thread).
  virtual bool RunWanted() const = 0;
  // The worker begins a run for the latest start click (any thread).
  virtual void NoteRunStart() = 0;
  // The window as the search sees it.
  virtual SearchWindow& Window() = 0;
  // An error escaped a run (window's thread): the window goes back to idle
  // and shows the error.
  virtual void RunFailed(std::exception_ptr error) = 0;

 protected:
  ~RunHost() = default;
};

}  // namespace morvane
