#include <gtest/gtest.h>
#include <sodium.h>

#include "auth/login_throttle.hpp"
#include "auth/token_signer.hpp"
#include "common/api_error.hpp"
#include "support/service_fixture.hpp"

namespace quorvel::service {
namespace {

auth::SigningKey keyOf(unsigned char fill) {
  auth::SigningKey key;
  key.fill(fill);
  return key;
}

std::string base64Url(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                  '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return out.substr(0, out.find('\0'));
}

bool isError(const auth::TokenCheck& check, auth::TokenError error) {
  auto* found = std::get_if<auth::TokenError>(&check);
  return found && *found == error;
}

TEST(TokenSigner, IssuesTokensTheClientCanReadAndTheServiceCanCheck) {
  auth::TokenSigner signer(keyOf(7));
  std::string token = signer.issue("mbx_1", "ann@quorvel.test", 1000, 3600);
  auto check = signer.verify(token, 1000 + 3599);
  ASSERT_TRUE(std::holds_alternative<auth::TokenClaims>(check));
  EXPECT_EQ(std::get<auth::TokenClaims>(check).mailboxId, "mbx_1");

  // The client reads a string userId from the middle segment.
  auto first = token.find('.');
  auto payload = token.substr(first + 1, token.rfind('.') - first - 1);
  std::string decoded(payload.size(), '\0');
  std::size_t length = 0;
  ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                              payload.data(), payload.size(), nullptr, &length, nullptr,
                              sodium_base64_VARIANT_URLSAFE_NO_PADDING),
            0);
  decoded.resize(length);
  EXPECT_EQ(nlohmann::json::parse(decoded)["userId"], "mbx_1");
}

TEST(TokenSigner, RefusesExpiredForgedAndMalformedTokens) {
  auth::TokenSigner signer(keyOf(7));
  auth::TokenSigner otherKey(keyOf(8));
  std::string token = signer.issue("mbx_1", "ann@quorvel.test", 1000, 3600);
  EXPECT_TRUE(isError(signer.verify(token, 1000 + 3600), auth::TokenError::Expired));

  std::string header = token.substr(0, token.find('.'));
  std::string signature = token.substr(token.rfind('.') + 1);
  std::string forgedPayload =
      base64Url(R"({"userId":"mbx_2","email":"x@y","exp":99999999999,"iat":1})");
  std::string noneHeader = base64Url(R"({"alg":"none","typ":"JWT"})");
  const std::vector<std::string> refused = {
      otherKey.issue("mbx_1", "ann@quorvel.test", 1000, 3600),  // signed with another key
      header + "." + forgedPayload + "." + signature,           // payload swapped
      noneHeader + "." + forgedPayload + ".",                   // unsigned
      token + "x",
      "abc",
      "a.b",
      "a.b.c.d",
      "",
      token.substr(0, token.rfind('.')),
  };
  for (const auto& candidate : refused) {
    EXPECT_TRUE(isError(signer.verify(candidate, 1000), auth::TokenError::Invalid)) << candidate;
  }
}

TEST(LoginThrottle, BlocksAfterFiveFailuresWithinTheWindow) {
  auth::LoginThrottle throttle(5, 900);
  std::string key = auth::LoginThrottle::keyFor(" Ann@Quorvel.test ", "127.0.0.1");
  EXPECT_EQ(key, auth::LoginThrottle::keyFor("ann@quorvel.test", "127.0.0.1"));
  for (int i = 0; i < 4; ++i) throttle.recordFailure(key, 100 + i);
  EXPECT_FALSE(throttle.isBlocked(key, 110));
  throttle.recordFailure(key, 110);
  EXPECT_TRUE(throttle.isBlocked(key, 111));
  EXPECT_FALSE(
      throttle.isBlocked(auth::LoginThrottle::keyFor("ann@quorvel.test", "10.0.0.9"), 111));
  EXPECT_FALSE(throttle.isBlocked(key, 100 + 900));  // the oldest failure left the window
  throttle.reset(key);
  EXPECT_FALSE(throttle.isBlocked(key, 111));
}

class Accounts : public testing::ServiceFixture {};

TEST_F(Accounts, SignInChecksThePasswordAndTokensFollowTheMailbox) {
  auto answer = service->accounts.login("ANN@quorvel.test", "correct horse", "127.0.0.1");
  EXPECT_EQ(answer["mailbox"]["_id"], ann);
  EXPECT_EQ(answer["mailbox"]["displayName"], "Ann Local");
  EXPECT_FALSE(answer["mailbox"]["domainId"].get<std::string>().empty());
  std::string token = answer["token"];
  EXPECT_TRUE(std::holds_alternative<auth::TokenClaims>(service->accounts.authenticate(token)));

  try {
    service->accounts.login("ann@quorvel.test", "wrong", "127.0.0.1");
    FAIL();
  } catch (const ApiError& error) {
    EXPECT_EQ(error.status(), 401);
    EXPECT_STREQ(error.what(), "Invalid email or password");
  }
  EXPECT_THROW(service->accounts.login("nobody@quorvel.test", "x", "127.0.0.1"), ApiError);

  // A token outlives nothing: expiry follows the service clock.
  service->clock.advanceSeconds(auth::AccountService::kTokenLifetimeSeconds + 1);
  EXPECT_TRUE(isError(service->accounts.authenticate(token), auth::TokenError::Expired));
}

TEST_F(Accounts, ChangingThePasswordRetiresEarlierTokens) {
  std::string token = service->accounts.login("ann@quorvel.test", "correct horse", "c")["token"];
  service->clock.advanceSeconds(5);
  EXPECT_THROW(service->accounts.changePassword(ann, "wrong", "a new password"), ApiError);
  EXPECT_THROW(service->accounts.changePassword(ann, "correct horse", "short"), ApiError);
  auto answer = service->accounts.changePassword(ann, "correct horse", "a new password");
  EXPECT_TRUE(isError(service->accounts.authenticate(token), auth::TokenError::Invalid));
  EXPECT_TRUE(std::holds_alternative<auth::TokenClaims>(
      service->accounts.authenticate(answer["token"].get<std::string>())));
  EXPECT_NO_THROW(service->accounts.login("ann@quorvel.test", "a new password", "c"));
}

TEST_F(Accounts, TheSigningKeyIsPrivateAndSurvivesARestart) {
  auto keyFile = dir.path() / "token-signing.key";
  auto permissions = std::filesystem::status(keyFile).permissions();
  EXPECT_EQ(permissions & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::string token = service->accounts.login("ann@quorvel.test", "correct horse", "c")["token"];
  build({});
  EXPECT_TRUE(std::holds_alternative<auth::TokenClaims>(service->accounts.authenticate(token)));
}

}  // namespace
}  // namespace quorvel::service
