#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/service_clock.hpp"
#include "sending/send_service.hpp"
#include "store/database.hpp"

namespace quorvel::service::mail {

// Calendars and events of a mailbox, invitations to guests (iTIP REQUEST) and
// replies to invitations (iTIP REPLY), sent as real messages.
class CalendarService {
 public:
  CalendarService(store::Database& db, ServiceClock& clock, sending::SendService& sending)
      : db_(db), clock_(clock), sending_(sending) {}

  // {calendars: [{id, name, color, isDefault}], enabled}; every mailbox has a default calendar.
  nlohmann::json calendars(const std::string& mailboxId);
  // {events} overlapping the range (ISO 8601 instants; without them, all events).
  nlohmann::json events(const std::string& mailboxId, const std::string& calendarId,
                        const std::optional<std::string>& rangeStart,
                        const std::optional<std::string>& rangeEnd);
  // {event, invites?: {sent, failed}}
  nlohmann::json createEvent(const std::string& mailboxId, const std::string& calendarId,
                             const nlohmann::json& body);
  nlohmann::json updateEvent(const std::string& mailboxId, const std::string& calendarId,
                             const std::string& eventId, const nlohmann::json& body);
  void deleteEvent(const std::string& mailboxId, const std::string& calendarId,
                   const std::string& eventId);
  // Replies to an invitation on the mailbox's behalf.
  nlohmann::json sendRsvp(const std::string& mailboxId, const nlohmann::json& body);

 private:
  nlohmann::json invite(const std::string& mailboxId, const nlohmann::json& event);

  store::Database& db_;
  ServiceClock& clock_;
  sending::SendService& sending_;
};

}  // namespace quorvel::service::mail
