#include "shell/asset_scheme.h"

#include <libsoup/soup.h>

#include <cstring>
#include <memory>

#include "core/brotli.h"
#include "core/mime_types.h"

namespace quorvel::host {
namespace {

void fail(WebKitURISchemeRequest* request, const std::string& message) {
  g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
}

std::string decoded_path(WebKitURISchemeRequest* request) {
  const char* raw = webkit_uri_scheme_request_get_path(request);
  if (!raw) return "/";
  g_autofree char* decoded = g_uri_unescape_string(raw, nullptr);
  // A path that does not decode (stray '%', an encoded NUL) is looked up as written; the
  // fallback then serves the interface.
  return decoded ? std::string(decoded) : std::string(raw);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& app = *static_cast<const AppContext*>(data);
  g_autoptr(GUri) uri =
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  if (!uri || g_strcmp0(g_uri_get_host(uri), "localhost") != 0) {
    fail(request, "unknown application address");
    return;
  }

  const auto resolved = resolve_asset(app.assets, decoded_path(request),
                                      [](const std::string& line) { g_debug("%s", line.c_str()); });
  if (!resolved.asset) {
    fail(request, "the embedded interface is missing " + resolved.path);
    return;
  }
  auto body = brotli_decompress(resolved.asset->compressed);
  if (!body) {
    g_warning("cannot decompress %s: %s", resolved.path.c_str(), body.error().c_str());
    fail(request, "cannot read " + resolved.path);
    return;
  }

  const std::string content_type(mime_type_for_path(resolved.path));
  const auto size = body->size();
  auto owned = std::make_unique<std::string>(*std::move(body));
  const char* bytes = owned->data();
  g_autoptr(GBytes) payload = g_bytes_new_with_free_func(
      bytes, size,
      [](gpointer p) { std::unique_ptr<std::string> release(static_cast<std::string*>(p)); },
      owned.release());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(payload);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());

  // Once explicit headers are set WebKit reads the type from them only, so it must be repeated.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  if (is_html_path(resolved.path)) {
    const auto policy =
        content_security_policy(app.security_policy, app.assets.script_hashes(resolved.path));
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web_context, const AppContext& app) {
  webkit_web_context_register_uri_scheme(web_context, kAppScheme, serve,
                                         const_cast<AppContext*>(&app), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace quorvel::host
