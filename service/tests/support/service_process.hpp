#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quorvel::service::testing {

// The built service executable, started on a free port of 127.0.0.1 with the
// given extra arguments, and stopped (SIGTERM) when this goes away.
class ServiceProcess {
 public:
  explicit ServiceProcess(const std::vector<std::string>& arguments);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  int port() const { return port_; }
  // Everything the process printed before it said where it listens.
  const std::string& startupOutput() const { return output_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string output_;
};

}  // namespace quorvel::service::testing
