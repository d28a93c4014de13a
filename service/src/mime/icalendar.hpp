#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mime/mail_address.hpp"

namespace quorvel::service::mime {

struct CalendarAttendee {
  MailAddress address;
  std::string partstat = "NEEDS-ACTION";
};

// One event as iTIP (RFC 5546) messages carry it.
struct CalendarEventData {
  std::string uid;
  std::string summary;
  std::string description;
  std::string location;
  bool allDay = false;
  std::int64_t startUtc = 0;  // unix seconds; for all-day events 00:00 UTC of the first day
  std::int64_t endUtc = 0;    // exclusive
  MailAddress organizer;
  std::vector<CalendarAttendee> attendees;
  std::int64_t sequence = 0;
  std::int64_t stamp = 0;
};

// A VCALENDAR with one VEVENT for `method` ("REQUEST", "REPLY", "CANCEL"):
// CRLF lines folded at 75 octets, text values escaped, times in UTC.
std::string buildICalendar(const std::string& method, const CalendarEventData& event);

}  // namespace quorvel::service::mime
