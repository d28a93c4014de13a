#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace quorvel::host {

// A host-side object the interface holds by number (menu entries, images, open line readers).
class Resource {
 public:
  virtual ~Resource() = default;
};

// Numbers handed to the interface for host-side objects. Used from the main thread only; a worker
// that needs an object gets its shared pointer, never the table.
class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<Resource> resource);

  template <typename T>
  std::shared_ptr<T> get(std::uint32_t rid) const {
    const auto it = entries_.find(rid);
    return it == entries_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }

  // Releases the number; the object lives on while something else still holds it.
  bool close(std::uint32_t rid);

 private:
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, std::shared_ptr<Resource>> entries_;
};

}  // namespace quorvel::host
