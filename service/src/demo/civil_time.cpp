#include "civil_time.hpp"

#include <array>

namespace quorvel::demo {
namespace {

constexpr std::int64_t kDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int daysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Day of month of the last Sunday of a month.
int lastSunday(int year, int month) {
  const int last = daysInMonth(year, month);
  const int weekday = civilFromUnix(unixFromCivil(year, month, last)).weekday;
  return last - weekday;
}

// Day of month of the n-th Sunday of a month (n from 1).
int nthSunday(int year, int month, int n) {
  const int weekday = civilFromUnix(unixFromCivil(year, month, 1)).weekday;
  return 1 + (7 - weekday) % 7 + (n - 1) * 7;
}

bool isDaylight(const TimeZoneInfo& zone, std::int64_t t) {
  const int year = civilFromUnix(t).year;
  switch (zone.rule) {
    case DaylightRule::None:
      return false;
    case DaylightRule::European: {
      // Both changes happen at 01:00 UTC across the whole union.
      const std::int64_t start = unixFromCivil(year, 3, lastSunday(year, 3), 1);
      const std::int64_t end = unixFromCivil(year, 10, lastSunday(year, 10), 1);
      return t >= start && t < end;
    }
    case DaylightRule::NorthAmerican: {
      // 02:00 local standard time on the second Sunday of March, 02:00 local summer time on the
      // first Sunday of November.
      const std::int64_t start =
          unixFromCivil(year, 3, nthSunday(year, 3, 2), 2) - zone.standardOffset;
      const std::int64_t end =
          unixFromCivil(year, 11, nthSunday(year, 11, 1), 2) - zone.daylightOffset;
      return t >= start && t < end;
    }
  }
  return false;
}

constexpr std::array<TimeZoneInfo, 9> kZones{{
    {"UTC", 0, 0, DaylightRule::None, "UTC", "UTC"},
    {"Europe/Berlin", 3600, 7200, DaylightRule::European, "CET", "CEST"},
    {"Europe/Paris", 3600, 7200, DaylightRule::European, "CET", "CEST"},
    {"Europe/Copenhagen", 3600, 7200, DaylightRule::European, "CET", "CEST"},
    {"Europe/Lisbon", 0, 3600, DaylightRule::European, "WET", "WEST"},
    {"Europe/London", 0, 3600, DaylightRule::European, "GMT", "BST"},
    {"Europe/Athens", 7200, 10800, DaylightRule::European, "EET", "EEST"},
    {"Asia/Tokyo", 32400, 32400, DaylightRule::None, "JST", "JST"},
    {"America/New_York", -18000, -14400, DaylightRule::NorthAmerican, "EST", "EDT"},
}};

}  // namespace

CivilTime civilFromUnix(std::int64_t unixSeconds) {
  std::int64_t days = unixSeconds / kDay;
  std::int64_t rest = unixSeconds % kDay;
  if (rest < 0) {
    rest += kDay;
    --days;
  }
  CivilTime civil;
  civil.hour = static_cast<int>(rest / 3600);
  civil.minute = static_cast<int>(rest % 3600 / 60);
  civil.second = static_cast<int>(rest % 60);
  civil.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday

  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  civil.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  civil.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  civil.year = static_cast<int>(yoe + era * 400 + (civil.month <= 2 ? 1 : 0));
  return civil;
}

std::int64_t unixFromCivil(int year, int month, int day, int hour, int minute, int second) {
  return daysFromCivil(year, month, day) * kDay + hour * 3600 + minute * 60 + second;
}

const TimeZoneInfo& timeZone(std::string_view id) {
  for (const auto& zone : kZones) {
    if (zone.id == id) return zone;
  }
  return kZones[0];
}

int utcOffsetAt(const TimeZoneInfo& zone, std::int64_t unixSeconds) {
  return isDaylight(zone, unixSeconds) ? zone.daylightOffset : zone.standardOffset;
}

CivilTime localTime(const TimeZoneInfo& zone, std::int64_t unixSeconds) {
  return civilFromUnix(unixSeconds + utcOffsetAt(zone, unixSeconds));
}

std::int64_t unixFromLocal(const TimeZoneInfo& zone, int year, int month, int day, int hour,
                           int minute) {
  const std::int64_t wall = unixFromCivil(year, month, day, hour, minute);
  // Try the summer offset first so that an ambiguous autumn reading takes the earlier instant.
  const std::int64_t asDaylight = wall - zone.daylightOffset;
  if (utcOffsetAt(zone, asDaylight) == zone.daylightOffset) return asDaylight;
  return wall - zone.standardOffset;
}

}  // namespace quorvel::demo
