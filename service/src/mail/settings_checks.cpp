#include "mail/settings_checks.hpp"

#include <array>
#include <cctype>
#include <vector>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/api_error.hpp"

namespace quorvel::service::mail {

namespace {

// Every star name the interface knows, both its catalogues together: a stored
// name from either still draws a star.
constexpr std::array<std::string_view, 13> kStarNames = {
    "yellow-star", "orange-star", "red-star",        "purple-star",  "blue-star",
    "green-star",  "yellow-bang", "orange-bang",     "red-bang",     "green-check",
    "blue-info",   "purple-question", "orange-guillemet"};

bool isHexColour(const nlohmann::json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() != 7 || text[0] != '#') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

using Check = std::function<bool(const nlohmann::json&)>;

Check oneOf(std::initializer_list<std::string_view> allowed) {
  std::vector<std::string> copy(allowed.begin(), allowed.end());
  return [copy](const nlohmann::json& value) {
    if (!value.is_string()) return false;
    for (const auto& candidate : copy) {
      if (value.get_ref<const std::string&>() == candidate) return true;
    }
    return false;
  };
}

bool isStarList(const nlohmann::json& value) {
  if (!value.is_array()) return false;
  for (const auto& entry : value) {
    if (!entry.is_string()) return false;
    bool known = false;
    for (auto name : kStarNames) known = known || entry.get_ref<const std::string&>() == name;
    if (!known) return false;
  }
  return true;
}

bool isTextStyle(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  if (value.contains("font") &&
      !oneOf({"sans-serif", "serif", "monospace", "Georgia", "Arial"})(value["font"])) {
    return false;
  }
  if (value.contains("size") && !oneOf({"small", "normal", "large", "huge"})(value["size"])) {
    return false;
  }
  return !value.contains("color") || isHexColour(value["color"]);
}

bool isUndoSeconds(const nlohmann::json& value) {
  if (!value.is_number()) return false;
  double seconds = value.get<double>();
  return std::isfinite(seconds) && seconds >= 0 && seconds <= 120;
}

bool isBoolean(const nlohmann::json& value) { return value.is_boolean(); }

// Fields whose default is "absent": null clears them.
bool mayBeNull(std::string_view field) {
  return field == "replyAllGuard" || field == "swipeLeft" || field == "swipeRight";
}

const std::vector<std::pair<std::string, Check>>& fieldChecks() {
  static const std::vector<std::pair<std::string, Check>> checks = {
      {"language", oneOf({"en", "de", ""})},
      {"undoSendSeconds", isUndoSeconds},
      {"defaultReplyBehavior", oneOf({"reply", "reply-all"})},
      {"replyAllGuard", isBoolean},
      {"sendAndArchiveEnabled", isBoolean},
      {"hoverActionsEnabled", isBoolean},
      {"defaultTextStyle", isTextStyle},
      {"imagesMode", oneOf({"ask", "always"})},
      {"conversationView", isBoolean},
      {"desktopNotifications", oneOf({"off", "new", "important"})},
      {"starsInUse", isStarList},
      {"keyboardShortcutsEnabled", isBoolean},
      {"customKeyboardShortcutsEnabled", isBoolean},
      {"buttonLabels", oneOf({"icons", "text"})},
      {"personalLevelIndicatorsEnabled", isBoolean},
      {"snippetsEnabled", isBoolean},
      {"inboxType", oneOf({"default", "important-first", "unread-first", "starred-first",
                           "priority", "multiple"})},
      {"readingPane", oneOf({"none", "right", "below"})},
      {"density", oneOf({"default", "comfortable", "compact"})},
      {"swipeLeft", oneOf({"archive", "delete", "read", "unread", "snooze", "label", "none"})},
      {"swipeRight", oneOf({"archive", "delete", "read", "unread", "snooze", "label", "none"})},
      {"importanceMarkersEnabled", isBoolean},
  };
  return checks;
}

}  // namespace

void checkSettingsChanges(const nlohmann::json& changes) {
  for (const auto& [field, check] : fieldChecks()) {
    auto it = changes.find(field);
    if (it == changes.end()) continue;
    if (it->is_null() && mayBeNull(field)) continue;
    if (!check(*it)) throw badRequest("Invalid value for setting: " + field);
  }
}

}  // namespace quorvel::service::mail
