#include "search/search_query.hpp"

#include <gtest/gtest.h>

#include "common/api_error.hpp"
#include "search/search_sql.hpp"
#include "support/service_fixture.hpp"

namespace quorvel::service {
namespace {

using search::TermKind;

search::Query parsed(const std::string& text) {
  auto result = search::parseQuery(text);
  EXPECT_TRUE(std::holds_alternative<search::Query>(result)) << text;
  return std::get<search::Query>(result);
}

mail::FolderTarget resolveByName(const std::string& name) {
  if (name == "starred") return {mail::FolderTarget::Kind::Starred, {}};
  if (name == "anywhere") return {mail::FolderTarget::Kind::Everywhere, {}};
  return {mail::FolderTarget::Kind::Stored, name == "inbox" ? "INBOX" : name};
}

std::string paramText(const store::SqlValue& value) {
  if (auto* text = std::get_if<std::string>(&value)) return *text;
  return "#" + std::to_string(std::get<std::int64_t>(value));
}

struct SqlCase {
  const char* query;
  const char* where;
  std::vector<std::string> params;
};

TEST(SearchSql, TranslatesEachOperatorToBoundConditions) {
  const char* fts = "m.id IN (SELECT rowid FROM message_text WHERE message_text MATCH ?)";
  const std::vector<SqlCase> cases = {
      {"invoice", fts, {"\"invoice\"*"}},
      {"-invoice",
       "NOT (m.id IN (SELECT rowid FROM message_text WHERE message_text MATCH ?))",
       {"\"invoice\"*"}},
      {"\"quarterly report\"", fts, {"\"quarterly report\""}},
      {"from:ann", fts, {"sender : \"ann\"*"}},
      {"to:bob@x.org", fts, {"recipients : \"bob@x.org\"*"}},
      {"subject:\"say \\\"hi\\\"\"", fts, {"subject : \"say \"\"hi\"\"\"*"}},
      {"subject:%_", "m.subject LIKE ? ESCAPE '\\'", {"%\\%\\_%"}},
      {"from:@",
       "(m.from_addr LIKE ? ESCAPE '\\' OR m.from_name LIKE ? ESCAPE '\\')",
       {"%@%", "%@%"}},
      {"larger:5M", "m.size > ?", {"#5242880"}},
      {"smaller:10k", "m.size < ?", {"#10240"}},
      {"after:2024/01/31", "m.received_at >= ?", {"#1706659200"}},
      {"before:2024/2/1", "m.received_at < ?", {"#1706745600"}},
      {"has:attachment", "m.attachment_count > 0", {}},
      {"label:Work", "m.id IN (SELECT message_id FROM message_labels WHERE slug = ?)", {"work"}},
      {"is:unread", "m.seen = 0", {}},
      {"is:starred", "m.flagged = 1", {}},
      {"unknown:word", fts, {"\"unknown:word\"*"}},
      {"!!!",
       "(m.subject LIKE ? ESCAPE '\\' OR m.from_addr LIKE ? ESCAPE '\\' OR m.recipients_text "
       "LIKE ? ESCAPE '\\' OR m.preview LIKE ? ESCAPE '\\')",
       {"%!!!%", "%!!!%", "%!!!%", "%!!!%"}},
  };
  for (const auto& testCase : cases) {
    auto filter = search::buildFilter(parsed(testCase.query),
                                      {mail::FolderTarget::Kind::Everywhere, {}}, resolveByName);
    EXPECT_EQ(filter.where, std::string("1 AND ") + testCase.where) << testCase.query;
    std::vector<std::string> params;
    for (const auto& value : filter.params) params.push_back(paramText(value));
    EXPECT_EQ(params, testCase.params) << testCase.query;
  }
}

TEST(SearchSql, FolderScopeComesFromTheRequestUnlessTheQueryNamesOne) {
  auto scoped = search::buildFilter(parsed("hello"), resolveByName("inbox"), resolveByName);
  EXPECT_EQ(scoped.where.substr(0, 16), "m.folder = ? AND");
  EXPECT_EQ(paramText(scoped.params.front()), "INBOX");

  auto named =
      search::buildFilter(parsed("in:starred hello"), resolveByName("inbox"), resolveByName);
  EXPECT_EQ(named.where.substr(0, 53), "(m.flagged = 1 AND m.folder NOT IN ('Trash', 'Junk'))");

  auto anywhere = search::buildFilter(parsed("in:anywhere"), resolveByName("inbox"), resolveByName);
  EXPECT_EQ(anywhere.where, "1");
}

TEST(SearchQuery, RefusesOperatorValuesItCannotRead) {
  for (const char* text : {"larger:huge", "after:yesterday", "before:2024/13/01", "is:maybe",
                           "has:drive", "smaller:5X"}) {
    auto result = search::parseQuery(text);
    ASSERT_TRUE(std::holds_alternative<search::ParseError>(result)) << text;
    EXPECT_NE(std::get<search::ParseError>(result).message.find("Invalid search term"),
              std::string::npos);
  }
}

TEST(SearchQuery, QuotesAndNegationShapeTheTerms) {
  auto query = parsed(R"(  -from:"Ann Example" "open \"quote" -x  tail:)");
  ASSERT_EQ(query.terms.size(), 4u);
  EXPECT_EQ(query.terms[0].kind, TermKind::From);
  EXPECT_TRUE(query.terms[0].negated);
  EXPECT_EQ(query.terms[0].text, "Ann Example");
  EXPECT_TRUE(query.terms[1].phrase);
  EXPECT_EQ(query.terms[1].text, "open \"quote");
  EXPECT_TRUE(query.terms[2].negated);
  EXPECT_EQ(query.terms[2].text, "x");
  EXPECT_EQ(query.terms[3].text, "tail:");
}

struct DialogTermCase {
  const char* text;
  TermKind kind;
  bool negated;
  const char* value;
  std::int64_t number;
};

// Every kind of term the search options dialog writes, read back as the dialog meant it.
TEST(SearchQuery, ReadsEveryTermTheOptionsDialogBuilds) {
  const std::vector<DialogTermCase> cases = {
      {R"(from:"Ann Example")", TermKind::From, false, "Ann Example", 0},
      {"from:ann@example.org", TermKind::From, false, "ann@example.org", 0},
      {R"(to:"Bob \"the\" Builder")", TermKind::To, false, "Bob \"the\" Builder", 0},
      {R"(subject:"C:\\temp \\ report")", TermKind::Subject, false, R"(C:\temp \ report)", 0},
      {R"(from:"\"bob")", TermKind::From, false, "\"bob", 0},
      {"-spam", TermKind::Text, true, "spam", 0},
      {R"(-"x\"y")", TermKind::Text, true, "x\"y", 0},
      {R"(-"a\\b")", TermKind::Text, true, R"(a\b)", 0},
      {"larger:5M", TermKind::Larger, false, "5M", 5 * 1024 * 1024},
      {"smaller:5K", TermKind::Smaller, false, "5K", 5 * 1024},
      {"after:2024/03/01", TermKind::After, false, "2024/03/01", 1709251200},
      {"before:2024/03/29", TermKind::Before, false, "2024/03/29", 1711670400},
      {"has:attachment", TermKind::HasAttachment, false, "attachment", 0},
  };
  for (const auto& testCase : cases) {
    auto query = parsed(testCase.text);
    ASSERT_EQ(query.terms.size(), 1u) << testCase.text;
    const auto& term = query.terms[0];
    EXPECT_EQ(term.kind, testCase.kind) << testCase.text;
    EXPECT_EQ(term.negated, testCase.negated) << testCase.text;
    EXPECT_EQ(term.text, testCase.value) << testCase.text;
    EXPECT_EQ(term.number, testCase.number) << testCase.text;
  }
  for (const char* folder :
       {"anywhere", "inbox", "starred", "sent", "drafts", "archive", "spam", "trash"}) {
    auto query = parsed(std::string("in:") + folder);
    ASSERT_EQ(query.terms.size(), 1u) << folder;
    EXPECT_EQ(query.terms[0].kind, TermKind::In);
    EXPECT_EQ(query.terms[0].text, folder);
  }
  // A whole dialog text: a quoted value with escapes never swallows the terms after it.
  auto whole = parsed(
      R"(from:"Ann \"A\" \\ B" report -"old \"draft\"" larger:2M in:anywhere has:attachment)");
  ASSERT_EQ(whole.terms.size(), 6u);
  EXPECT_EQ(whole.terms[0].text, R"(Ann "A" \ B)");
  EXPECT_EQ(whole.terms[1].text, "report");
  EXPECT_EQ(whole.terms[2].text, R"(old "draft")");
  EXPECT_TRUE(whole.terms[2].negated);
  EXPECT_EQ(whole.terms[3].kind, TermKind::Larger);
  EXPECT_EQ(whole.terms[4].kind, TermKind::In);
  EXPECT_EQ(whole.terms[5].kind, TermKind::HasAttachment);
}

class SearchExecution : public testing::ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    testing::SampleMail invoice;
    invoice.subject = "Invoice 2024-17 for March";
    invoice.body = "Please find the quarterly invoice attached. Grüße aus München.";
    invoice.messageId = "invoice@example.org";
    deliver(ann, invoice.raw());

    testing::SampleMail lunch;
    lunch.from = "Bob Builder <bob@builder.example>";
    lunch.subject = "Lunch on Friday?";
    lunch.body = "Shall we meet at noon.";
    lunch.messageId = "lunch@example.org";
    deliver(ann, lunch.raw(), "Archive");

    testing::SampleMail tricky;
    tricky.from = "x' OR 1=1 -- <odd@example.org>";
    tricky.subject = "100% done";
    tricky.messageId = "odd@example.org";
    deliver(ann, tricky.raw());
  }

  std::vector<std::string> subjects(const std::string& query,
                                    const std::string& folder = "anywhere") {
    auto answer = service->search.search(ann, query, folder, 100, 1);
    std::vector<std::string> out;
    for (const auto& message : answer["messages"]) out.push_back(message["subject"]);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(SearchExecution, FindsByWordsOperatorsAndFolders) {
  using Subjects = std::vector<std::string>;
  EXPECT_EQ(subjects("invoic"), Subjects{"Invoice 2024-17 for March"});
  EXPECT_EQ(subjects("munchen"), Subjects{"Invoice 2024-17 for March"});  // diacritics folded
  EXPECT_EQ(subjects("from:builder"), Subjects{"Lunch on Friday?"});
  EXPECT_EQ(subjects("-invoice -lunch"), Subjects{"100% done"});
  EXPECT_EQ(subjects("lunch in:inbox"), Subjects{});
  EXPECT_EQ(subjects("lunch", "archive"), Subjects{"Lunch on Friday?"});
  EXPECT_EQ(subjects("subject:100%"), Subjects{"100% done"});
  EXPECT_EQ(subjects("subject:%"), Subjects{"100% done"});  // a literal %, not a wildcard
  EXPECT_EQ(subjects("subject:_"), Subjects{});
  EXPECT_EQ(subjects("to:demo@quorvel.test from:ann"), Subjects{"Invoice 2024-17 for March"});
  auto answer = service->search.search(ann, "lunch", "anywhere", 100, 1);
  EXPECT_EQ(answer["messages"][0]["folder"], "Archive");
}

TEST_F(SearchExecution, InjectionAttemptsAreOnlyData) {
  using Subjects = std::vector<std::string>;
  EXPECT_EQ(subjects(R"(from:"x' OR 1=1 --")"), Subjects{"100% done"});
  EXPECT_EQ(subjects(R"(from:"zz' OR 1=1 --")"), Subjects{});
  EXPECT_EQ(subjects(R"(subject:"'); DROP TABLE messages; --")"), Subjects{});
  EXPECT_EQ(subjects(R"("a\" OR b NEAR c")"), Subjects{});
  EXPECT_EQ(subjects("label:x')--"), Subjects{});
  EXPECT_EQ(folderPage(ann, "INBOX")["pagination"]["total"], 2);
}

TEST_F(SearchExecution, UnknownFolderAndBadValuesAreClearErrors) {
  EXPECT_THROW(service->search.search(ann, "in:nowhere", "anywhere", 100, 1), ApiError);
  try {
    service->search.search(ann, "larger:lots", "anywhere", 100, 1);
    FAIL() << "expected an error";
  } catch (const ApiError& error) {
    EXPECT_EQ(error.status(), 400);
  }
}

}  // namespace
}  // namespace quorvel::service
