#pragma once

#include <functional>
#include <map>
#include <string>

#include "shell/service.h"
#include "shell/worker.h"

namespace quorvel::host {

// A service whose operations are looked up by name. Operations registered with `on` answer at
// once; those registered with `on_async` answer through the reply when they are done.
class TableService : public HostService {
 public:
  explicit TableService(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }

  void call(std::string_view operation, const Json& args, Reply reply) override {
    const auto sync = sync_.find(operation);
    if (sync != sync_.end()) {
      run_now([&] { return CallResult::success(sync->second(args)); }, reply);
      return;
    }
    const auto async = async_.find(operation);
    if (async != async_.end()) {
      async->second(args, std::move(reply));
      return;
    }
    reply(CallResult::failure(name_ + "." + std::string(operation) + " is not supported"));
  }

 protected:
  using SyncHandler = std::function<Json(const Json& args)>;
  using AsyncHandler = std::function<void(const Json& args, Reply reply)>;

  void on(std::string operation, SyncHandler handler) {
    sync_.emplace(std::move(operation), std::move(handler));
  }
  void on_async(std::string operation, AsyncHandler handler) {
    async_.emplace(std::move(operation), std::move(handler));
  }

 private:
  std::string name_;
  std::map<std::string, SyncHandler, std::less<>> sync_;
  std::map<std::string, AsyncHandler, std::less<>> async_;
};

}  // namespace quorvel::host
