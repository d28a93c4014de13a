#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::service::mail {

struct EventTime {
  std::int64_t utc = 0;   // unix seconds
  bool dateOnly = false;  // "YYYY-MM-DD": 00:00 UTC of that day
};

// Reads an event time as writers give it: a date alone; a date and time with
// "Z" or an offset (that instant); or a wall-clock date and time in
// `timeZone` (an IANA zone name; UTC when absent or unknown).
std::optional<EventTime> readEventTime(const std::string& text,
                                       const std::optional<std::string>& timeZone);

// "PT1H30M", "P2D", "PT0S": an ISO 8601 duration of whole minutes.
std::string isoDuration(std::int64_t minutes, bool wholeDays);

}  // namespace quorvel::service::mail
