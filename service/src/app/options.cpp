#include "app/options.hpp"

#include <charconv>
#include <cstdlib>
#include <vector>

namespace quorvel::service::app {

namespace {

bool parseNumber(const std::string& text, long long& out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// "HOST:PORT", "[v6]:PORT" or ":PORT".
std::optional<std::string> parseListen(const std::string& value, Options& options) {
  auto colon = value.rfind(':');
  if (colon == std::string::npos) return "--listen needs HOST:PORT";
  std::string host = value.substr(0, colon);
  long long port = 0;
  if (!parseNumber(value.substr(colon + 1), port) || port < 0 || port > 65535) {
    return "--listen has an invalid port";
  }
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  options.host = host.empty() ? "127.0.0.1" : host;
  options.port = static_cast<int>(port);
  return std::nullopt;
}

}  // namespace

std::filesystem::path defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "quorvel-mail-service";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" /
         "quorvel-mail-service";
}

std::string usage() {
  return "Usage: quorvel-mail-service [options]\n"
         "  --listen HOST:PORT        address to serve on (default 127.0.0.1:7010; port 0 = any)\n"
         "  --data DIR                data folder (default: $XDG_DATA_HOME/quorvel-mail-service)\n"
         "  --seed-demo               create the demo mailboxes when they do not exist yet\n"
         "  --demo-password TEXT      password of new demo mailboxes (needed with --seed-demo)\n"
         "  --demo-size N             messages per demo mailbox (for benchmarks)\n"
         "  --test-controls           enable /__test/* (loopback callers only)\n"
         "  --web-root DIR            serve the built interface from DIR\n"
         "  --rename-on-flag-change   give a message a new identifier when its flags change\n"
         "  --help                    show this text\n";
}

std::variant<Options, std::string> parseOptions(int argc, const char* const* argv) {
  Options options;
  options.dataDir = defaultDataDir();
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    if (auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    auto flag = [&](bool& target) -> std::optional<std::string> {
      if (inlineValue) return name + " takes no value";
      target = true;
      return std::nullopt;
    };
    std::optional<std::string> error;
    if (name == "--listen") {
      auto v = value();
      error = v ? parseListen(*v, options) : "--listen needs HOST:PORT";
    } else if (name == "--data") {
      auto v = value();
      if (!v || v->empty())
        error = "--data needs a folder";
      else
        options.dataDir = *v;
    } else if (name == "--seed-demo") {
      error = flag(options.seedDemo);
    } else if (name == "--demo-password") {
      auto v = value();
      if (!v)
        error = "--demo-password needs a value";
      else
        options.demoPassword = *v;
    } else if (name == "--demo-size") {
      auto v = value();
      long long size = 0;
      if (!v || !parseNumber(*v, size) || size < 0 || size > 10000000) {
        error = "--demo-size needs a number of messages";
      } else {
        options.demoSize = static_cast<std::size_t>(size);
      }
    } else if (name == "--test-controls") {
      error = flag(options.testControls);
    } else if (name == "--web-root") {
      auto v = value();
      if (!v || v->empty())
        error = "--web-root needs a folder";
      else
        options.webRoot = *v;
    } else if (name == "--rename-on-flag-change") {
      error = flag(options.renameOnFlagChange);
    } else if (name == "--help" || name == "-h") {
      options.help = true;
    } else {
      error = "Unknown option: " + name;
    }
    if (error) return *error;
  }
  return options;
}

}  // namespace quorvel::service::app
