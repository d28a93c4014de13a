#include "store/calendar_store.hpp"

namespace quorvel::service::store {

namespace {

constexpr const char* kEventColumns =
    "id, calendar_id, uid, title, description, start, start_utc, end_utc, duration_minutes, "
    "is_all_day, time_zone, location, participants_json, organizer_email, sequence, created_at, "
    "updated_at";

CalendarRecord readCalendar(const Statement& s) {
  return {s.textAt(0), s.textAt(1), s.textAt(2), s.optTextAt(3), s.boolAt(4), s.int64At(5)};
}

EventRecord readEvent(const Statement& s) {
  EventRecord e;
  e.id = s.textAt(0);
  e.calendarId = s.textAt(1);
  e.uid = s.textAt(2);
  e.title = s.textAt(3);
  e.description = s.textAt(4);
  e.start = s.textAt(5);
  e.startUtc = s.int64At(6);
  e.endUtc = s.int64At(7);
  e.durationMinutes = s.int64At(8);
  e.isAllDay = s.boolAt(9);
  e.timeZone = s.optTextAt(10);
  e.location = s.textAt(11);
  e.participantsJson = s.textAt(12);
  e.organizerEmail = s.textAt(13);
  e.sequence = s.int64At(14);
  e.createdAt = s.int64At(15);
  e.updatedAt = s.int64At(16);
  return e;
}

}  // namespace

std::vector<CalendarRecord> listCalendars(Connection& db, const std::string& mailboxId) {
  auto statement = db.prepare(
      "SELECT id, mailbox_id, name, color, is_default, created_at FROM calendars "
      "WHERE mailbox_id = ? ORDER BY is_default DESC, created_at, id");
  statement.bind(mailboxId);
  std::vector<CalendarRecord> out;
  while (statement.step()) out.push_back(readCalendar(statement));
  return out;
}

std::optional<CalendarRecord> findCalendar(Connection& db, const std::string& mailboxId,
                                           const std::string& id) {
  auto statement = db.prepare(
      "SELECT id, mailbox_id, name, color, is_default, created_at FROM calendars "
      "WHERE mailbox_id = ? AND id = ?");
  statement.bind(mailboxId, id);
  if (!statement.step()) return std::nullopt;
  return readCalendar(statement);
}

void insertCalendar(Connection& db, const CalendarRecord& c) {
  db.prepare(
        "INSERT INTO calendars (id, mailbox_id, name, color, is_default, created_at) "
        "VALUES (?,?,?,?,?,?)")
      .bind(c.id, c.mailboxId, c.name, c.color, c.isDefault, c.createdAt)
      .run();
}

std::vector<EventRecord> eventsBetween(Connection& db, const std::string& calendarId,
                                       std::int64_t from, std::int64_t to) {
  auto statement = db.prepare(std::string("SELECT ") + kEventColumns +
                              " FROM calendar_events WHERE calendar_id = ? AND start_utc < ? AND "
                              "end_utc > ? ORDER BY start_utc, id");
  statement.bind(calendarId, to, from);
  std::vector<EventRecord> out;
  while (statement.step()) out.push_back(readEvent(statement));
  return out;
}

std::optional<EventRecord> findEvent(Connection& db, const std::string& calendarId,
                                     const std::string& id) {
  auto statement = db.prepare(std::string("SELECT ") + kEventColumns +
                              " FROM calendar_events WHERE calendar_id = ? AND id = ?");
  statement.bind(calendarId, id);
  if (!statement.step()) return std::nullopt;
  return readEvent(statement);
}

void insertEvent(Connection& db, const EventRecord& e) {
  db.prepare(std::string("INSERT INTO calendar_events (") + kEventColumns +
             ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
      .bind(e.id, e.calendarId, e.uid, e.title, e.description, e.start, e.startUtc, e.endUtc,
            e.durationMinutes, e.isAllDay, e.timeZone, e.location, e.participantsJson,
            e.organizerEmail, e.sequence, e.createdAt, e.updatedAt)
      .run();
}

void updateEvent(Connection& db, const EventRecord& e) {
  db.prepare(
        "UPDATE calendar_events SET title = ?, description = ?, start = ?, start_utc = ?, "
        "end_utc = ?, duration_minutes = ?, is_all_day = ?, time_zone = ?, location = ?, "
        "participants_json = ?, sequence = ?, updated_at = ? WHERE calendar_id = ? AND id = ?")
      .bind(e.title, e.description, e.start, e.startUtc, e.endUtc, e.durationMinutes, e.isAllDay,
            e.timeZone, e.location, e.participantsJson, e.sequence, e.updatedAt, e.calendarId, e.id)
      .run();
}

void deleteEvent(Connection& db, const std::string& calendarId, const std::string& id) {
  db.prepare("DELETE FROM calendar_events WHERE calendar_id = ? AND id = ?")
      .bind(calendarId, id)
      .run();
}

}  // namespace quorvel::service::store
