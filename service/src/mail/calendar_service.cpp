#include "mail/calendar_service.hpp"

#include <cctype>
#include <climits>

#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "common/time_format.hpp"
#include "mail/calendar_time.hpp"
#include "mime/address_parser.hpp"
#include "mime/icalendar.hpp"
#include "mime/message_builder.hpp"
#include "store/calendar_store.hpp"
#include "store/mailbox_store.hpp"

namespace quorvel::service::mail {

namespace {

constexpr std::int64_t kMaxDurationMinutes = 366LL * 1440;
const char* const kDefaultCalendarColor = "#4285f4";

store::MailboxRecord requireMailbox(store::Connection& db, const std::string& mailboxId) {
  auto mailbox = store::findMailboxById(db, mailboxId);
  if (!mailbox) throw notFound("Mailbox not found");
  return *mailbox;
}

store::CalendarRecord requireCalendar(store::Connection& db, const std::string& mailboxId,
                                      const std::string& id) {
  auto calendar = store::findCalendar(db, mailboxId, id);
  if (!calendar) throw notFound("Calendar not found");
  return *calendar;
}

void ensureDefaultCalendar(store::Connection& db, const std::string& mailboxId, std::int64_t now) {
  if (!store::listCalendars(db, mailboxId).empty()) return;
  store::CalendarRecord calendar;
  calendar.id = newId("cal");
  calendar.mailboxId = mailboxId;
  calendar.name = "Calendar";
  calendar.color = kDefaultCalendarColor;
  calendar.isDefault = true;
  calendar.createdAt = now;
  store::insertCalendar(db, calendar);
}

nlohmann::json eventJson(const store::EventRecord& e) {
  auto participants = nlohmann::json::parse(e.participantsJson, nullptr, false);
  return {{"id", e.id},
          {"calendarId", e.calendarId},
          {"uid", e.uid},
          {"title", e.title},
          {"description", e.description},
          {"start", e.start},
          {"duration", isoDuration(e.durationMinutes, e.isAllDay)},
          {"durationMinutes", e.durationMinutes},
          {"isAllDay", e.isAllDay},
          {"timeZone", e.timeZone ? nlohmann::json(*e.timeZone) : nullptr},
          {"location", e.location},
          {"participants", participants.is_array() ? participants : nlohmann::json::array()},
          {"organizer", {{"email", e.organizerEmail}}}};
}

mime::AddressList readParticipants(const nlohmann::json& value) {
  if (value.is_null()) return {};
  if (!value.is_array()) throw badRequest("Field participants must be a list");
  auto parsed = mime::parseRecipients(value);
  if (!parsed.invalid.empty()) throw badRequest("Invalid guest address: " + parsed.invalid.front());
  return parsed.addresses;
}

// Lays the fields present in `body` over the event and recomputes its times.
void applyFields(const nlohmann::json& body, store::EventRecord& event, bool creating) {
  if (auto title = fields::optString(body, "title")) event.title = text::trim(*title);
  if (creating && event.title.empty()) throw badRequest("Title is required");
  if (!creating && body.contains("title") && event.title.empty()) {
    throw badRequest("Title is required");
  }
  if (auto description = fields::optString(body, "description")) event.description = *description;
  if (auto location = fields::optString(body, "location")) event.location = text::trim(*location);
  if (auto allDay = fields::optBool(body, "isAllDay")) event.isAllDay = *allDay;
  if (body.contains("timeZone")) {
    event.timeZone = fields::optString(body, "timeZone");
    if (event.timeZone && text::trim(*event.timeZone).empty()) event.timeZone.reset();
  }
  if (auto start = fields::optString(body, "start")) event.start = text::trim(*start);
  if (event.start.empty()) throw badRequest("Missing field: start");
  if (auto minutes = fields::optInt(body, "durationMinutes")) {
    if (*minutes < 1 || *minutes > kMaxDurationMinutes) {
      throw badRequest("durationMinutes must be between 1 and " +
                       std::to_string(kMaxDurationMinutes));
    }
    event.durationMinutes = *minutes;
  } else if (creating) {
    event.durationMinutes = event.isAllDay ? 1440 : 60;
  }
  if (body.contains("participants")) {
    event.participantsJson = mime::addressesToJson(readParticipants(body["participants"])).dump();
  }

  std::string start = event.isAllDay ? event.start.substr(0, 10) : event.start;
  auto time = readEventTime(start, event.timeZone);
  if (!time) throw badRequest("start must be a date (YYYY-MM-DD) or a date and time");
  if (time->dateOnly) event.isAllDay = true;
  event.startUtc = time->utc;
  event.endUtc = time->utc + event.durationMinutes * 60;
}

std::string describeTime(const store::EventRecord& event) {
  std::string start = timefmt::isoUtc(event.startUtc);
  if (event.isAllDay) return start.substr(0, 10) + " (all day)";
  return start.substr(0, 10) + " " + start.substr(11, 5) + " UTC";
}

}  // namespace

nlohmann::json CalendarService::calendars(const std::string& mailboxId) {
  auto list = db_.write([&](store::Connection& db) {
    ensureDefaultCalendar(db, mailboxId, clock_.nowSeconds());
    return store::listCalendars(db, mailboxId);
  });
  auto calendars = nlohmann::json::array();
  for (const auto& calendar : list) {
    calendars.push_back({{"id", calendar.id},
                         {"name", calendar.name},
                         {"color", calendar.color ? nlohmann::json(*calendar.color) : nullptr},
                         {"isDefault", calendar.isDefault}});
  }
  return {{"calendars", calendars}, {"enabled", true}};
}

nlohmann::json CalendarService::events(const std::string& mailboxId, const std::string& calendarId,
                                       const std::optional<std::string>& rangeStart,
                                       const std::optional<std::string>& rangeEnd) {
  auto readBound = [](const std::optional<std::string>& value, std::int64_t fallback,
                      const char* name) {
    if (!value || text::trim(*value).empty()) return fallback;
    auto millis = timefmt::parseIso8601Millis(*value);
    if (!millis) throw badRequest(std::string(name) + " must be a date and time in ISO 8601 form");
    return *millis / 1000;
  };
  std::int64_t from = readBound(rangeStart, INT64_MIN / 2, "rangeStart");
  std::int64_t to = readBound(rangeEnd, INT64_MAX / 2, "rangeEnd");
  auto rows = db_.read([&](store::Connection& db) {
    requireCalendar(db, mailboxId, calendarId);
    return store::eventsBetween(db, calendarId, from, to);
  });
  auto events = nlohmann::json::array();
  for (const auto& row : rows) events.push_back(eventJson(row));
  return {{"events", events}};
}

nlohmann::json CalendarService::createEvent(const std::string& mailboxId,
                                            const std::string& calendarId,
                                            const nlohmann::json& body) {
  std::int64_t now = clock_.nowSeconds();
  store::EventRecord event;
  event.id = newId("evt");
  event.calendarId = calendarId;
  event.createdAt = event.updatedAt = now;
  applyFields(body, event, true);
  bool sendInvites = fields::optBool(body, "sendInvites").value_or(false);
  db_.write([&](store::Connection& db) {
    requireCalendar(db, mailboxId, calendarId);
    auto mailbox = requireMailbox(db, mailboxId);
    event.organizerEmail = mailbox.address;
    event.uid = fields::optString(body, "uid").value_or(randomHex(16) + "@" + mailbox.domain);
    store::insertEvent(db, event);
  });
  nlohmann::json answer = {{"event", eventJson(event)}};
  if (sendInvites) answer["invites"] = invite(mailboxId, answer["event"]);
  return answer;
}

nlohmann::json CalendarService::updateEvent(const std::string& mailboxId,
                                            const std::string& calendarId,
                                            const std::string& eventId,
                                            const nlohmann::json& body) {
  auto event = db_.write([&](store::Connection& db) {
    requireCalendar(db, mailboxId, calendarId);
    auto current = store::findEvent(db, calendarId, eventId);
    if (!current) throw notFound("Event not found");
    applyFields(body, *current, false);
    current->sequence += 1;
    current->updatedAt = clock_.nowSeconds();
    store::updateEvent(db, *current);
    return *current;
  });
  nlohmann::json answer = {{"event", eventJson(event)}};
  if (fields::optBool(body, "sendInvites").value_or(false)) {
    answer["invites"] = invite(mailboxId, answer["event"]);
  }
  return answer;
}

void CalendarService::deleteEvent(const std::string& mailboxId, const std::string& calendarId,
                                  const std::string& eventId) {
  db_.write([&](store::Connection& db) {
    requireCalendar(db, mailboxId, calendarId);
    if (!store::findEvent(db, calendarId, eventId)) throw notFound("Event not found");
    store::deleteEvent(db, calendarId, eventId);
  });
}

nlohmann::json CalendarService::invite(const std::string& mailboxId,
                                       const nlohmann::json& eventJson) {
  auto guests = mime::addressesFromJson(eventJson["participants"]);
  nlohmann::json counts = {{"sent", 0}, {"failed", 0}};
  if (guests.empty()) return counts;
  auto stored = db_.read([&](store::Connection& db) {
    return std::make_pair(requireMailbox(db, mailboxId),
                          *store::findEvent(db, eventJson["calendarId"], eventJson["id"]));
  });
  const auto& [mailbox, event] = stored;
  std::int64_t now = clock_.nowSeconds();

  mime::CalendarEventData data;
  data.uid = event.uid;
  data.summary = event.title;
  data.description = event.description;
  data.location = event.location;
  data.allDay = event.isAllDay;
  data.startUtc = event.startUtc;
  data.endUtc = event.endUtc;
  data.organizer = {mailbox.displayName, mailbox.address};
  for (const auto& guest : guests) data.attendees.push_back({guest, "NEEDS-ACTION"});
  data.sequence = event.sequence;
  data.stamp = now;

  mime::OutgoingMessage message;
  message.from = {mailbox.displayName, mailbox.address};
  message.to = guests;
  message.subject = "Invitation: " + event.title;
  message.text = event.title + "\nWhen: " + describeTime(event) +
                 (event.location.empty() ? "" : "\nWhere: " + event.location) +
                 (event.description.empty() ? "" : "\n\n" + event.description) + "\n";
  message.messageId = mime::newMessageId(mailbox.domain);
  message.date = now;
  message.calendar = mime::CalendarPart{"REQUEST", mime::buildICalendar("REQUEST", data)};
  try {
    sending_.sendNow(mailboxId, mime::buildMessage(message), "invitation");
    counts["sent"] = guests.size();
  } catch (const ApiError&) {
    counts["failed"] = guests.size();
  }
  return counts;
}

nlohmann::json CalendarService::sendRsvp(const std::string& mailboxId, const nlohmann::json& body) {
  std::string uid = text::trim(fields::requireNonEmptyString(body, "uid"));
  std::string organizer = text::trim(fields::optString(body, "organizerEmail").value_or(""));
  if (!mime::isValidEmail(organizer)) throw badRequest("This invite has no organizer to reply to");
  std::string partstat = text::toLower(fields::requireNonEmptyString(body, "partstat"));
  const char* word = partstat == "accepted"    ? "Accepted"
                     : partstat == "declined"  ? "Declined"
                     : partstat == "tentative" ? "Tentative"
                                               : nullptr;
  if (!word) throw badRequest("partstat must be ACCEPTED, DECLINED or TENTATIVE");
  bool allDay = fields::optBool(body, "isAllDay").value_or(false);
  auto timeZone = fields::optString(body, "timeZone");
  std::int64_t now = clock_.nowSeconds();
  auto timeOf = [&](const char* key) -> std::optional<EventTime> {
    auto value = fields::optString(body, key);
    if (!value || text::trim(*value).empty()) return std::nullopt;
    auto time = readEventTime(allDay ? value->substr(0, 10) : *value, timeZone);
    if (!time) throw badRequest(std::string(key) + " must be a date or a date and time");
    return time;
  };
  auto start = timeOf("start");
  auto end = timeOf("end");
  auto mailbox = db_.read([&](store::Connection& db) { return requireMailbox(db, mailboxId); });

  mime::CalendarEventData data;
  data.uid = uid;
  data.summary = fields::optString(body, "summary").value_or("");
  data.location = fields::optString(body, "location").value_or("");
  data.allDay = allDay || (start && start->dateOnly);
  data.startUtc = start ? start->utc : now;
  data.endUtc = end ? end->utc : data.startUtc + (data.allDay ? 86400 : 3600);
  data.organizer = {fields::optString(body, "organizerName").value_or(""), organizer};
  std::string upper = partstat;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  data.attendees.push_back({{mailbox.displayName, mailbox.address}, upper});
  data.stamp = now;

  mime::OutgoingMessage message;
  message.from = {mailbox.displayName, mailbox.address};
  message.to = {data.organizer};
  message.subject = std::string(word) + ": " + data.summary;
  std::string who = mailbox.displayName.empty() ? mailbox.address : mailbox.displayName;
  std::string verb = partstat == "tentative" ? "tentatively accepted" : text::toLower(word);
  message.text = who + " has " + verb + " the invitation: " + data.summary + "\n";
  message.messageId = mime::newMessageId(mailbox.domain);
  message.date = now;
  message.calendar = mime::CalendarPart{"REPLY", mime::buildICalendar("REPLY", data)};
  return sending_.sendNow(mailboxId, mime::buildMessage(message), "calendar-reply");
}

}  // namespace quorvel::service::mail
