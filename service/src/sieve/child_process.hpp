#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quorvel::service::sieve {

struct ChildResult {
  int exitCode = -1;     // -1 when it did not exit normally
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs a program by absolute path with exactly these arguments and this
// environment (no shell, standard input empty) and collects what it prints.
// A child still running after `limit` is killed and reported as timed out.
ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment,
                     std::chrono::milliseconds limit);

// The absolute path of a program found on PATH, or empty.
std::string findProgram(const std::string& name);

}  // namespace quorvel::service::sieve
