/*
 * Renders one calendar event as iCalendar text for iTIP mail. buildICalendar writes each property
 * as one logical line and passes it through fold, which adds the CRLF ending and any continuation
 * breaks. The helpers above supply the values: escapeText for free text, paramValue for the CN
 * parameter, utcStamp and dateValue for times, and person for organizer and attendee lines.
 */
#include "mime/icalendar.hpp"

#include <cstdio>

#include "common/time_format.hpp"

namespace quorvel::service::mime {

namespace {

std::string escapeText(const std::string& value) {
  std::string out;
  for (char c : value) {
    // Backslash, semicolon and comma are escaped with a backslash. A newline becomes the two
    // characters \n and a carriage return is dropped, so "a,b" CRLF "c" becomes a\,b\nc.
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// A parameter value is quoted when it holds characters that would end it.
std::string paramValue(const std::string& value) {
  std::string clean;
  for (char c : value) {
    if (c != '"' && c != '\r' && c != '\n') clean += c;
  }
  // Double quotes were removed above, so the value cannot end its own quoting. A name such as Doe,
  // Ann is written inside double quotes because of its comma.
  if (clean.find_first_of(":;,") != std::string::npos) return "\"" + clean + "\"";
  return clean;
}

// Folds a content line at 75 octets without splitting a UTF-8 sequence.
std::string fold(const std::string& line) {
  std::string out;
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    bool continuation = (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80;
    // A break goes in only before an ASCII or lead byte, once 74 octets are on the line, so no
    // UTF-8 sequence is split. A continuation line starts with a space counted as width 1. A
    // 100-byte ASCII line therefore becomes 74 bytes, CRLF, then a space and the other 26.
    if (!continuation && width >= 74) {
      out += "\r\n ";
      width = 1;
    }
    out += line[i];
    ++width;
  }
  return out + "\r\n";
}

std::string utcStamp(std::int64_t seconds) {
  std::string iso = timefmt::isoUtc(seconds);  // 2024-05-01T09:30:00.000Z
  // Keeps only the date and time digits: 2024-05-01T09:30:00.000Z becomes 20240501T093000Z, and
  // the milliseconds are dropped.
  return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2) + "T" + iso.substr(11, 2) +
         iso.substr(14, 2) + iso.substr(17, 2) + "Z";
}

std::string dateValue(std::int64_t seconds) {
  std::string iso = timefmt::isoUtc(seconds);
  return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
}

std::string person(const char* property, const MailAddress& address, const std::string& extra) {
  std::string line = property;
  if (!address.name.empty()) line += ";CN=" + paramValue(address.name);
  line += extra;
  return line + ":mailto:" + address.email;
}

}  // namespace

std::string buildICalendar(const std::string& method, const CalendarEventData& event) {
  std::string out;
  auto add = [&](const std::string& line) { out += fold(line); };
  add("BEGIN:VCALENDAR");
  add("VERSION:2.0");
  add("PRODID:-//Quorvel//Quorvel Mail Service//EN");
  add("CALSCALE:GREGORIAN");
  add("METHOD:" + method);
  add("BEGIN:VEVENT");
  add("UID:" + event.uid);
  add("DTSTAMP:" + utcStamp(event.stamp));
  add("SEQUENCE:" + std::to_string(event.sequence));
  // All-day events use bare dates taken from the UTC day of startUtc and endUtc. The end is
  // exclusive, so a one-day event on 1 May has DTEND 2 May.
  if (event.allDay) {
    add("DTSTART;VALUE=DATE:" + dateValue(event.startUtc));
    add("DTEND;VALUE=DATE:" + dateValue(event.endUtc));
  } else {
    add("DTSTART:" + utcStamp(event.startUtc));
    add("DTEND:" + utcStamp(event.endUtc));
  }
  add("SUMMARY:" + escapeText(event.summary));
  if (!event.description.empty()) add("DESCRIPTION:" + escapeText(event.description));
  if (!event.location.empty()) add("LOCATION:" + escapeText(event.location));
  if (!event.organizer.email.empty()) add(person("ORGANIZER", event.organizer, ""));
  for (const auto& attendee : event.attendees) {
    // RSVP is requested only in a REQUEST. A finished line reads
    // ATTENDEE;CN=Ann;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mailto:a@b.
    std::string extra = ";ROLE=REQ-PARTICIPANT;PARTSTAT=" + attendee.partstat;
    if (method == "REQUEST") extra += ";RSVP=TRUE";
    add(person("ATTENDEE", attendee.address, extra));
  }
  // STATUS:CANCELLED is written only for a CANCEL; the other methods carry no STATUS line.
  if (method == "CANCEL") add("STATUS:CANCELLED");
  add("END:VEVENT");
  add("END:VCALENDAR");
  return out;
}

}  // namespace quorvel::service::mime
