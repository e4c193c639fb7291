#include "vych_thread.hpp"

#include "search/search_run.hpp"
#include "ui/main_form.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

vych_thread::vych_thread(TMainForm& form) : TThread(true), form_(form) {}

vych_thread::~vych_thread() {
  Terminate();
  WaitFor();
}

void vych_thread::Execute() {
  const unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());
  while (!Terminated()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!form_.Running.load()) continue;
    form_.NoteRunStart();
    try {
      morvane::RunSearch(form_, threadCount);
    } catch (...) {
      // The worker stays alive for the next start.
      const std::exception_ptr error = std::current_exception();
      Synchronize([this, &error] { form_.RunFailed(error); });
    }
  }
}
