#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace quorvel::service::app {

struct Options {
  std::string host = "127.0.0.1";
  int port = 7010;
  std::filesystem::path dataDir;
  bool seedDemo = false;
  std::optional<std::string> demoPassword;
  std::optional<std::size_t> demoSize;
  bool testControls = false;
  std::optional<std::filesystem::path> webRoot;
  bool renameOnFlagChange = false;
  bool help = false;
};

// Reads the command line ("--name value" or "--name=value"); an error text for
// anything it does not understand.
std::variant<Options, std::string> parseOptions(int argc, const char* const* argv);

std::string usage();

// $XDG_DATA_HOME/quorvel-mail-service, else ~/.local/share/quorvel-mail-service.
std::filesystem::path defaultDataDir();

}  // namespace quorvel::service::app
