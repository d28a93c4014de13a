#include "sieve/mailbox_rules.hpp"

#include <set>

#include "common/api_error.hpp"
#include "common/random_id.hpp"
#include "sieve/filter_rules.hpp"
#include "sieve/sieve_script.hpp"
#include "store/filter_store.hpp"

namespace quorvel::service::sieve {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxScript = 256 * 1024;
constexpr std::size_t kMaxRules = 500;

json clientRecord(const store::FilterRecord& filter) {
  json record = json::parse(filter.record, nullptr, false);
  if (!record.is_object()) record = json::object();
  record["_id"] = filter.id;
  record["id"] = filter.id;
  return record;
}

std::vector<Rule> rulesOf(const std::vector<store::FilterRecord>& filters) {
  std::vector<Rule> rules;
  for (const auto& filter : filters) {
    json record = json::parse(filter.record, nullptr, false);
    if (record.is_object()) rules.push_back(ruleOf(record));
  }
  return rules;
}

store::FilterRecord requireOwnFilter(store::Connection& db, const std::string& mailboxId,
                                     const std::string& id) {
  auto filter = store::findFilter(db, id);
  if (!filter || filter->mailboxId != mailboxId) throw notFound("Filter not found");
  return *filter;
}

}  // namespace

MailboxRules::MailboxRules(store::Database& db, ServiceClock& clock, SieveEngine& engine)
    : db_(db), clock_(clock), engine_(engine) {}

json MailboxRules::list(const std::string& mailboxId) {
  return db_.read([&](store::Connection& db) {
    json out = json::array();
    for (const auto& filter : store::listFilters(db, mailboxId)) {
      out.push_back(clientRecord(filter));
    }
    return out;
  });
}

json MailboxRules::create(const std::string& mailboxId, const json& body) {
  json record = checkedFilterRecord(body);
  return db_.write([&](store::Connection& db) {
    if (store::listFilters(db, mailboxId).size() >= kMaxRules) {
      throw badRequest("A mailbox holds at most 500 rules");
    }
    store::FilterRecord filter;
    filter.id = newId("flt");
    filter.mailboxId = mailboxId;
    filter.record = record.dump();
    filter.createdAt = clock_.nowSeconds();
    store::appendFilter(db, filter);
    rewriteScript(db, mailboxId);
    return clientRecord(filter);
  });
}

json MailboxRules::update(const std::string& mailboxId, const std::string& id,
                          const json& changes) {
  if (!changes.is_object()) throw badRequest("The changes must be a record");
  return db_.write([&](store::Connection& db) {
    auto filter = requireOwnFilter(db, mailboxId, id);
    json merged = json::parse(filter.record, nullptr, false);
    if (!merged.is_object()) merged = json::object();
    // A change of shape replaces the record rather than mixing both shapes.
    if (changes.contains("conditions") || changes.contains("actions")) {
      merged.erase("field");
    } else if (changes.contains("field")) {
      merged.erase("conditions");
      merged.erase("actions");
    }
    for (const auto& [key, value] : changes.items()) {
      if (key != "_id" && key != "id") merged[key] = value;
    }
    filter.record = checkedFilterRecord(merged).dump();
    store::updateFilterRecord(db, filter.id, filter.record);
    rewriteScript(db, mailboxId);
    return clientRecord(filter);
  });
}

void MailboxRules::remove(const std::string& mailboxId, const std::string& id) {
  db_.write([&](store::Connection& db) {
    auto filter = requireOwnFilter(db, mailboxId, id);
    store::deleteFilter(db, filter.id);
    rewriteScript(db, mailboxId);
  });
}

json MailboxRules::importRecords(const std::string& mailboxId, const std::vector<json>& records) {
  std::vector<json> checked;
  for (std::size_t i = 0; i < records.size(); ++i) {
    try {
      checked.push_back(checkedFilterRecord(records[i]));
    } catch (const ApiError& error) {
      throw badRequest("Rule " + std::to_string(i + 1) + ": " + error.what());
    }
  }
  return db_.write([&](store::Connection& db) {
    auto existing = store::listFilters(db, mailboxId);
    std::set<std::string> known;
    for (const auto& filter : existing) known.insert(filter.record);
    int imported = 0;
    int skipped = 0;
    for (const auto& record : checked) {
      std::string text = record.dump();
      if (!known.insert(text).second) {
        ++skipped;
        continue;
      }
      if (existing.size() + static_cast<std::size_t>(imported) >= kMaxRules) {
        throw badRequest("A mailbox holds at most 500 rules");
      }
      store::FilterRecord filter;
      filter.id = newId("flt");
      filter.mailboxId = mailboxId;
      filter.record = text;
      filter.createdAt = clock_.nowSeconds();
      store::appendFilter(db, filter);
      ++imported;
    }
    if (imported > 0) rewriteScript(db, mailboxId);
    return json{{"imported", imported}, {"skipped", skipped}};
  });
}

std::string MailboxRules::script(const std::string& mailboxId) {
  return db_.read([&](store::Connection& db) {
    auto content = store::findSieveScript(db, mailboxId);
    if (content) return *content;
    auto filters = store::listFilters(db, mailboxId);
    if (filters.empty()) throw notFound("No Sieve script");
    return withRulesSection("", rulesSection(rulesOf(filters)));
  });
}

void MailboxRules::saveScript(const std::string& mailboxId, const std::string& content) {
  if (content.size() > kMaxScript) throw badRequest("The Sieve script is too long");
  // The text as written is checked on its own first, so that the compiler's
  // line numbers are those of the editor rather than of the merged script.
  requireCompiles(content);
  db_.write([&](store::Connection& db) {
    auto filters = store::listFilters(db, mailboxId);
    std::string script = content;
    bool hasSection = content.find(kSectionBegin) != std::string::npos;
    if (!filters.empty() || hasSection) {
      script = withRulesSection(content, rulesSection(rulesOf(filters)));
    }
    storeCompiled(db, mailboxId, script);
  });
}

std::optional<std::string> MailboxRules::activeScript(store::Connection& db,
                                                      const std::string& mailboxId) {
  if (auto content = store::findSieveScript(db, mailboxId)) return content;
  auto filters = store::listFilters(db, mailboxId);
  if (filters.empty()) return std::nullopt;
  return withRulesSection("", rulesSection(rulesOf(filters)));
}

void MailboxRules::rewriteScript(store::Connection& db, const std::string& mailboxId) {
  std::string current = store::findSieveScript(db, mailboxId).value_or("");
  std::string section = rulesSection(rulesOf(store::listFilters(db, mailboxId)));
  storeCompiled(db, mailboxId, withRulesSection(current, section));
}

void MailboxRules::requireCompiles(const std::string& content) {
  std::optional<std::string> error;
  try {
    error = engine_.compileError(content);
  } catch (const SieveRunError& failure) {
    throw ApiError(503, failure.what());
  }
  if (error) throw badRequest("The Sieve script does not compile: " + *error);
}

void MailboxRules::storeCompiled(store::Connection& db, const std::string& mailboxId,
                                 const std::string& content) {
  requireCompiles(content);
  store::saveSieveScript(db, mailboxId, content, clock_.nowSeconds());
}

}  // namespace quorvel::service::sieve
