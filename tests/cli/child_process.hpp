// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace morvane::test {

// How a program ended and what it wrote, each stream on its own.
struct ProcessResult {
  bool exited = false;  // ended through exit(); exitCode is then valid
  int exitCode = -1;
  int signal = 0;         // the signal that ended it, when it did not exit
  bool timedOut = false;  // killed because it outlived the deadline
  std::string out;
  std::string err;
};

// A program started with standard input from /dev/null and standard output
// and standard error on two pipes of their own, or standard output on the
// file outputPath when it is given.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::string& outputPath = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads both pipes until standard output holds text, the program closes
  // its output, or the timeout passes. Whether the text has appeared.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds timeout);
  void SendSignal(int signal);
  // Closes the reading end of standard output, as a reader that goes away does.
  void CloseOutput();
  // What standard output has given so far.
  const std::string& OutputSoFar() const { return result_.out; }
  // How many bytes standard output's pipe holds before the program's writes wait.
  std::size_t OutputPipeCapacity() const;
  // Reads both pipes to their end and reaps the program; kills it when it is
  // still running after the timeout.
  ProcessResult Finish(std::chrono::milliseconds timeout);

 private:
  // Reads what is there, waiting at most until the deadline. False at the
  // deadline or when both pipes are closed.
  bool ReadSome(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  ProcessResult result_;
};

// Runs the program to its end (at most the timeout, then it is killed).
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         std::chrono::milliseconds timeout = std::chrono::minutes(5));

}  // namespace morvane::test
