#include "mail/calendar_time.hpp"

#include <glib.h>

#include <memory>

#include "common/text.hpp"
#include "common/time_format.hpp"

namespace quorvel::service::mail {

namespace {

struct TimeZoneUnref {
  void operator()(GTimeZone* zone) const {
    if (zone) g_time_zone_unref(zone);
  }
};
struct DateTimeUnref {
  void operator()(GDateTime* value) const {
    if (value) g_date_time_unref(value);
  }
};

bool hasZoneDesignator(const std::string& text) {
  auto t = text.find_first_of("Tt ");
  if (t == std::string::npos) return false;
  return text.find_first_of("Zz+-", t) != std::string::npos;
}

}  // namespace

std::optional<EventTime> readEventTime(const std::string& raw,
                                       const std::optional<std::string>& timeZone) {
  std::string text = text::trim(raw);
  if (text.size() == 10) {
    auto date = timefmt::parseCalendarDate(text);
    if (!date) return std::nullopt;
    return EventTime{*date, true};
  }
  auto millis = timefmt::parseIso8601Millis(text);
  if (!millis) return std::nullopt;
  std::int64_t seconds = *millis / 1000;
  if (hasZoneDesignator(text) || !timeZone || timeZone->empty()) return EventTime{seconds, false};

  // The parse above read the wall-clock time as UTC; place it in the zone instead.
  std::unique_ptr<GTimeZone, TimeZoneUnref> zone(g_time_zone_new_identifier(timeZone->c_str()));
  if (!zone) return EventTime{seconds, false};
  std::unique_ptr<GDateTime, DateTimeUnref> wall(g_date_time_new_from_unix_utc(seconds));
  std::unique_ptr<GDateTime, DateTimeUnref> local(g_date_time_new(
      zone.get(), g_date_time_get_year(wall.get()), g_date_time_get_month(wall.get()),
      g_date_time_get_day_of_month(wall.get()), g_date_time_get_hour(wall.get()),
      g_date_time_get_minute(wall.get()), g_date_time_get_second(wall.get())));
  if (!local) return EventTime{seconds, false};
  return EventTime{g_date_time_to_unix(local.get()), false};
}

std::string isoDuration(std::int64_t minutes, bool wholeDays) {
  if (minutes <= 0) return "PT0S";
  if (wholeDays && minutes % 1440 == 0) return "P" + std::to_string(minutes / 1440) + "D";
  std::string out = "P";
  if (minutes >= 1440) {
    out += std::to_string(minutes / 1440) + "D";
    minutes %= 1440;
  }
  if (minutes == 0) return out;
  out += "T";
  if (minutes >= 60) out += std::to_string(minutes / 60) + "H";
  if (minutes % 60) out += std::to_string(minutes % 60) + "M";
  return out;
}

}  // namespace quorvel::service::mail
