// SPDX-License-Identifier: MIT
#include "child_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with posix_spawn and gathers what it writes through pipes until it ends or a
// deadline passes. The constructor keeps the reading ends in outFd_ and errFd_; ReadSome does one
// round of poll and read over them, and WaitForOutput and Finish both loop on it, adding to the
// same result_. A descriptor of -1 marks a closed stream and a pid_ of -1 a reaped program, which
// SendSignal and the destructor then leave alone.
extern char** environ;

namespace morvane::test {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void MakePipe(int fds[2]) {
  // Close-on-exec keeps the pipes' own descriptors out of the program; dup2 clears the flag on the
  // copies that become its streams. A reading end held by the program itself would hide that the
  // reader has gone.
  if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe2");
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& outputPath) {
  int out[2];
  int err[2];
  MakePipe(out);
  MakePipe(err);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // With a file given, nothing but this process holds the out pipe's writing end, so the pipe
  // reads as ended at once.
  if (outputPath.empty())
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

  // Whatever the test runner did with SIGINT, the program starts from the defaults.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t interrupt;
  sigemptyset(&none);
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &interrupt);
  // Without these flags posix_spawn ignores the mask and the default set above.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const int spawned =
      posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The writing ends must be closed here too, or the pipes would never report their end.
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    // posix_spawn returns its error, while Fail reads errno.
    errno = spawned;
    Fail("posix_spawn " + program);
  }
  outFd_ = out[0];
  errFd_ = err[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

bool ChildProcess::ReadSome(std::chrono::steady_clock::time_point deadline) {
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (outFd_ < 0 && errFd_ < 0) return false;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  // A negative descriptor is skipped by poll.
  const int ready = poll(fds, 2, static_cast<int>(left.count()));
  if (ready < 0) {
    // An interrupted wait counts as progress: the caller loops, and the time left is worked out
    // anew.
    if (errno == EINTR) return true;
    Fail("poll");
  }
  if (ready == 0) return false;
  int* const ownFds[2] = {&outFd_, &errFd_};
  std::string* const texts[2] = {&result_.out, &result_.err};
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || fds[i].revents == 0) continue;
    char buffer[65536];
    const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      texts[i]->append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      close(*ownFds[i]);
      *ownFds[i] = -1;
    }
  }
  return true;
}

bool ChildProcess::WaitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (result_.out.find(text) == std::string::npos) {
    if (!ReadSome(deadline)) return result_.out.find(text) != std::string::npos;
  }
  return true;
}

std::size_t ChildProcess::OutputPipeCapacity() const {
  const int capacity = fcntl(outFd_, F_GETPIPE_SZ);
  if (capacity < 0) Fail("fcntl F_GETPIPE_SZ");
  return static_cast<std::size_t>(capacity);
}

void ChildProcess::CloseOutput() {
  if (outFd_ >= 0) close(outFd_);
  outFd_ = -1;
}

void ChildProcess::SendSignal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

ProcessResult ChildProcess::Finish(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (ReadSome(deadline)) {
  }
  // A stream still open after the loop means that the deadline passed before its end.
  if (outFd_ >= 0 || errFd_ >= 0) {
    result_.timedOut = true;
    kill(pid_, SIGKILL);
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) Fail("waitpid");
  }
  // The number may now belong to another process, so the destructor must not signal it.
  pid_ = -1;
  if (WIFEXITED(status)) {
    result_.exited = true;
    result_.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result_.signal = WTERMSIG(status);
  }
  return result_;
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         std::chrono::milliseconds timeout) {
  ChildProcess child(program, args);
  return child.Finish(timeout);
}

}  // namespace morvane::test
