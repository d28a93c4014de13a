#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

struct CalendarRecord {
  std::string id;
  std::string mailboxId;
  std::string name;
  std::optional<std::string> color;
  bool isDefault = false;
  std::int64_t createdAt = 0;
};

struct EventRecord {
  std::string id;
  std::string calendarId;
  std::string uid;  // the iCalendar UID shared with invitations
  std::string title;
  std::string description;
  std::string start;  // as the writer gave it: "YYYY-MM-DD" or a date and time
  std::int64_t startUtc = 0;
  std::int64_t endUtc = 0;
  std::int64_t durationMinutes = 60;
  bool isAllDay = false;
  std::optional<std::string> timeZone;
  std::string location;
  std::string participantsJson = "[]";
  std::string organizerEmail;
  std::int64_t sequence = 0;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

std::vector<CalendarRecord> listCalendars(Connection& db, const std::string& mailboxId);
std::optional<CalendarRecord> findCalendar(Connection& db, const std::string& mailboxId,
                                           const std::string& id);
void insertCalendar(Connection& db, const CalendarRecord& calendar);

// Events of a calendar that overlap [from, to).
std::vector<EventRecord> eventsBetween(Connection& db, const std::string& calendarId,
                                       std::int64_t from, std::int64_t to);
std::optional<EventRecord> findEvent(Connection& db, const std::string& calendarId,
                                     const std::string& id);
void insertEvent(Connection& db, const EventRecord& event);
void updateEvent(Connection& db, const EventRecord& event);
void deleteEvent(Connection& db, const std::string& calendarId, const std::string& id);

}  // namespace quorvel::service::store
