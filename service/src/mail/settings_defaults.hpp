#pragma once

#include <nlohmann/json.hpp>

namespace quorvel::service::mail {

// The settings record every mailbox starts from. Stored settings are laid over
// it, so a mailbox always answers with every field.
const nlohmann::json& defaultSettings();

// `base` with `changes` laid over it: records merge key by key, any other value
// replaces. Keys the defaults do not know are kept as sent.
nlohmann::json overlaySettings(const nlohmann::json& base, const nlohmann::json& changes);

}  // namespace quorvel::service::mail
