#include "feed/change_feed.hpp"

#include <charconv>
#include <unordered_map>
#include <vector>

#include "store/change_log.hpp"

namespace quorvel::service::feed {

namespace {

std::optional<std::int64_t> parseState(const std::string& state) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(state.data(), state.data() + state.size(), value);
  if (error != std::errc() || end != state.data() + state.size() || value < 0) return std::nullopt;
  return value;
}

nlohmann::json answer(const std::string& state, const std::string& newState, bool resync) {
  return {{"state", state},
          {"newState", newState},
          {"resync", resync},
          {"created", nlohmann::json::array()},
          {"updated", nlohmann::json::array()},
          {"destroyed", nlohmann::json::array()},
          {"hasMoreChanges", false}};
}

}  // namespace

nlohmann::json changesSince(store::Connection& db, const std::string& mailboxId,
                            const std::optional<std::string>& since, std::int64_t limit) {
  std::string current = std::to_string(store::latestChange(db, mailboxId));
  if (!since || since->empty()) return answer(current, current, false);
  auto seq = parseState(*since);
  if (!seq || *seq > store::latestChange(db, mailboxId) ||
      *seq < store::changesFloor(db, mailboxId)) {
    return answer(*since, current, true);
  }

  auto rows = store::changesAfter(db, mailboxId, *seq, limit + 1);
  bool more = static_cast<std::int64_t>(rows.size()) > limit;
  if (more) rows.resize(static_cast<std::size_t>(limit));
  std::string newState = rows.empty() ? *since : std::to_string(rows.back().seq);
  auto result = answer(*since, newState, false);
  result["hasMoreChanges"] = more;

  struct Span {
    store::ChangeKind first;
    store::ChangeKind last;
  };
  std::vector<std::string> order;
  std::unordered_map<std::string, Span> spans;
  for (const auto& row : rows) {
    auto [it, inserted] = spans.try_emplace(row.uid, Span{row.kind, row.kind});
    if (inserted)
      order.push_back(row.uid);
    else
      it->second.last = row.kind;
  }
  for (const auto& uid : order) {
    const Span& span = spans[uid];
    bool born = span.first == store::ChangeKind::Created;
    bool gone = span.last == store::ChangeKind::Destroyed;
    // Created and destroyed in the range: reported as destroyed, since a client
    // may have listed it in between.
    if (gone)
      result["destroyed"].push_back(uid);
    else if (born)
      result["created"].push_back(uid);
    else
      result["updated"].push_back(uid);
  }
  return result;
}

}  // namespace quorvel::service::feed
