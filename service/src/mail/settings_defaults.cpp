#include "mail/settings_defaults.hpp"

namespace quorvel::service::mail {

const nlohmann::json& defaultSettings() {
  static const nlohmann::json kDefaults = {
      // Empty: a new mailbox shows the interface in the system's language until its owner
      // picks one.
      {"language", ""},
      {"pageSize", 50},
      {"undoSendSeconds", 10},
      {"defaultReplyBehavior", "reply"},
      {"sendAndArchiveEnabled", false},
      {"hoverActionsEnabled", true},
      {"defaultTextStyle", {{"font", "sans-serif"}, {"size", "normal"}, {"color", "#000000"}}},
      {"imagesMode", "ask"},
      {"conversationView", true},
      {"desktopNotifications", "off"},
      {"starsInUse", {"yellow-star"}},
      {"keyboardShortcutsEnabled", false},
      {"customKeyboardShortcutsEnabled", false},
      {"buttonLabels", "icons"},
      {"contactAutoCreate", "auto"},
      {"personalLevelIndicatorsEnabled", false},
      {"snippetsEnabled", true},
      {"signatures", nlohmann::json::array()},
      {"templates", nlohmann::json::array()},
      {"inboxType", "default"},
      {"readingPane", "none"},
      {"density", "default"},
      {"categoriesEnabled", {"primary"}},
      {"importanceMarkersEnabled", false},
      {"filteredMailOverride", "respect"},
      {"autoAdvance", "threadlist"},
      {"templatesEnabled", false},
      {"unreadMessageIcon", false},
      {"legacyMultipleInboxes", false},
      {"legacyPreviewPane", false},
      {"forwarding", {{"enabled", false}, {"address", ""}, {"disposition", "keep"}}},
      {"imap",
       {{"enabled", true},
        {"autoExpunge", true},
        {"deletedDisposition", "archive"},
        {"folderSizeLimit", 1000}}},
  };
  return kDefaults;
}

nlohmann::json overlaySettings(const nlohmann::json& base, const nlohmann::json& changes) {
  if (!base.is_object() || !changes.is_object()) return changes;
  nlohmann::json merged = base;
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    auto existing = merged.find(it.key());
    if (existing != merged.end() && existing->is_object() && it.value().is_object()) {
      *existing = overlaySettings(*existing, it.value());
    } else {
      merged[it.key()] = it.value();
    }
  }
  return merged;
}

}  // namespace quorvel::service::mail
