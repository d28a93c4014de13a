#include "auth/account_service.hpp"

#include "auth/password_hasher.hpp"
#include "common/api_error.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "common/time_format.hpp"
#include "mime/mail_address.hpp"

namespace quorvel::service::auth {

namespace {

constexpr std::size_t kMinPasswordLength = 8;
constexpr std::size_t kMaxPasswordLength = 1024;

void checkPasswordStrength(const std::string& password) {
  if (password.size() < kMinPasswordLength) {
    throw badRequest("The password must have at least 8 characters");
  }
  if (password.size() > kMaxPasswordLength) throw badRequest("The password is too long");
}

}  // namespace

AccountService::AccountService(store::Database& db, ServiceClock& clock, const TokenSigner& signer,
                               LoginThrottle& throttle, HashCost cost)
    : db_(db), clock_(clock), signer_(signer), throttle_(throttle), cost_(cost) {}

const std::string& AccountService::dummyHash() {
  std::call_once(dummyOnce_, [this] { dummyHash_ = hashPassword(randomHex(16), cost_); });
  return dummyHash_;
}

nlohmann::json AccountService::mailboxJson(const store::MailboxRecord& m) {
  return {{"_id", m.id},
          {"id", m.id},
          {"mailboxId", m.id},
          {"address", m.address},
          {"email", m.address},
          {"fullAddress", m.address},
          {"localPart", m.address.substr(0, m.address.rfind('@'))},
          {"displayName", m.displayName},
          {"domain", m.domain},
          {"domainId", m.domainId},
          {"signature", m.signature},
          {"signatureMode", m.signatureMode},
          {"planName", m.planName},
          {"quotaBytes", m.quotaBytes},
          {"createdAt", timefmt::isoUtc(m.createdAt)}};
}

store::MailboxRecord AccountService::createMailbox(const NewMailbox& request) {
  std::string address = text::trim(request.address);
  if (!mime::isValidEmail(address)) throw badRequest("Invalid mailbox address: " + address);
  if (request.password.empty()) throw badRequest("The password must not be empty");
  if (request.password.size() > kMaxPasswordLength) throw badRequest("The password is too long");
  store::MailboxRecord mailbox;
  mailbox.id = newId("mbx");
  mailbox.address = address;
  mailbox.displayName = text::trim(request.displayName);
  mailbox.domain = mime::emailDomain(address);
  mailbox.passwordHash = hashPassword(request.password, cost_);
  mailbox.quotaBytes = request.quotaBytes;
  mailbox.emailsPerDay = request.emailsPerDay;
  mailbox.createdAt = clock_.nowSeconds();
  db_.write([&](store::Connection& db) {
    if (store::findMailboxByAddress(db, address)) throw conflict("The mailbox already exists");
    mailbox.domainId = store::domainIdFor(db, mailbox.domain);
    store::insertMailbox(db, mailbox);
  });
  return mailbox;
}

nlohmann::json AccountService::login(const std::string& email, const std::string& password,
                                     const std::string& client) {
  std::string key = LoginThrottle::keyFor(email, client);
  std::int64_t now = clock_.nowSeconds();
  if (throttle_.isBlocked(key, now)) {
    throw ApiError(429, "Too many login attempts. Please try again later.");
  }
  auto mailbox = db_.read(
      [&](store::Connection& db) { return store::findMailboxByAddress(db, text::trim(email)); });
  bool valid = false;
  if (mailbox) {
    valid = verifyPassword(mailbox->passwordHash, password);
  } else {
    (void)verifyPassword(dummyHash(), password);
  }
  if (!valid) {
    throttle_.recordFailure(key, now);
    throw ApiError(401, "Invalid email or password");
  }
  throttle_.reset(key);
  std::string token = signer_.issue(mailbox->id, mailbox->address, now, kTokenLifetimeSeconds);
  return {{"token", token},
          {"mailbox", mailboxJson(*mailbox)},
          {"expiresAt", timefmt::isoUtc(now + kTokenLifetimeSeconds)}};
}

TokenCheck AccountService::authenticate(const std::string& token) {
  auto check = signer_.verify(token, clock_.nowSeconds());
  auto* claims = std::get_if<TokenClaims>(&check);
  if (!claims) return check;
  auto mailbox = db_.read(
      [&](store::Connection& db) { return store::findMailboxById(db, claims->mailboxId); });
  if (!mailbox || claims->issuedAt < mailbox->tokensValidAfter) return TokenError::Invalid;
  return check;
}

nlohmann::json AccountService::changePassword(const std::string& mailboxId,
                                              const std::string& current,
                                              const std::string& replacement) {
  auto mailbox =
      db_.read([&](store::Connection& db) { return store::findMailboxById(db, mailboxId); });
  if (!mailbox) throw notFound("Mailbox not found");
  if (!verifyPassword(mailbox->passwordHash, current)) {
    throw badRequest("The current password is not correct");
  }
  checkPasswordStrength(replacement);
  std::int64_t now = clock_.nowSeconds();
  std::string hash = hashPassword(replacement, cost_);
  db_.write([&](store::Connection& db) { store::updateMailboxPassword(db, mailboxId, hash, now); });
  return {{"token", signer_.issue(mailbox->id, mailbox->address, now, kTokenLifetimeSeconds)}};
}

}  // namespace quorvel::service::auth
