#include "http/router.hpp"

#include <gtest/gtest.h>

namespace quorvel::service::http {
namespace {

TEST(Router, MatchesDecodedSegmentsAndTellsUnknownPathsFromWrongMethods) {
  Router router;
  auto reply = [](RequestContext&) { return Reply::ok({}); };
  router.add("GET", "/api/mail/mailboxes/:m/messages", Access::MailRead, reply);
  router.add("PUT", "/api/mail/mailboxes/:m/messages/:id/read", Access::MailRead, reply);
  router.add("GET", "/api/mail/mailboxes/:m/message-by-ref", Access::MailRead, reply);

  struct Case {
    const char* method;
    const char* target;
    Router::Outcome outcome;
    const char* id;
  };
  const std::vector<Case> cases = {
      {"PUT", "/api/mail/mailboxes/mbx_1/messages/a%2Fb%2Bc/read", Router::Outcome::Found, "a/b+c"},
      {"PUT", "/api/mail/mailboxes/mbx_1/messages/17.x%3A2%2CS/read?x=1", Router::Outcome::Found,
       "17.x:2,S"},
      {"GET", "/api/mail/mailboxes/mbx_1/messages/", Router::Outcome::Found, ""},
      {"GET", "/api/mail/mailboxes/mbx_1/messages/a/read", Router::Outcome::MethodNotAllowed, ""},
      {"PUT", "/api/mail/mailboxes/mbx_1/messages/a/b/read", Router::Outcome::NotFound, ""},
      {"GET", "/api/mail/mailboxes/mbx_1/message-by-ref?messageId=%3Cx%3E", Router::Outcome::Found,
       ""},
  };
  for (const auto& testCase : cases) {
    Router::Match match;
    EXPECT_EQ(router.find(testCase.method, Router::splitPath(testCase.target), match),
              testCase.outcome)
        << testCase.target;
    if (testCase.outcome == Router::Outcome::Found) {
      EXPECT_EQ(match.params["m"], "mbx_1") << testCase.target;
      if (*testCase.id) {
        EXPECT_EQ(match.params["id"], testCase.id) << testCase.target;
      }
    }
  }
}

}  // namespace
}  // namespace quorvel::service::http
