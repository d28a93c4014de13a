#include "calendar_invite.hpp"

#include <cstdio>

namespace quorvel::demo {
namespace {

constexpr std::size_t kMaxLineOctets = 75;

std::string dateValue(const CivilTime& t) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", t.year, t.month, t.day);
  return buffer;
}

std::string dateTimeValue(const CivilTime& t) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buffer;
}

std::string offsetValue(int seconds) {
  char buffer[16];
  const int magnitude = seconds < 0 ? -seconds : seconds;
  std::snprintf(buffer, sizeof buffer, "%c%02d%02d", seconds < 0 ? '-' : '+', magnitude / 3600,
                magnitude % 3600 / 60);
  return buffer;
}

// Parameter values holding ":", ";" or "," must be quoted; names are always quoted, as most
// calendar programs do, and a double quote cannot appear inside.
std::string quotedParameter(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) out.push_back(c == '"' ? '\'' : c);
  out += "\"";
  return out;
}

std::string personLine(std::string_view property, const CalendarPerson& person,
                       std::string_view parameters) {
  std::string line(property);
  if (!person.name.empty()) line += ";CN=" + quotedParameter(person.name);
  line += parameters;
  line += ":mailto:" + person.email;
  return foldContentLine(line);
}

void appendTimeZone(std::string& out, const TimeZoneInfo& zone) {
  out += foldContentLine("BEGIN:VTIMEZONE");
  out += foldContentLine("TZID:" + std::string(zone.id));
  if (zone.rule != DaylightRule::European) {
    out += foldContentLine("BEGIN:STANDARD");
    out += foldContentLine("DTSTART:19700101T000000");
    out += foldContentLine("TZOFFSETFROM:" + offsetValue(zone.standardOffset));
    out += foldContentLine("TZOFFSETTO:" + offsetValue(zone.standardOffset));
    out += foldContentLine("TZNAME:" + std::string(zone.standardName));
    out += foldContentLine("END:STANDARD");
  } else {
    // The European changes happen at 01:00 UTC; the rule is written in local time.
    const int springHour = 1 + zone.standardOffset / 3600;
    const int autumnHour = 1 + zone.daylightOffset / 3600;
    char start[32];
    out += foldContentLine("BEGIN:DAYLIGHT");
    std::snprintf(start, sizeof start, "DTSTART:19700329T%02d0000", springHour);
    out += foldContentLine(start);
    out += foldContentLine("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU");
    out += foldContentLine("TZOFFSETFROM:" + offsetValue(zone.standardOffset));
    out += foldContentLine("TZOFFSETTO:" + offsetValue(zone.daylightOffset));
    out += foldContentLine("TZNAME:" + std::string(zone.daylightName));
    out += foldContentLine("END:DAYLIGHT");
    out += foldContentLine("BEGIN:STANDARD");
    std::snprintf(start, sizeof start, "DTSTART:19701025T%02d0000", autumnHour);
    out += foldContentLine(start);
    out += foldContentLine("RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU");
    out += foldContentLine("TZOFFSETFROM:" + offsetValue(zone.daylightOffset));
    out += foldContentLine("TZOFFSETTO:" + offsetValue(zone.standardOffset));
    out += foldContentLine("TZNAME:" + std::string(zone.standardName));
    out += foldContentLine("END:STANDARD");
  }
  out += foldContentLine("END:VTIMEZONE");
}

}  // namespace

std::string foldContentLine(std::string_view line) {
  std::string out;
  std::size_t lineOctets = 0;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xC0) {
      while (i + length < line.size() &&
             (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80)
        ++length;
    }
    if (lineOctets + length > kMaxLineOctets) {
      out += "\r\n ";
      lineOctets = 1;  // the leading blank counts
    }
    out.append(line.substr(i, length));
    lineOctets += length;
    i += length;
  }
  out += "\r\n";
  return out;
}

std::string escapeCalendarText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case ';':
        out += "\\;";
        break;
      case ',':
        out += "\\,";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string writeInvitation(const CalendarEvent& event) {
  const TimeZoneInfo& zone = timeZone(event.timeZone);
  std::string out;
  out += foldContentLine("BEGIN:VCALENDAR");
  out += foldContentLine("PRODID:" + event.productId);
  out += foldContentLine("VERSION:2.0");
  out += foldContentLine("CALSCALE:GREGORIAN");
  out += foldContentLine("METHOD:REQUEST");
  if (!event.allDay) appendTimeZone(out, zone);

  out += foldContentLine("BEGIN:VEVENT");
  out += foldContentLine("UID:" + event.uid);
  out += foldContentLine("DTSTAMP:" + dateTimeValue(civilFromUnix(event.stamp)) + "Z");
  if (event.allDay) {
    out += foldContentLine("DTSTART;VALUE=DATE:" + dateValue(event.start));
    out += foldContentLine("DTEND;VALUE=DATE:" + dateValue(event.end));
  } else {
    const std::string tz = ";TZID=" + std::string(zone.id) + ":";
    out += foldContentLine("DTSTART" + tz + dateTimeValue(event.start));
    out += foldContentLine("DTEND" + tz + dateTimeValue(event.end));
  }
  out += foldContentLine("SUMMARY:" + escapeCalendarText(event.summary));
  if (!event.location.empty()) {
    out += foldContentLine("LOCATION:" + escapeCalendarText(event.location));
  }
  if (!event.description.empty()) {
    out += foldContentLine("DESCRIPTION:" + escapeCalendarText(event.description));
  }
  out += personLine("ORGANIZER", event.organizer, "");
  for (const CalendarAttendee& attendee : event.attendees) {
    std::string parameters =
        ";CUTYPE=INDIVIDUAL;ROLE=" + attendee.role + ";PARTSTAT=" + attendee.partstat;
    if (attendee.rsvp) parameters += ";RSVP=TRUE";
    out += personLine("ATTENDEE", attendee.person, parameters);
  }
  out += foldContentLine("SEQUENCE:" + std::to_string(event.sequence));
  out += foldContentLine("STATUS:CONFIRMED");
  out += foldContentLine(event.allDay ? "TRANSP:TRANSPARENT" : "TRANSP:OPAQUE");
  if (event.reminderMinutes > 0) {
    out += foldContentLine("BEGIN:VALARM");
    out += foldContentLine("ACTION:DISPLAY");
    out += foldContentLine("DESCRIPTION:" + escapeCalendarText(event.summary));
    out += foldContentLine("TRIGGER:-PT" + std::to_string(event.reminderMinutes) + "M");
    out += foldContentLine("END:VALARM");
  }
  out += foldContentLine("END:VEVENT");
  out += foldContentLine("END:VCALENDAR");
  return out;
}

}  // namespace quorvel::demo
