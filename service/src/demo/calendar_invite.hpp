// iCalendar meeting requests (METHOD:REQUEST) as calendar programs send them: CRLF lines folded
// at 75 octets, escaped text, quoted names, and the VTIMEZONE of the zone the times are in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "civil_time.hpp"

namespace quorvel::demo {

struct CalendarPerson {
  std::string name, email;
};

struct CalendarAttendee {
  CalendarPerson person;
  std::string role = "REQ-PARTICIPANT";
  std::string partstat = "NEEDS-ACTION";
  bool rsvp = true;
};

struct CalendarEvent {
  std::string uid, summary, description, location;
  std::string productId = "-//Quorvel//Demo Calendar 1.0//EN";
  bool allDay = false;
  // Timed events: wall-clock times in `timeZone` (a zone known to civil_time.hpp, written out
  // as a VTIMEZONE). All-day events: only the dates count and `end` is the day after the last.
  CivilTime start, end;
  std::string timeZone = "Europe/Berlin";
  std::int64_t stamp = 0;  // DTSTAMP, unix seconds
  CalendarPerson organizer;
  std::vector<CalendarAttendee> attendees;
  int sequence = 0;
  int reminderMinutes = 0;  // a display alarm this long before the start when above 0
};

std::string writeInvitation(const CalendarEvent& event);

// One content line folded at 75 octets (never inside a UTF-8 sequence), with CRLF line ends.
std::string foldContentLine(std::string_view line);

// TEXT value escaping: backslash, semicolon, comma and line breaks.
std::string escapeCalendarText(std::string_view text);

}  // namespace quorvel::demo
