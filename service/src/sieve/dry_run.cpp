#include "sieve/dry_run.hpp"

#include "common/text.hpp"

namespace quorvel::service::sieve {

namespace {

bool takePrefix(std::string& line, std::string_view prefix) {
  if (!text::startsWith(line, prefix)) return false;
  line.erase(0, prefix.size());
  return true;
}

}  // namespace

std::optional<DryRun> parseDryRun(const std::string& report) {
  enum class Section { None, Performed, Keep } section = Section::None;
  bool sawPerformed = false;
  bool sawKeep = false;
  DryRun run;
  StoreAction* lastStore = nullptr;
  bool lastWasRedirect = false;

  for (std::string line : text::split(report, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = text::trim(line);
    if (trimmed.empty()) continue;
    if (trimmed == "Performed actions:") {
      if (sawPerformed) return std::nullopt;
      section = Section::Performed;
      sawPerformed = true;
      lastStore = nullptr;
      continue;
    }
    if (trimmed == "Implicit keep:") {
      if (!sawPerformed || sawKeep) return std::nullopt;
      section = Section::Keep;
      sawKeep = true;
      lastStore = nullptr;
      continue;
    }
    if (section == Section::None) return std::nullopt;
    if (trimmed == "(none)") continue;

    if (takePrefix(trimmed, "* store message in folder: ")) {
      run.stores.push_back({trimmed, false, {}});
      lastStore = &run.stores.back();
      lastWasRedirect = false;
      continue;
    }
    if (section == Section::Performed && takePrefix(trimmed, "* redirect message to: ")) {
      if (trimmed.size() < 2 || trimmed.front() != '<' || trimmed.back() != '>') {
        return std::nullopt;
      }
      run.redirects.push_back(trimmed.substr(1, trimmed.size() - 2));
      lastStore = nullptr;
      lastWasRedirect = true;
      continue;
    }
    if (section == Section::Performed && trimmed == "* discard") {
      run.discarded = true;
      lastStore = nullptr;
      lastWasRedirect = false;
      continue;
    }
    if (lastStore && trimmed == "+ create mailbox if it does not exist") {
      lastStore->create = true;
      continue;
    }
    if (lastStore && takePrefix(trimmed, "+ add IMAP flags: ")) {
      for (const auto& flag : text::split(trimmed, ' ')) {
        if (!flag.empty()) lastStore->flags.push_back(flag);
      }
      continue;
    }
    if (lastWasRedirect && trimmed == "+ preserve implicit keep") continue;
    return std::nullopt;
  }
  if (!sawPerformed || !sawKeep) return std::nullopt;
  return run;
}

}  // namespace quorvel::service::sieve
