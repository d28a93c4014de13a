#include "routes/routes.hpp"

namespace quorvel::service::routes {

using http::Access;
using http::Reply;
using http::RequestContext;

void registerCalendarRoutes(http::Router& router, app::ServiceContext& service) {
  const std::string base = std::string(kMailbox) + "/calendars";
  const std::string events = base + "/:calendar/events";

  router.add("GET", base, Access::MailRead, [&](RequestContext& request) {
    return Reply::ok(service.calendars.calendars(request.mailboxId()));
  });
  router.add("GET", events, Access::MailRead, [&](RequestContext& request) {
    return Reply::ok(service.calendars.events(request.mailboxId(), request.param("calendar"),
                                              request.query("rangeStart"),
                                              request.query("rangeEnd")));
  });
  router.add("POST", events, Access::Mailbox, [&](RequestContext& request) {
    return Reply::created(service.calendars.createEvent(request.mailboxId(),
                                                        request.param("calendar"), request.body()),
                          "Event created");
  });
  router.add("PATCH", events + "/:event", Access::Mailbox, [&](RequestContext& request) {
    return Reply::confirmation("Event updated", service.calendars.updateEvent(
                                                    request.mailboxId(), request.param("calendar"),
                                                    request.param("event"), request.body()));
  });
  router.add("DELETE", events + "/:event", Access::Mailbox, [&](RequestContext& request) {
    service.calendars.deleteEvent(request.mailboxId(), request.param("calendar"),
                                  request.param("event"));
    return Reply::confirmation("Event deleted");
  });
  router.add("POST", std::string(kMailbox) + "/calendar-rsvp", Access::MailSend,
             [&](RequestContext& request) {
               return Reply::confirmation(
                   "RSVP sent", service.calendars.sendRsvp(request.mailboxId(), request.body()));
             });
}

}  // namespace quorvel::service::routes
