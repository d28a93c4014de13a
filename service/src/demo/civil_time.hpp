// Calendar arithmetic and the few time zones the demo correspondents live in. The zone rules are
// written out here rather than read from the system's zone database, so that the generated mail
// is the same on every machine.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvel::demo {

struct CivilTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 = Sunday
};

CivilTime civilFromUnix(std::int64_t unixSeconds);
std::int64_t unixFromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0);

enum class DaylightRule { None, European, NorthAmerican };

struct TimeZoneInfo {
  std::string_view id;
  int standardOffset;  // seconds east of UTC
  int daylightOffset;  // seconds east of UTC while summer time applies
  DaylightRule rule;
  std::string_view standardName, daylightName;
};

// Known: Europe/Berlin, Europe/Paris, Europe/Copenhagen, Europe/Lisbon, Europe/London,
// Europe/Athens, Asia/Tokyo, America/New_York, UTC. Anything else reads as UTC.
const TimeZoneInfo& timeZone(std::string_view id);

int utcOffsetAt(const TimeZoneInfo& zone, std::int64_t unixSeconds);

// The wall-clock reading of an instant in a zone.
CivilTime localTime(const TimeZoneInfo& zone, std::int64_t unixSeconds);

// The instant whose wall-clock reading in the zone is the given time (the earlier one when the
// reading is ambiguous).
std::int64_t unixFromLocal(const TimeZoneInfo& zone, int year, int month, int day, int hour,
                           int minute);

}  // namespace quorvel::demo
