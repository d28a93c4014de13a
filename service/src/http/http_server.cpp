#include "http/http_server.hpp"

#include <sys/socket.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "common/api_error.hpp"
#include "common/text.hpp"
#include "http/cors_policy.hpp"
#include "http/envelope.hpp"

namespace quorvel::service::http {

namespace {

constexpr std::size_t kMaxPayloadBytes = 64 * 1024 * 1024;
constexpr std::size_t kWorkerThreads = 32;

bool isServicePath(const std::vector<std::string>& segments) {
  return !segments.empty() && (segments.front() == "api" || segments.front() == "__test");
}

std::string bearerToken(const httplib::Request& request) {
  std::string header = request.get_header_value("Authorization");
  const std::string scheme = "bearer ";
  if (header.size() <= scheme.size() ||
      !text::equalsIgnoreCase(header.substr(0, scheme.size()), scheme)) {
    return {};
  }
  return text::trim(header.substr(scheme.size()));
}

}  // namespace

HttpServer::HttpServer(Router& router, ServerHooks hooks, std::optional<StaticSite> site)
    : router_(router),
      hooks_(std::move(hooks)),
      site_(std::move(site)),
      server_(std::make_unique<httplib::Server>()) {
  // httplib takes ownership of the queue it is handed.
  server_->new_task_queue = [] {
    return std::make_unique<httplib::ThreadPool>(kWorkerThreads).release();
  };
  // The library's default lets a second server bind a port that one already
  // listens on (SO_REUSEPORT), after which the two answer in turn. Only the
  // quick restart over connections still closing (SO_REUSEADDR) is wanted.
  server_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof(yes));
  });
  server_->set_payload_max_length(kMaxPayloadBytes);
  server_->set_keep_alive_timeout(5);
  auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    dispatch(request, response);
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  server_->Options(".*", handler);
  // Errors httplib answers itself (a body over the size limit, an unreadable
  // request) still carry the envelope and, for an allowed page, CORS headers
  // so the page can read them.
  server_->set_error_handler([](const httplib::Request& request, httplib::Response& response) {
    std::string origin = request.get_header_value("Origin");
    if (!origin.empty() && !response.has_header("Access-Control-Allow-Origin") &&
        CorsPolicy::allows(origin, request.get_header_value("Host"))) {
      CorsPolicy::apply(response, origin);
    }
    if (!response.body.empty()) return;
    if (response.status == 413) {
      writeError(response, 413, "The request is too large");
    } else {
      writeError(response, response.status, response.status == 404 ? "Not found" : "Bad request");
    }
  });
  server_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        writeError(response, 500, "Internal server error");
      });
}

HttpServer::~HttpServer() {
  stop();
}

int HttpServer::bind(const std::string& host, int port) {
  if (port == 0) return server_->bind_to_any_port(host);
  return server_->bind_to_port(host, port) ? port : -1;
}

bool HttpServer::listen() {
  return server_->listen_after_bind();
}

void HttpServer::stop() {
  if (server_ && server_->is_running()) server_->stop();
}

void HttpServer::dispatch(const httplib::Request& request, httplib::Response& response) {
  std::string origin = request.get_header_value("Origin");
  if (!origin.empty()) {
    if (!CorsPolicy::allows(origin, request.get_header_value("Host"))) {
      writeError(response, 403, "Origin not allowed");
      return;
    }
    if (request.method == "OPTIONS") {
      CorsPolicy::applyPreflight(response, origin);
      response.status = 204;
      return;
    }
    CorsPolicy::apply(response, origin);
  } else if (request.method == "OPTIONS") {
    response.set_header("Allow", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    response.status = 204;
    return;
  }

  auto segments = Router::splitPath(request.target);
  bool testPath = !segments.empty() && segments.front() == "__test";
  if (hooks_.faults && !testPath) {
    if (auto fault = hooks_.faults->take(request.method, request.path)) {
      if (fault->delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
      }
      if (fault->status) {
        writeError(response, *fault->status, fault->message);
        return;
      }
    }
  }

  if (!isServicePath(segments)) {
    if (site_ && (request.method == "GET" || request.method == "HEAD")) {
      site_->serve(request.path, response);
    } else {
      writeError(response, 404, "Not found");
    }
    return;
  }
  try {
    route(request, response, segments);
  } catch (const ApiError& error) {
    writeError(response, error.status(), error.what(), error.details());
  } catch (const std::exception& error) {
    std::cerr << "[service] " << request.method << " " << request.path
              << " failed: " << error.what() << std::endl;
    writeError(response, 500, "Internal server error");
  }
}

void HttpServer::route(const httplib::Request& request, httplib::Response& response,
                       const std::vector<std::string>& segments) {
  Router::Match match;
  switch (router_.find(request.method, segments, match)) {
    case Router::Outcome::NotFound:
      throw notFound("Not found");
    case Router::Outcome::MethodNotAllowed:
      throw ApiError(405, "Method not allowed");
    case Router::Outcome::Found:
      break;
  }
  RequestContext context(request, std::move(match.params));
  if (match.route->access != Access::Public) {
    std::string token = bearerToken(request);
    if (token.empty()) throw ApiError(401, "Invalid token");
    auto check = hooks_.authenticate(token);
    if (auto* error = std::get_if<auth::TokenError>(&check)) {
      throw ApiError(401, *error == auth::TokenError::Expired ? "Token expired" : "Invalid token");
    }
    context.setClaims(std::get<auth::TokenClaims>(check));
    Access access = match.route->access;
    if (access != Access::Signed) {
      const std::string& mailboxId = context.mailboxId();
      bool own = mailboxId == context.claims().mailboxId;
      bool delegated = !own && access != Access::Mailbox && hooks_.mayAccess &&
                       hooks_.mayAccess(context.claims(), mailboxId, access);
      if (!own && !delegated) throw forbidden("Access denied to this mailbox");
    }
  }
  writeReply(response, match.route->handler(context));
}

}  // namespace quorvel::service::http
