#include <gtest/gtest.h>

#include "app/mailbox_seeder.hpp"
#include "common/api_error.hpp"
#include "mail/address_suggestions.hpp"
#include "store/contact_store.hpp"
#include "support/service_fixture.hpp"

namespace quorvel::service {
namespace {

class ContactBook : public testing::ServiceFixture {
 protected:
  std::string add(const nlohmann::json& body, const std::string& mailbox = "") {
    return service->contacts.create(mailbox.empty() ? ann : mailbox, body)["_id"];
  }

  std::vector<std::string> suggest(const std::string& query, int limit = 10) {
    auto list = service->db.read(
        [&](store::Connection& db) { return mail::suggestAddresses(db, ann, query, limit); });
    std::vector<std::string> emails;
    for (const auto& entry : list) emails.push_back(entry["email"]);
    return emails;
  }

  std::vector<std::string> listedNames(const std::string& query = "") {
    std::vector<std::string> names;
    const auto listed = service->contacts.list(ann, query, -1);
    for (const auto& contact : listed["contacts"]) {
      names.push_back(contact["firstName"].get<std::string>() + "|" + contact["name"].get<std::string>());
    }
    return names;
  }
};

TEST_F(ContactBook, AutocompleteMatchesWordStartsWithCaseAndAccentsFolded) {
  add({{"firstName", "Jürgen"}, {"lastName", "Müller"}, {"email", "juergen.mueller@bw.example"},
       {"company", "Brightwave"}});
  add({{"firstName", "Ana"}, {"lastName", "Schulz"}, {"email", "ana@deals.example"},
       {"company", "50% Off_Store"}});
  add({{"name", "Karl Heinz Bäcker"}, {"email", "karl@post.example"}});
  add({{"firstName", "Müller"}, {"company", "No Address GmbH"}});  // listed, never suggested
  add({{"firstName", "Bob"}, {"email", "bob@quorvel.test"}}, bob);  // another mailbox

  const std::string juergen = "juergen.mueller@bw.example";
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"mul", {juergen}},
      {"MÜL", {juergen}},
      {"jurgen mu", {juergen}},
      {"mueller", {juergen}},       // a word inside the address
      {"bright", {juergen}},        // the company
      {"uller", {}},                // not the start of a word
      {"heinz", {"karl@post.example"}},
      {"bäck", {"karl@post.example"}},
      {"50%", {"ana@deals.example"}},
      {"5_", {}},
      {"off_", {"ana@deals.example"}},
      {"%", {}},
      {"no address", {}},
      {"bob", {}},
      {"", {}},
      {"'; DROP TABLE contacts; --", {}},
  };
  for (const auto& [query, expected] : cases) {
    EXPECT_EQ(suggest(query), expected) << query;
  }
  EXPECT_EQ(listedNames("mül").size(), 2u);
  EXPECT_EQ(listedNames().size(), 4u);
}

TEST_F(ContactBook, ACommonPrefixGivesTheSameFirstMatchesAsARareOne) {
  // Enough contacts that "bulk" counts as a common prefix, in an order that
  // interleaves matches with others, some of them without an address.
  for (int i = 0; i < 900; ++i) {
    const std::string number = std::to_string(1000 + i);
    if (i % 3 == 0) {
      add({{"firstName", "Anna"}, {"lastName", number}, {"email", "anna" + number + "@x.example"}});
    } else {
      add({{"firstName", "Bulk"}, {"lastName", number},
           {"email", i % 5 == 0 ? "" : "b" + number + "@x.example"}});
    }
  }
  std::vector<std::string> expected;
  const auto listed = service->contacts.list(ann, "bulk", -1);
  for (const auto& contact : listed["contacts"]) {
    if (contact["email"] != "" && expected.size() < 8) expected.push_back(contact["email"]);
  }
  ASSERT_EQ(expected.size(), 8u);
  EXPECT_EQ(expected.front(), "b1001@x.example");
  EXPECT_EQ(suggest("bulk", 8), expected);
  EXPECT_EQ(suggest("anna 1897"), std::vector<std::string>{"anna1897@x.example"});
}

TEST_F(ContactBook, ListsByDisplayNameIgnoringCaseAndAccentsThenAddress) {
  add({{"firstName", "zoe"}, {"email", "z@x.example"}});
  add({{"firstName", "Ärne"}, {"email", "b@x.example"}});
  add({{"name", "Arne"}, {"email", "a@x.example"}});
  add({{"email", "ada@x.example"}});
  add({{"firstName", "Bea"}, {"email", "bea@x.example"}});
  std::vector<std::string> emails;
  const auto listed = service->contacts.list(ann, "", -1);
  for (const auto& contact : listed["contacts"]) {
    emails.push_back(contact["email"]);
  }
  EXPECT_EQ(emails, (std::vector<std::string>{"ada@x.example", "a@x.example", "b@x.example",
                                              "bea@x.example", "z@x.example"}));
  EXPECT_EQ(service->contacts.list(ann, "", 2)["contacts"].size(), 2u);
}

TEST_F(ContactBook, SettingANamePartRewritesTheFullNameSoTheOldOneStopsMatching) {
  const std::string id = add({{"name", "Karl Heinz Bäcker"}, {"email", "karl@post.example"}});
  EXPECT_EQ(suggest("heinz"), std::vector<std::string>{"karl@post.example"});

  auto updated = service->contacts.update(ann, id, {{"firstName", " Karl "}, {"lastName", "Becker"}});
  EXPECT_EQ(updated["name"], "Karl Becker");
  EXPECT_EQ(updated["email"], "karl@post.example");  // fields not carried stay
  EXPECT_TRUE(suggest("heinz").empty());
  EXPECT_EQ(suggest("beck"), std::vector<std::string>{"karl@post.example"});

  updated = service->contacts.update(ann, id, {{"company", ""}, {"phone", " 030 1 "}});
  EXPECT_EQ(updated["name"], "Karl Becker");
  EXPECT_EQ(updated["phone"], "030 1");
}

TEST_F(ContactBook, ARefusedChangeStoresNothing) {
  const std::string id = add({{"firstName", "Jo"}, {"email", "jo@x.example"}});
  const std::vector<nlohmann::json> refused = {
      {{"email", "not an address"}},
      {{"firstName", ""}, {"email", ""}},
      {{"company", std::string(257, 'c')}},
      {{"lastName", 42}},
  };
  for (const auto& body : refused) {
    EXPECT_THROW(service->contacts.update(ann, id, body), ApiError) << body.dump();
  }
  auto stored = service->contacts.list(ann, "", -1)["contacts"];
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["firstName"], "Jo");
  EXPECT_EQ(stored[0]["email"], "jo@x.example");
}

TEST_F(ContactBook, TheAddressBookIsSeededOncePerMailboxAcrossStarts) {
  const std::vector<app::SeedContactInput> book = {
      {"Lena", "Schröder", "", "lena@bw.example", "Brightwave", "+49 30 1"},
      {"", "", "Ana Sofia Costa", "ana@mailbox.example", "", ""},
  };
  EXPECT_TRUE(app::seedAddressBookOnce(*service, "ann@quorvel.test", book));
  EXPECT_FALSE(app::seedAddressBookOnce(*service, "ann@quorvel.test", book));
  build({});  // a later start over the same data
  EXPECT_FALSE(app::seedAddressBookOnce(*service, "ann@quorvel.test", book));
  EXPECT_FALSE(app::seedAddressBookOnce(*service, "nobody@quorvel.test", book));
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"|Ana Sofia Costa", "Lena|Lena Schröder"}));
  EXPECT_EQ(suggest("schro"), std::vector<std::string>{"lena@bw.example"});
}

TEST_F(ContactBook, ContactsStoredBeforeTheSearchWordsAreIndexedOnTheNextStart) {
  service->db.write([&](store::Connection& db) {
    db.exec(
        "INSERT INTO contacts (id, mailbox_id, first_name, last_name, name, email, company, phone, "
        "created_at, updated_at) SELECT 'ct-old', id, 'Öskar', '', 'Öskar', 'o@x.example', '', '', "
        "0, 0 FROM mailboxes WHERE address = 'ann@quorvel.test'");
  });
  EXPECT_TRUE(suggest("osk").empty());
  build({});
  EXPECT_EQ(suggest("osk"), std::vector<std::string>{"o@x.example"});
}

}  // namespace
}  // namespace quorvel::service
