#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "http/reply.hpp"
#include "http/request_context.hpp"

namespace quorvel::service::http {

enum class Access {
  Public,      // anyone
  Signed,      // a valid bearer token
  Mailbox,     // the owner of the mailbox `{m}` of the path
  MailRead,    // the owner, or a delegate allowed to read
  MailSend,    // the owner, or a delegate allowed to send on its behalf
  MailDelete,  // the owner, or a delegate allowed to delete
  MailLabels,  // the owner, or a delegate allowed to manage labels and folders
};

// Routes by method and path segments. Patterns are written like
// "/api/mail/mailboxes/:m/messages/:id/read"; ":name" captures one segment
// (percent-decoded, so an encoded "/" stays inside its segment).
class Router {
 public:
  using Handler = std::function<Reply(RequestContext&)>;

  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Access access;
    Handler handler;
  };

  struct Match {
    const Route* route = nullptr;
    std::map<std::string, std::string> params;
  };

  enum class Outcome { Found, NotFound, MethodNotAllowed };

  void add(const std::string& method, const std::string& pattern, Access access, Handler handler);
  Outcome find(const std::string& method, const std::vector<std::string>& segments,
               Match& match) const;

  // Splits a request target's path into decoded segments.
  static std::vector<std::string> splitPath(const std::string& target);

 private:
  static bool matches(const Route& route, const std::vector<std::string>& segments,
                      std::map<std::string, std::string>& params);

  std::vector<Route> routes_;
};

}  // namespace quorvel::service::http
