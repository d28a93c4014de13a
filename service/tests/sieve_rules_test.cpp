#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "common/api_error.hpp"
#include "sieve/dry_run.hpp"
#include "sieve/filter_xml.hpp"
#include "store/filter_store.hpp"
#include "store/label_store.hpp"
#include "store/mailbox_store.hpp"
#include "support/service_fixture.hpp"

namespace quorvel::service {
namespace {

using nlohmann::json;
using testing::SampleMail;

json rule(json conditions, json actions) {
  return {{"conditions", std::move(conditions)}, {"actions", std::move(actions)}};
}

json condition(const std::string& field, const std::string& value,
               const std::string& op = "contains") {
  return {{"field", field}, {"operator", op}, {"value", value}};
}

class SieveRules : public testing::ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    if (!service->sieveEngine.available()) GTEST_SKIP() << "sievec and sieve-test are not installed";
  }

  // Mail arriving from outside, through the block list and the rules.
  std::size_t arrive(const std::string& mailboxId, const SampleMail& mail) {
    return service->db.write([&](store::Connection& db) {
      auto mailbox = store::findMailboxById(db, mailboxId);
      auto parsed = mime::parseMessage(mail.raw());
      return service->incoming.deliver(db, *mailbox, mail.raw(), *parsed,
                                        service->clock.nowSeconds())
          .size();
    });
  }

  // The messages of a folder by subject.
  std::map<std::string, json> bySubject(const std::string& mailboxId, const std::string& folder) {
    std::map<std::string, json> out;
    json page = folderPage(mailboxId, folder);
    for (const auto& message : page["messages"]) {
      out[message["subject"].get<std::string>()] = message;
    }
    return out;
  }

  std::string apiMessage(const std::function<void()>& call) {
    try {
      call();
    } catch (const ApiError& error) {
      return std::to_string(error.status()) + " " + error.what();
    }
    return "accepted";
  }
};

TEST_F(SieveRules, HostileValuesCompileAndMatchOnlyLiterally) {
  struct Case {
    std::string value;
    std::string op;
    std::string matching;  // a subject the rule must catch
    std::string other;     // a subject it would catch if the value were code
  };
  const std::vector<Case> cases = {
      {"say \"hi\"", "contains", "we say \"hi\" now", "we say hi now"},
      {"back\\slash", "contains", "a back\\slash b", "a backslash b"},
      {"50%*", "starts_with", "50%* off", "50% off"},
      {"why?", "ends_with", "but why?", "but whyX"},
      {"a*b", "equals", "a*b", "aXXb"},
      {"\" } discard; if true { \"", "contains", "x \" } discard; if true { \" y", "plain"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    std::string label = "case-" + std::to_string(i);
    service->rules.create(ann, rule(json::array({condition("subject", c.value, c.op)}),
                                    json::array({{{"type", "label"}, {"value", label}}})));
    SampleMail hit;
    hit.subject = c.matching;
    hit.messageId = label + "-hit@example.org";
    SampleMail miss;
    miss.subject = c.other;
    miss.messageId = label + "-miss@example.org";
    ASSERT_EQ(arrive(ann, hit), 1u) << c.value;
    ASSERT_EQ(arrive(ann, miss), 1u) << c.value;
    auto inbox = bySubject(ann, "INBOX");
    EXPECT_EQ(inbox[c.matching]["labelSlugs"], json::array({label})) << c.value;
    EXPECT_EQ(inbox[c.other]["labelSlugs"], json::array()) << c.value;
  }
}

TEST_F(SieveRules, RecordsAreCheckedAndLineBreaksRefused) {
  const std::vector<std::pair<json, std::string>> cases = {
      {rule(json::array({condition("subject", "a\nb")}), json::array({{{"type", "star"}}})),
       "control characters"},
      {rule(json::array({condition("subject", "   ")}), json::array({{{"type", "star"}}})),
       "must not be empty"},
      {rule(json::array({condition("header", "x")}), json::array({{{"type", "star"}}})),
       "unknown field"},
      {rule(json::array({condition("body", "x", "equals")}), json::array({{{"type", "star"}}})),
       "unknown operator"},
      {rule(json::array({condition("from", "x")}), json::array({{{"type", "explode"}}})),
       "unknown action type"},
      {rule(json::array({condition("from", "x")}), json::array({{{"type", "move"}}})),
       "folder must not be empty"},
      {rule(json::array({condition("from", "x")}),
            json::array({{{"type", "label"}, {"value", "Not A Slug"}}})),
       "label slug"},
      {rule(json::array({condition("from", "x")}),
            json::array({{{"type", "forward"}, {"value", "nobody"}}})),
       "valid email"},
      {rule(json::array({condition("from", "x")}), json::array()), "at least one action"},
      {{{"field", "from"}, {"operator", "contains"}, {"value", "x"}, {"action", "move"},
        {"actionValue", ""}},
       "folder must not be empty"},
      {{{"field", "body"}, {"value", "x"}, {"action", "star"}}, "Unknown field"},
      {{{"name", "nothing"}}, "needs conditions and actions"},
  };
  for (const auto& [record, expected] : cases) {
    std::string outcome = apiMessage([&] { service->rules.create(ann, record); });
    EXPECT_EQ(outcome.rfind("400 ", 0), 0u) << record.dump() << " → " << outcome;
    EXPECT_NE(outcome.find(expected), std::string::npos) << record.dump() << " → " << outcome;
  }
  EXPECT_TRUE(service->rules.list(ann).empty());
  EXPECT_EQ(apiMessage([&] { service->rules.script(ann); }), "404 No Sieve script");
}

TEST_F(SieveRules, HandEditsSurviveRuleChangesAndABreakingChangeChangesNothing) {
  auto first = service->rules.create(
      ann, rule(json::array({condition("from", "news@")}), json::array({{{"type", "star"}}})));
  std::string script = service->rules.script(ann);
  std::string edited = "# my own rules\n" + script +
                       "if header :contains \"subject\" \"{\" {\n  discard;\n}\n";
  service->rules.saveScript(ann, edited);
  service->rules.create(ann, rule(json::array({condition("subject", "invoice")}),
                                  json::array({{{"type", "move"}, {"value", "Bills"}}})));
  service->rules.remove(ann, first["_id"].get<std::string>());
  std::string after = service->rules.script(ann);
  EXPECT_EQ(after.rfind("# my own rules\n", 0), 0u) << after;
  EXPECT_NE(after.find("if header :contains \"subject\" \"{\" {\n  discard;\n}\n"),
            std::string::npos)
      << after;
  EXPECT_NE(after.find("\"Bills\""), std::string::npos);
  EXPECT_EQ(after.find("news@"), std::string::npos);

  // A section taken out by hand comes back: listed rules always run.
  service->rules.saveScript(ann, "require \"fileinto\";\nif true { fileinto \"Archive\"; }\n");
  EXPECT_NE(service->rules.script(ann).find("\"Bills\""), std::string::npos);

  // A script whose rules section sits inside a block compiles only while the
  // section is empty; a rule would put a require there.
  for (const auto& filter : service->rules.list(ann)) {
    service->rules.remove(ann, filter["_id"].get<std::string>());
  }
  std::string nested =
      "if true {\n# --- Quorvel rules: generated, do not edit ---\n"
      "# --- end of Quorvel rules ---\n  keep;\n}\n";
  service->rules.saveScript(ann, nested);
  std::string outcome = apiMessage([&] {
    service->rules.create(
        ann, rule(json::array({condition("from", "x")}), json::array({{{"type", "star"}}})));
  });
  EXPECT_EQ(outcome.rfind("400 The Sieve script does not compile: line ", 0), 0u) << outcome;
  EXPECT_TRUE(service->rules.list(ann).empty());
  EXPECT_EQ(service->rules.script(ann), nested);

  // A hand-written script that does not compile is refused with the line.
  outcome = apiMessage([&] { service->rules.saveScript(ann, "require \"fileinto\";\nfoo;\n"); });
  EXPECT_NE(outcome.find("line 2"), std::string::npos) << outcome;
  EXPECT_EQ(service->rules.script(ann), nested);
}

TEST_F(SieveRules, DeliveriesFollowTheRules) {
  auto labelAnd = [](json actions) {
    return rule(json::array({condition("subject", "[rule]")}), std::move(actions));
  };
  struct Case {
    std::string name;
    json actions;
    std::string folder;
    bool read = false;
    bool starred = false;
    json labels = json::array();
  };
  const std::vector<Case> cases = {
      {"move", json::array({{{"type", "move"}, {"value", "Archive"}}}), "Archive"},
      {"move-new", json::array({{{"type", "move"}, {"value", "Projects/Alpha"}}}),
       "Projects/Alpha"},
      {"label", json::array({{{"type", "label"}, {"value", "work"}}}), "INBOX", false, false,
       json::array({"work"})},
      {"star", json::array({{{"type", "star"}}}), "INBOX", false, true},
      {"read", json::array({{{"type", "mark_read"}}}), "INBOX", true},
      {"delete", json::array({{{"type", "delete"}}}), "Trash"},
      {"skip+label", json::array({{{"type", "move"}, {"value", "Archive"}},
                                  {{"type", "label"}, {"value", "important"}}}),
       "Archive", false, false, json::array({"important"})},
  };
  for (const auto& c : cases) {
    auto created = service->rules.create(ann, labelAnd(c.actions));
    SampleMail mail;
    mail.subject = "[rule] " + c.name;
    mail.messageId = c.name + "@example.org";
    ASSERT_EQ(arrive(ann, mail), 1u) << c.name;
    auto found = bySubject(ann, c.folder)[mail.subject];
    ASSERT_TRUE(found.is_object()) << c.name;
    EXPECT_EQ(found["isRead"], c.read) << c.name;
    EXPECT_EQ(found["isStarred"], c.starred) << c.name;
    EXPECT_EQ(found["labelSlugs"], c.labels) << c.name;
    if (c.folder != "INBOX") {
      EXPECT_FALSE(bySubject(ann, "INBOX").count(mail.subject)) << c.name;
    }
    service->rules.remove(ann, created["_id"].get<std::string>());
  }
  // Labels a rule names come into being with the first message.
  EXPECT_TRUE(service->db.read(
      [&](store::Connection& db) { return store::findLabelBySlug(db, ann, "work").has_value(); }));
}

TEST_F(SieveRules, ForwardingReachesTheOtherMailboxAndLoopsStop) {
  service->rules.create(ann, rule(json::array({condition("subject", "pass")}),
                                  json::array({{{"type", "forward"}, {"value", "bob@quorvel.test"}}})));
  SampleMail mail;
  mail.subject = "pass it on";
  arrive(ann, mail);
  EXPECT_TRUE(bySubject(ann, "INBOX").count("pass it on"));
  EXPECT_TRUE(bySubject(bob, "INBOX").count("pass it on"));

  service->rules.create(bob, rule(json::array({condition("subject", "pass")}),
                                  json::array({{{"type", "forward"}, {"value", "ann@quorvel.test"}}})));
  mail.subject = "pass around";
  mail.messageId = "around@example.org";
  arrive(ann, mail);
  // Ann's copy, Bob's copy, and the one Bob sent back; nothing after that.
  EXPECT_EQ(folderPage(ann, "INBOX")["messages"].size() , 3u);
  EXPECT_EQ(folderPage(bob, "INBOX")["messages"].size(), 2u);
}

TEST_F(SieveRules, BlockedSendersSkipTheRulesAndBrokenRunsKeepMailInTheInbox) {
  service->rules.create(ann, rule(json::array(), json::array({{{"type", "delete"}}})));
  service->db.write([&](store::Connection& db) {
    db.prepare("INSERT INTO blocked_senders (id, mailbox_id, block_type, value, created_at) "
               "VALUES ('b1', ?, 'domain', 'spam.example', 0)")
        .bind(ann)
        .run();
  });
  SampleMail blocked;
  blocked.from = "Spammer <x@mail.spam.example>";
  blocked.subject = "blocked";
  arrive(ann, blocked);
  EXPECT_TRUE(bySubject(ann, "Junk").count("blocked"));

  SampleMail ruled;
  ruled.subject = "ruled";
  ruled.messageId = "ruled@example.org";
  arrive(ann, ruled);
  EXPECT_TRUE(bySubject(ann, "Trash").count("ruled"));

  // A stored script that no longer compiles, as after an interpreter change.
  service->db.write([&](store::Connection& db) {
    store::saveSieveScript(db, ann, "require \"vacation\";\nvacation \"away\";\n", 0);
  });
  SampleMail kept;
  kept.subject = "kept";
  kept.messageId = "kept@example.org";
  EXPECT_EQ(arrive(ann, kept), 1u);
  EXPECT_TRUE(bySubject(ann, "INBOX").count("kept"));
}

TEST(SieveDryRun, ReadsTheTesterReport) {
  const std::string report =
      "\nPerformed actions:\n\n"
      " * store message in folder: Archive\n"
      "        + create mailbox if it does not exist\n"
      "        + add IMAP flags: \\seen work\n"
      " * redirect message to: <a@b.test>\n"
      "        + preserve implicit keep\n"
      " * store message in folder: Foo \"x\"\n\n"
      "Implicit keep:\n\n"
      " * store message in folder: INBOX\n"
      "        + add IMAP flags: \\flagged\n\n";
  auto run = sieve::parseDryRun(report);
  ASSERT_TRUE(run);
  ASSERT_EQ(run->stores.size(), 3u);
  EXPECT_EQ(run->stores[0].folder, "Archive");
  EXPECT_TRUE(run->stores[0].create);
  EXPECT_EQ(run->stores[0].flags, (std::vector<std::string>{"\\seen", "work"}));
  EXPECT_EQ(run->stores[1].folder, "Foo \"x\"");
  EXPECT_EQ(run->stores[2].folder, "INBOX");
  EXPECT_EQ(run->redirects, std::vector<std::string>{"a@b.test"});
  EXPECT_FALSE(run->discarded);

  auto discarded = sieve::parseDryRun(
      "\nPerformed actions:\n\n * discard\n\nImplicit keep:\n\n  (none)\n\n");
  ASSERT_TRUE(discarded);
  EXPECT_TRUE(discarded->discarded);
  EXPECT_TRUE(discarded->stores.empty());

  for (const char* unknown : {
           "",
           "Performed actions:\n * send vacation response\nImplicit keep:\n  (none)\n",
           "Performed actions:\n  (none)\n",
           "Implicit keep:\n * store message in folder: INBOX\n",
           "Performed actions:\n * redirect message to: a@b.test\nImplicit keep:\n  (none)\n",
           "Performed actions:\n        + add IMAP flags: x\nImplicit keep:\n  (none)\n",
       }) {
    EXPECT_FALSE(sieve::parseDryRun(unknown)) << unknown;
  }
}

TEST(FilterXml, ExportImportsBackAndEntitiesAreRefused) {
  const std::vector<json> records = {
      rule(json::array({condition("from", "a&b <c>"), condition("has_attachment", "")}),
           json::array({{{"type", "move"}, {"value", "Archive"}},
                        {{"type", "label"}, {"value", "work"}}})),
      {{"field", "subject"}, {"operator", "starts_with"}, {"value", "\"quoted\" 'x'"},
       {"action", "move"}, {"actionValue", "Projects"}},
  };
  EXPECT_EQ(sieve::filtersFromXml(sieve::filtersToXml(records)), records);

  const std::vector<std::pair<std::string, std::string>> refused = {
      {"<?xml version=\"1.0\"?><!DOCTYPE mailFilters [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<mailFilters><filter field=\"from\" value=\"&x;\" action=\"star\"/></mailFilters>",
       "external entity"},
      {"<?xml version=\"1.0\"?><!DOCTYPE mailFilters [<!ENTITY x \"inner\">]>"
       "<mailFilters><filter field=\"from\" value=\"&x;\" action=\"star\"/></mailFilters>",
       "DTD"},
      {"<?xml version=\"1.0\"?><!DOCTYPE mailFilters SYSTEM \"http://127.0.0.1:9/x.dtd\">"
       "<mailFilters/>",
       "DTD"},
      {"<mailFilters><filter field=\"from\"></mailFilters>", "not valid XML (line 1)"},
      {"<rules/>", "<mailFilters> as its root"},
      {"<mailFilters><rule><when/></rule></mailFilters>", "Unknown element <when> on line 1"},
      {"<mailFilters><filter colour=\"red\"/></mailFilters>", "Unknown attribute \"colour\""},
  };
  for (const auto& [xml, expected] : refused) {
    try {
      sieve::filtersFromXml(xml);
      ADD_FAILURE() << "accepted: " << xml;
    } catch (const ApiError& error) {
      EXPECT_EQ(error.status(), 400);
      EXPECT_NE(std::string(error.what()).find(expected), std::string::npos)
          << xml << " → " << error.what();
    }
  }
}

TEST_F(SieveRules, ImportIsAllOrNothingAndSkipsDuplicates) {
  auto existing = rule(json::array({condition("from", "a@example.org")}),
                       json::array({{{"type", "star"}}}));
  service->rules.create(ann, existing);
  auto fresh = rule(json::array({condition("subject", "b")}), json::array({{{"type", "delete"}}}));
  auto result = service->rules.importRecords(ann, {existing, fresh, fresh});
  EXPECT_EQ(result, (json{{"imported", 1}, {"skipped", 2}}));

  auto broken = rule(json::array({condition("subject", "c")}), json::array({{{"type", "zap"}}}));
  auto third = rule(json::array({condition("subject", "d")}), json::array({{{"type", "star"}}}));
  std::string outcome = apiMessage([&] { service->rules.importRecords(ann, {third, broken}); });
  EXPECT_EQ(outcome.rfind("400 Rule 2: ", 0), 0u) << outcome;
  EXPECT_EQ(service->rules.list(ann).size(), 2u);
}

}  // namespace
}  // namespace quorvel::service
