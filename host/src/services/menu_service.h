#pragma once

#include "services/table_service.h"
#include "shell/host_state.h"
#include "shell/menu_bar.h"

namespace quorvel::host {

// Menus built by the interface: nodes are created, arranged and changed by number, and a whole
// menu can be shown as the window's menu bar or as a pop-up.
class MenuService final : public TableService {
 public:
  MenuService(HostState& state, MenuBar& bar);
  Result<Done> init() override;

 private:
  Json descriptor(const std::shared_ptr<MenuNode>& item);
  std::shared_ptr<MenuNode> node(std::uint32_t rid) const;
  std::shared_ptr<MenuNode> container(const Json& args) const;
  std::shared_ptr<MenuNode> checkable(const Json& args) const;
  std::shared_ptr<ImageResource> icon(const Json& args, std::string_view key) const;
  Json create(const Json& args);
  void add_children(const std::shared_ptr<MenuNode>& parent, const std::vector<std::uint32_t>& rids,
                    std::size_t position);
  Json insert_items(const Json& args, std::size_t position);
  Json show(const Json& args);
  void touched();

  HostState& state_;
  MenuBar& bar_;
};

std::unique_ptr<HostService> make_menu_service(HostState& state, MenuBar& bar);

}  // namespace quorvel::host
