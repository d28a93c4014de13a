#pragma once

#include <nlohmann/json.hpp>

namespace quorvel::service::mail {

// Refuses a settings change whose known fields have the wrong type or value,
// naming the first such field, so that nothing of a bad change is stored.
// Fields this service does not know are left alone.
void checkSettingsChanges(const nlohmann::json& changes);

}  // namespace quorvel::service::mail
