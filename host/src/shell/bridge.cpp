#include "shell/bridge.h"

#include <sodium.h>

#include <algorithm>
#include <memory>

namespace quorvel::host {
namespace {

constexpr const char* kHandlerName = "quorvelHost";

struct ReplyChannel {
  ReplyChannel(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~ReplyChannel() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  ReplyChannel(const ReplyChannel&) = delete;
  ReplyChannel& operator=(const ReplyChannel&) = delete;

  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

// Answers go back as JSON text that the injected script parses, so every value survives intact.
Reply make_reply(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto channel = std::make_shared<ReplyChannel>(reply, context);
  return [channel](CallResult result) {
    if (!result.ok) {
      webkit_script_message_reply_return_error_message(channel->reply, result.error.c_str());
      return;
    }
    const auto text = result.value.dump(-1, ' ', false, Json::error_handler_t::replace);
    g_autoptr(JSCValue) value = jsc_value_new_string(channel->context, text.c_str());
    webkit_script_message_reply_return_value(channel->reply, value);
  };
}

std::string random_token() {
  unsigned char bytes[24];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

// Compares in constant time, so the answer's timing says nothing about how much of a guess was right.
bool same_token(const std::string& given, const std::string& expected) {
  return given.size() == expected.size() &&
         sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace

Bridge::Bridge(HostState& state, const ServiceRegistry& services, std::vector<std::string> origins)
    : state_(state), services_(services), origins_(std::move(origins)), token_(random_token()) {}

std::string Bridge::origin_of(const char* uri) {
  if (!uri) return {};
  g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed || !g_uri_get_host(parsed)) return {};
  std::string origin = std::string(g_uri_get_scheme(parsed)) + "://" + g_uri_get_host(parsed);
  if (g_uri_get_port(parsed) > 0) origin += ":" + std::to_string(g_uri_get_port(parsed));
  return origin;
}

std::string Bridge::injected_script(const std::string& api_base) const {
  std::string script;
  if (!api_base.empty()) {
    script += "Object.defineProperty(window, '__QUORVEL_API_BASE__', {value: " +
              Json(api_base).dump(-1, ' ', true) + ", writable: false, configurable: false});\n";
  }
  script += R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.)JS" +
            std::string(kHandlerName) + R"JS(;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const token = )JS" +
            Json(token_).dump() + R"JS(;
  const parse = JSON.parse, stringify = JSON.stringify;
  const host = Object.freeze({
    invoke(service, operation, args) {
      let message;
      try {
        message = stringify({ token, service: String(service), operation: String(operation),
                              args: args === undefined || args === null ? {} : args });
      } catch (error) {
        return Promise.reject(error);
      }
      return post(message).then((reply) => parse(reply));
    },
  });
  Object.defineProperty(window, '__QUORVEL_HOST__', {
    value: host, writable: false, configurable: false, enumerable: false,
  });
})();
)JS";
  return script;
}

Result<Done> Bridge::install(WebKitUserContentManager* manager, const std::string& api_base) {
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                              nullptr)) {
    return Result<Done>::fail("cannot register the bridge message handler");
  }
  const std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);

  std::vector<std::string> patterns;
  for (const auto& origin : origins_) patterns.push_back(origin + "/*");
  std::vector<const char*> allow;
  for (const auto& pattern : patterns) allow.push_back(pattern.c_str());
  allow.push_back(nullptr);
  const auto source = injected_script(api_base);
  // Top frame only: frames (message bodies, previews, anything a page adds) never get the bridge.
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(), nullptr);
  webkit_user_content_manager_add_script(manager, script);
  return Result<Done>::ok({});
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer self) {
  auto& bridge = *static_cast<Bridge*>(self);
  const auto answer = make_reply(reply, jsc_value_get_context(value));
  if (!jsc_value_is_string(value)) {
    answer(CallResult::failure("malformed bridge call"));
    return TRUE;
  }
  g_autofree char* text = jsc_value_to_string(value);
  try {
    bridge.handle(text, answer);
  } catch (const std::exception& e) {
    answer(CallResult::failure(e.what()));
  }
  return TRUE;
}

void Bridge::handle(const std::string& message, const Reply& reply) {
  // The message handler is reachable from every frame of the view, and the engine does not say
  // which frame posted. The bridge object, and with it the token, exists in the top frame of the
  // application's page only, so a call without this run's token comes from somewhere else.
  const auto origin = origin_of(state_.view ? webkit_web_view_get_uri(state_.view) : nullptr);
  if (std::find(origins_.begin(), origins_.end(), origin) == origins_.end()) {
    g_warning("bridge call refused from %s", origin.empty() ? "an unknown page" : origin.c_str());
    reply(CallResult::failure("bridge calls are not permitted from this page"));
    return;
  }
  const Json call = Json::parse(message, nullptr, false);
  if (!call.is_object() || !call.contains("token") || !call["token"].is_string() ||
      !same_token(call["token"].get<std::string>(), token_)) {
    reply(CallResult::failure("bridge calls are not permitted from this page"));
    return;
  }
  if (!call.contains("service") || !call["service"].is_string() || !call.contains("operation") ||
      !call["operation"].is_string()) {
    reply(CallResult::failure("malformed bridge call"));
    return;
  }
  const auto service_name = call["service"].get<std::string>();
  const auto operation = call["operation"].get<std::string>();
  if (auto granted = state_.context.grants.check(service_name, operation); !granted) {
    g_debug("refused %s.%s", service_name.c_str(), operation.c_str());
    reply(CallResult::failure(granted.error()));
    return;
  }
  HostService* service = services_.find(service_name);
  if (!service) {
    reply(CallResult::failure("the " + service_name + " service is not available"));
    return;
  }
  const Json args =
      call.contains("args") && call["args"].is_object() ? call["args"] : Json::object();
  service->call(operation, args, reply);
}

}  // namespace quorvel::host
