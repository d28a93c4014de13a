// Alex's working life at Brightwave (and Sam's freelance part in it): the website relaunch,
// an office move in German, a contract with a read-receipt request, an invitation, a chart
// shown inline, a company-wide announcement and a few colleagues abroad.
#include "calendar_invite.hpp"
#include "civil_time.hpp"
#include "demo_pictures.hpp"
#include "mail_content.hpp"
#include "mail_text.hpp"
#include "showcase_mail.hpp"

namespace quorvel::demo {
namespace {

// Seconds in one day, 24 × 60 × 60, used to step c.now() by whole days.
constexpr std::int64_t kDay = 86400;

// Passes both name and role through htmlEscape before concatenation, so characters such as < or &
// in either become text rather than markup. The result is one paragraph beginning "-- <br>", then
// the name and the role on separate lines.
std::string signatureHtml(const Person& person, std::string_view role) {
  return "<p style=\"color:#6b7280;font-size:12px\">-- <br>" + htmlEscape(person.name()) + "<br>" +
         htmlEscape(role) + "</p>";
}

// A working day `days` or a little more from today, in Berlin.
CivilTime workdayAhead(const MailComposer& c, int days) {
  // The date is read in Berlin local time, and any shift re-reads localTime at a later offset
  // instead of editing the fields. Month and year rollover are therefore left to localTime.
  const TimeZoneInfo& berlin = timeZone("Europe/Berlin");
  CivilTime day = localTime(berlin, c.now() + days * kDay);
  // Weekday 6 moves two days on and weekday 0 moves one, and both land on weekday 1. With days = 3
  // on weekday 6, the result is the date at now + 5 days.
  if (day.weekday == 6) day = localTime(berlin, c.now() + (days + 2) * kDay);
  // This check sees the day returned by the line above. After a shift from weekday 6 that day is
  // weekday 1, so at most one shift ever applies.
  if (day.weekday == 0) day = localTime(berlin, c.now() + (days + 1) * kDay);
  return day;
}

// A four-participant conversation under one Filing. It mixes plain posts, a PDF attachment, an
// inline image, and a post with its own Filing, and it ends in draftReply.
void websiteRelaunch(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing filing;
  filing.labels = {"work"};
  filing.labelSentCopy = true;
  // Only the first owner slot gets a project folder here. Other slots keep whatever the Filing
  // defaults to.
  filing.ownerFolder[0] = "Projects/Website";
  Conversation thread(c, "Website relaunch: timeline and next steps",
                      {&p.alex, &p.priya, &p.sam, &p.marcus}, filing);

  thread.post(
      p.alex, c.at(20, 9, 12),
      plainBody(
          "Hi Priya, hi Marcus,\n\n"
          "thanks again for the kick-off on Monday. As promised, here is where we stand:\n\n"
          "- Content freeze for the product pages: end of next week\n"
          "- Sam takes over the visual design (Sam, you're in Cc from now on)\n"
          "- Go-live target: before the trade fair, so roughly six weeks from now\n\n"
          "Could you send us the updated sitemap and a first estimate for the CMS migration?\n\n"
          "Best,\nAlex"));

  BodyContent sitemap = plainBody(
      "Hi Alex,\n\n"
      "sitemap v3 is attached. We merged \"Solutions\" and \"Industries\" into one section and "
      "moved the customer stories up a level; the old URLs get permanent redirects.\n\n"
      "Estimate for the CMS migration: 12 to 15 person-days, depending on how many of the old "
      "landing pages we keep. Details are on page 2.\n\n"
      "Cheers,\nPriya");
  // The Invoice layout is reused for a sitemap. The page counts add up: 7 + 9 + 12 + 6 = 34, the
  // total shown.
  Invoice plan{"Northwind Studio",
               "14 Shoreditch Yard, London E2 7DJ",
               "Sitemap",
               "v3",
               "Brightwave GmbH – Website relaunch",
               "Working draft",
               {{"Home, Product, Pricing", "7 pages"},
                {"Solutions & Industries (merged)", "9 pages"},
                {"Customer stories", "12 pages"},
                {"Company, Careers, Press", "6 pages"},
                {"CMS migration estimate", "12–15 days"}},
               "Total pages",
               "34",
               "Old URLs receive 301 redirects; see the redirect table in the shared folder.",
               c.at(20, 11, 0)};
  sitemap.attachments.push_back(pdfFile("Relaunch-Sitemap-v3.pdf", invoicePdf(plan)));
  thread.post(p.priya, c.at(20, 11, 40, "Europe/London"), std::move(sitemap));

  thread.post(
      p.sam, c.at(19, 8, 55),
      plainBody(
          "Morning all,\n\n"
          "happy to be on board! Two thoughts before I start on the layouts:\n\n"
          "1. The merged section needs a clear entry point on the homepage, otherwise the customer "
          "stories disappear again.\n"
          "2. Can we keep the current colour palette and only refresh the typography? That keeps "
          "the brand team calm.\n\n"
          "I'll share first mock-ups next week.\n\nSam"));

  // Two mock-ups of different sizes. The hero is shown inline through related, and the mobile one
  // is an ordinary attachment.
  const std::string hero = websiteMockupPng({37, 99, 235}, 480, 300);
  const std::string mobile = websiteMockupPng({16, 185, 129}, 180, 320);
  // The HTML refers to the hero image as cid:homepage-hero@…. That id must equal the third pngFile
  // argument below, or the inline reference has no part to point at.
  BodyContent mockups = richBody(
      "Hi everyone,\n\n"
      "here's the new homepage hero as discussed (inline below). The mobile version is attached "
      "separately so you can look at it full size.\n\n"
      "Feedback welcome until Thursday, then we'll move on to the product pages.\n\n"
      "Marcus",
      "<p><img src=\"cid:homepage-hero@northwind-studio.example\" width=\"480\" height=\"300\" "
      "alt=\"Homepage hero mock-up\" style=\"border:1px solid #e5e7eb;border-radius:6px\"></p>" +
          signatureHtml(p.marcus, "Art Director, Northwind Studio"));
  // related holds parts that the HTML refers to, while attachments holds standalone files. The
  // mobile image has no content id, so it is not referenced inline.
  mockups.related.push_back(
      pngFile("homepage-hero.png", hero, "homepage-hero@northwind-studio.example"));
  mockups.attachments.push_back(pngFile("mobile-mockup.png", mobile));
  thread.post(p.marcus, c.at(15, 16, 20, "Europe/London"), std::move(mockups));

  thread.post(
      p.alex, c.at(15, 18, 2),
      plainBody("Looks great, Marcus! Two small things:\n\n"
                "- the call to action should say \"Book a demo\" rather than \"Contact us\"\n"
                "- could the three cards link straight to the solution pages?\n\n"
                "Otherwise good to go from my side.\n\nAlex"));

  thread.post(
      p.priya, c.at(8, 10, 30, "Europe/London"),
      plainBody("Hi all,\n\n"
                "updated timeline after this week's review:\n\n"
                "  Week 1-2   Product pages, final copy\n"
                "  Week 3     CMS migration, redirects\n"
                "  Week 4     Accessibility review, load tests\n"
                "  Week 5     Content QA, sign-off\n"
                "  Week 6     Go-live\n\n"
                "We're on track. The only open point is the font licence (Sam?).\n\nPriya"));

  thread.post(
      p.sam, c.at(3, 9, 14),
      plainBody(
          "The font licence is sorted: the web licence covers up to 500k page views a month, which "
          "is plenty. Invoice goes to Brightwave directly.\n\nSam"));

  thread.post(
      p.marcus, c.at(1, 17, 45, "Europe/London"),
      plainBody(
          "Staging is up: https://staging.brightwave.example/ (user: preview, password in the "
          "usual vault entry).\n\n"
          "Known issues: the language switcher still points to the old pages, and the pricing "
          "table wraps oddly on small tablets. Both are fixed tomorrow.\n\nMarcus"));

  // Copies the thread filing, keeping ownerFolder and labelSentCopy, then adds the important
  // label, the flag and unseen. Only this post receives it, passed by pointer; the others use the
  // thread's filing.
  Filing checklist = filing;
  checklist.labels = {"work", "important"};
  checklist.flagged = true;
  checklist.seen = false;
  // minutesAgo(118) puts the checklist before the draft reply at minutesAgo(35), so the draft
  // follows the mail it answers.
  thread.post(
      p.priya, c.minutesAgo(118),
      plainBody("Hi Alex,\n\n"
                "here's the go-live checklist. Could you confirm the three items on your side by "
                "Thursday?\n\n"
                "[ ] Final sign-off on the legal pages (imprint, privacy)\n"
                "[ ] DNS change window agreed with IT\n"
                "[ ] Press release scheduled for launch day\n\n"
                "Thanks!\nPriya"),
      &checklist);

  thread.draftReply(
      p.alex, c.minutesAgo(35),
      plainBody(
          "Hi Priya,\n\n"
          "thanks for the checklist. Legal pages: signed off. DNS window: IT suggests Tuesday "
          "06:00-07:00, I'm waiting for"));
}

// Builds a timed event on a working day three or more days ahead and sends it with a text summary.
// The date text in subject and body is derived from that same day.
void relaunchInvitation(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  const CivilTime day = workdayAhead(c, 3);
  // 5 * 60 + 12 = 312 minutes back. It is reused as both event.stamp and the envelope date.
  const std::int64_t sent = c.minutesAgo(5 * 60 + 12);

  CalendarEvent event;
  event.uid = "relaunch-review-" + std::to_string(c.seed()) + "@brightwave.example";
  event.productId = "-//Brightwave//Team Calendar 4.2//EN";
  event.summary = "Go-live review: Website-Relaunch";
  event.location = "Brightwave HQ, Raum „Spree“, Torstraße 12, 10119 Berlin";
  event.description =
      "Agenda:\n1. Status of the go-live checklist (Priya)\n2. Staging walkthrough and open "
      "issues (Marcus)\n3. Launch communication, press release and social posts (Alex)\n"
      "4. Anything else\n\nDial-in for remote participants: https://meet.brightwave.example/"
      "relaunch-review – please join five minutes early so we can start on time.";
  // start takes its date from workdayAhead and then has its time set to 10:00:00. end copies
  // start, so it keeps the same date and the zero seconds, and then moves to 11:30.
  event.start = day;
  event.start.hour = 10;
  event.start.minute = 0;
  event.start.second = 0;
  event.end = event.start;
  event.end.hour = 11;
  event.end.minute = 30;
  // The zone named here is the one workdayAhead read the date in.
  event.timeZone = "Europe/Berlin";
  event.stamp = sent;
  event.organizer = {p.lena.name(), p.lena.email()};
  // The optional role for p.sam matches "(optional)" in the body text. p.juergen carries a role,
  // an accepted status and a false flag, and is also the envelope's last argument instead of a To
  // recipient.
  event.attendees = {
      {{p.alex.name(), p.alex.email()}},
      {{p.sam.name(), p.sam.email()}, "OPT-PARTICIPANT"},
      {{p.priya.name(), p.priya.email()}},
      {{p.juergen.name(), p.juergen.email()}, "REQ-PARTICIPANT", "ACCEPTED", false},
  };
  event.reminderMinutes = 15;

  // Month name, day and year come from day, but "10:00 – 11:30 (Europe/Berlin)" is typed in.
  // Changing the event's hours therefore also needs this text changed. whenText goes into both the
  // body and the subject.
  const std::string whenText = std::string(monthName(day.month, Language::English)) + " " +
                               std::to_string(day.day) + ", " + std::to_string(day.year) +
                               ", 10:00 – 11:30 (Europe/Berlin)";
  BodyContent body = richBody(
      "Lena Schröder has invited you to: Go-live review: Website-Relaunch\n\n"
      "When: " +
      whenText +
      "\n"
      "Where: Brightwave HQ, Raum „Spree“, Torstraße 12, 10119 Berlin\n"
      "Organizer: Lena Schröder\n"
      "Guests: Alex Demo, Sam Demo (optional), Priya Raman, Jürgen Müller\n\n"
      "Agenda: checklist status, staging walkthrough, launch communication.");
  body.calendar = writeInvitation(event);
  Filing filing;
  filing.labels = {"work"};
  filing.seen = false;
  c.send(
      c.envelope(p.lena, {&p.alex, &p.sam, &p.priya},
                 "Invitation: Go-live review: Website-Relaunch @ " + whenText, sent, {&p.juergen}),
      body, filing);
}

// Sends one contract mail with a PDF, addressed with an extra recipient and a read-notification
// request, filed as flagged, important and unseen.
void contractWithReceipt(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  const std::int64_t sent = c.minutesAgo(3 * 60 + 7);
  Envelope envelope =
      c.envelope(p.juergen, {&p.alex}, "Vertrag zur Unterschrift: Rahmenvertrag Northwind Studio",
                 sent, {&p.lena});
  // Sets the disposition-notification address to the sender's own address, so a read notification
  // would go back to the sender.
  envelope.dispositionNotificationTo = {p.juergen.address};
  // The Invoice layout is reused for a contract. Only § 3 carries an amount, and the other items
  // pass an empty string in the amount field.
  Invoice contract{"Brightwave GmbH",
                   "Torstraße 12, 10119 Berlin",
                   "Rahmenvertrag",
                   "RV-2207",
                   "Vertragspartner: Northwind Studio Ltd., London",
                   "Entwurf zur Unterschrift",
                   {{"§ 1 Gegenstand: Gestaltung und Umsetzung der Website", ""},
                    {"§ 2 Laufzeit: 12 Monate, Verlängerung um jeweils 6 Monate", ""},
                    {"§ 3 Vergütung nach Aufwand, Tagessatz", "980,00 €"},
                    {"§ 4 Nutzungsrechte: ausschließlich, zeitlich unbeschränkt", ""},
                    {"§ 5 Vertraulichkeit und Datenschutz", ""}},
                   "Budgetrahmen",
                   "48.000,00 €",
                   "Bitte auf Seite 1 unterschreiben und bis Freitag zurücksenden.",
                   sent};
  BodyContent body = plainBody(
      "Hallo Alex,\n\n"
      "anbei der Rahmenvertrag mit Northwind Studio in der finalen Fassung. Die Änderungen aus "
      "der Rechtsabteilung (§ 4 Nutzungsrechte, § 5 Datenschutz) sind eingearbeitet.\n\n"
      "Kannst du bitte bis Freitag unterschreiben? Die Gegenzeichnung aus London kommt dann "
      "direkt im Anschluss.\n\n"
      "Danke und viele Grüße\nJürgen\n\n"
      "-- \nJürgen Müller · Einkauf & Verträge\nBrightwave GmbH · Torstraße 12 · 10119 Berlin");
  body.attachments.push_back(pdfFile("Rahmenvertrag_Northwind_Studio.pdf", invoicePdf(contract)));
  Filing filing;
  filing.labels = {"work", "important"};
  filing.flagged = true;
  filing.seen = false;
  c.send(envelope, body, filing);
}

// A three-person conversation filed wholesale into "Archive" as already seen. Its first post
// carries a PDF comparison of the three offers.
void officeMoveInGerman(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing filing;
  filing.folder = "Archive";
  filing.labels = {"work"};
  filing.labelSentCopy = true;
  filing.seen = true;
  Conversation thread(c, "Angebot Büroumzug – drei Umzugsfirmen im Vergleich",
                      {&p.juergen, &p.alex, &p.lena}, filing);

  BodyContent offer = plainBody(
      "Hallo zusammen,\n\n"
      "wie besprochen habe ich drei Angebote für den Umzug in die Torstraße eingeholt. Die "
      "Übersicht hängt an; kurz zusammengefasst:\n\n"
      "- Umzüge Schäfer: 14.200 €, zwei Tage, inkl. Möbelmontage\n"
      "- Blaue Kiste: 11.900 €, drei Tage, Montage extra\n"
      "- Hauptstadt Logistik: 15.800 €, ein Wochenende, alles inklusive\n\n"
      "Ich tendiere zu Schäfer. Meinungen?\n\nGrüße\nJürgen");
  // The document is dated c.at(75, 9, 0), just before the post that carries it at c.at(75, 9, 20).
  Invoice comparison{"Brightwave GmbH",
                     "Einkauf",
                     "Angebotsvergleich",
                     "Büroumzug",
                     "Umzug Friedrichstraße → Torstraße",
                     "Stand: Angebote der letzten Woche",
                     {{"Umzüge Schäfer (2 Tage, inkl. Montage)", "14.200,00 €"},
                      {"Blaue Kiste (3 Tage, Montage extra)", "11.900,00 €"},
                      {"Hauptstadt Logistik (1 Wochenende)", "15.800,00 €"}},
                     "Empfehlung",
                     "Umzüge Schäfer",
                     "Alle Preise zzgl. MwSt.",
                     c.at(75, 9, 0)};
  offer.attachments.push_back(pdfFile("Angebot_Büroumzug.pdf", invoicePdf(comparison)));
  thread.post(p.juergen, c.at(75, 9, 20), std::move(offer));

  thread.post(
      p.alex, c.at(75, 11, 5),
      plainBody(
          "Hallo Jürgen,\n\n"
          "danke für den Vergleich! Schäfer passt, wenn die Montage wirklich inklusive ist. Können "
          "die auch am Wochenende? Unter der Woche wird es mit den Kundenterminen eng.\n\n"
          "Viele Grüße\nAlex"));

  thread.post(
      p.juergen, c.at(74, 14, 40),
      plainBody("Wochenende geht, kostet aber 1.100 € Aufschlag. Ich frage noch mal nach einem "
                "Rabatt.\n\nJürgen"));

  thread.post(
      p.lena, c.at(73, 8, 50),
      plainBody("Kurzer Einwurf: Die IT braucht mindestens einen Werktag für Netzwerk und Drucker. "
                "Samstag Umzug, Montag IT, Dienstag alle wieder da – würde das passen?\n\nLena"));

  thread.post(p.alex, c.at(73, 10, 15),
              plainBody("Klingt gut für mich. Jürgen, magst du Schäfer so beauftragen?\n\nAlex"));

  thread.post(
      p.juergen, c.at(68, 16, 30),
      plainBody("Beauftragt: Samstag, Montag IT, 600 € Rabatt auf den Wochenendaufschlag. Die "
                "Packanleitung schicke ich nächste Woche an alle.\n\nSchönes Wochenende!\nJürgen"));

  thread.post(
      p.lena, c.at(67, 9, 5),
      plainBody("Super, danke Jürgen! Ich plane die Umzugskartons für Freitag ein.\n\nLena"));
}

// Six chart values, each higher than the last (42 to 71), matching the body's "sixth month in a
// row". Both images are related parts, and their third pngFile arguments match the two cid:
// references in the HTML.
void dashboardWithInlineChart(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  const std::string chart = barChartPng({42, 48, 51, 57, 63, 71}, {37, 99, 235}, 520, 280);
  const std::string logo = logoPng({37, 99, 235}, {147, 197, 253}, 48);
  BodyContent body = richBody(
      "Hi Alex,\n\n"
      "here's this quarter's dashboard snapshot. Trial sign-ups grew for the sixth month in a "
      "row; conversion to paid is at 18.4 % (+2.1 points), mostly thanks to the new onboarding "
      "emails.\n\n"
      "Happy to walk the leadership team through it on Thursday.\n\n"
      "Dana",
      "<p><img src=\"cid:signups-chart@brightwave.example\" width=\"520\" height=\"280\" "
      "alt=\"Monthly trial sign-ups\"></p>"
      "<table role=\"presentation\" style=\"margin-top:16px\"><tr><td><img "
      "src=\"cid:brightwave-logo@brightwave.example\" width=\"48\" height=\"48\" "
      "alt=\"Brightwave\"></td><td style=\"padding-left:10px;color:#6b7280;font-size:12px\">"
      "Dana Whitfield<br>Head of Growth, Brightwave Inc. (New York)</td></tr></table>");
  body.related.push_back(pngFile("signups-chart.png", chart, "signups-chart@brightwave.example"));
  body.related.push_back(
      pngFile("brightwave-logo.png", logo, "brightwave-logo@brightwave.example"));
  Filing filing;
  filing.labels = {"work"};
  filing.flagged = true;
  c.send(c.envelope(p.dana, {&p.alex}, "Q3 numbers – dashboard snapshot 📈", c.at(6, 15, 40),
                    {&p.lena}),
         body, filing);
}

void allHandsAnnouncement(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  // The first 14 staff entries go to To and the rest to Cc. With 20 staff, for example, To gets 14
  // and then 15 after the insert, and Cc gets 6 plus the two appended below, making 8.
  std::vector<const Person*> to, cc;
  for (std::size_t i = 0; i < p.brightwaveStaff.size(); ++i) {
    (i < 14 ? to : cc).push_back(&p.brightwaveStaff[i]);
  }
  // Inserting at begin() + 3 requires To to hold at least three entries already, which means
  // brightwaveStaff needs three or more members.
  to.insert(to.begin() + 3, &p.alex);
  cc.push_back(&p.lena);
  cc.push_back(&p.juergen);
  Filing filing;
  filing.labels = {"work"};
  c.send(c.envelope(p.felix, to, "All-hands: office move, new seating plan and parking permits",
                    c.at(10, 8, 30), cc),
         richBody("Hallo zusammen, hi everyone,\n\n"
                  "the move to Torstraße happens on Saturday in two weeks. What you need to "
                  "know:\n\n"
                  "1. Pack your desk by Friday 15:00. Boxes and labels are in the kitchen.\n"
                  "2. The new seating plan is on the intranet; teams sit together by floor.\n"
                  "3. Parking permits for the new garage: please register by Wednesday.\n"
                  "4. Monday is IT day – work from home, the office opens again on Tuesday.\n\n"
                  "Questions? Just reply to me directly, not to all 25 people. 😉\n\n"
                  "Felix\nOffice Management"),
         filing);
}

// A single plain mail whose main feature is its very long subject line; the Filing adds only the
// work label.
void longSubjectFromLena(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing filing;
  filing.labels = {"work"};
  c.send(c.envelope(p.lena, {&p.alex},
                    "Feedback round 2 on the onboarding flow, the pricing page copy, the "
                    "accessibility audit findings and the open questions about the cookie banner "
                    "that legal raised last Thursday",
                    c.at(4, 16, 55)),
         plainBody("Hi Alex,\n\n"
                   "sorry for the long subject, I wanted everything in one place:\n\n"
                   "Onboarding: steps 2 and 3 can be merged; users skip the tour anyway.\n"
                   "Pricing copy: \"per seat\" confuses people, suggest \"per team member\".\n"
                   "Accessibility: contrast issues on the grey buttons, focus order in the "
                   "sign-up form.\n"
                   "Cookie banner: legal wants the reject button as visible as accept.\n\n"
                   "Can we go through it tomorrow after stand-up?\n\nLena"),
         filing);
}

void tokyoTalkProposal(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing filing;
  filing.labels = {"work"};
  filing.labelSentCopy = true;
  // Puts the same folder name into two owner slots, unlike the other scenarios in this file, which
  // set one slot by index.
  filing.ownerFolder = {"Projects", "Projects"};
  Conversation thread(c, "Talk proposal for Tokyo Design Week / 東京デザインウィーク",
                      {&p.hanako, &p.sam, &p.alex}, filing);
  // Posts from p.hanako pass "Asia/Tokyo" to c.at. The replies use the shorter form, and the first
  // arguments fall from 31 to 27 along the thread.
  thread.post(
      p.hanako, c.at(31, 10, 5, "Asia/Tokyo"),
      plainBody(
          "Dear Sam, dear Alex,\n\n"
          "こんにちは from Tokyo! We would be delighted if you could give a joint talk at Tokyo "
          "Design Week about how product and design teams work together on a relaunch.\n\n"
          "The slot is 30 minutes plus questions, in English. We cover travel and two nights at "
          "the hotel.\n\n"
          "よろしくお願いします。\nHanako Yamada (山田 花子)\nProgramme team, Sakura Labs"));
  thread.post(
      p.sam, c.at(30, 9, 40),
      plainBody(
          "Dear Hanako,\n\n"
          "ありがとうございます – what a lovely invitation! I'd love to. Alex, shall we?\n\nSam"));
  thread.post(
      p.alex, c.at(30, 12, 10),
      plainBody(
          "Count me in! Working title: \"Six weeks to a new website – what product and design "
          "learned from each other\".\n\nAlex"));
  thread.post(
      p.hanako, c.at(29, 9, 30, "Asia/Tokyo"),
      plainBody(
          "Wonderful! I have put you in the programme for the second day, 14:00. Could you send a "
          "short abstract (about 80 words) and a photo by the end of the month?\n\nHanako"));
  thread.post(
      p.sam, c.at(27, 17, 20),
      plainBody(
          "Abstract is below, photo follows from Alex.\n\n"
          "\"Relaunching a website in six weeks means product and design have to decide together, "
          "every day. We show how we cut the sitemap in half, why we kept the old colours, and "
          "which rituals kept the project calm.\"\n\nSam"));
}

// One standalone mail filed into "Archive" with the work label and no seen setting.
void colleaguesAbroad(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing archived;
  archived.folder = "Archive";
  archived.labels = {"work"};
  c.send(c.envelope(p.soren, {&p.alex}, "Nordlys workshop in København – agenda and hotel tips",
                    c.at(18, 13, 25, "Europe/Copenhagen")),
         plainBody("Hej Alex,\n\n"
                   "here's the agenda for our workshop in Copenhagen:\n\n"
                   "Day 1  09:30  Welcome at Nordlys, Nørrebrogade 52\n"
                   "       13:00  Smørrebrød lunch (vegetarian options, promise)\n"
                   "       14:00  Customer journey mapping\n"
                   "Day 2  09:30  Prioritisation and roadmap\n\n"
                   "Hotel tip: Hotel Ørsted is a ten-minute walk. Bring a rain jacket!\n\n"
                   "Vi ses,\nSøren"),
         archived);
}

// Two units: a conversation filed into a project folder in owner slot 1, then an unrelated mail
// sent with its own labels-only Filing.
void samsClients(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing filing;
  filing.labels = {"work"};
  filing.labelSentCopy = true;
  filing.ownerFolder[1] = "Projects/Aegean Tiles";
  Conversation thread(c, "Logo concepts for Aegean Tiles / Λογότυπο", {&p.nikos, &p.sam}, filing);
  thread.post(
      p.nikos, c.at(26, 11, 20, "Europe/Athens"),
      plainBody(
          "Γεια σου Sam,\n\n"
          "we are a small family business in Thessaloniki making hand-painted tiles, and we need a "
          "new logo for our online shop. A friend at Brightwave recommended you.\n\n"
          "Budget and timeline are flexible. Would you have time for a call next week?\n\n"
          "Ευχαριστώ,\nΝίκος Παπαδόπουλος\nAegean Tiles"));
  thread.post(
      p.sam, c.at(25, 9, 5),
      plainBody(
          "Γεια σου Nikos,\n\nthanks for reaching out – I love hand-painted tiles! Tuesday or "
          "Wednesday afternoon would work for a call.\n\nSam"));
  BodyContent concepts = plainBody(
      "Hi Nikos,\n\nas discussed, two first directions: \"Wave\" (a single brush stroke) and "
      "\"Sun\" (a tile pattern in a circle). Both attached as PNG. Looking forward to your "
      "thoughts!\n\nSam");
  concepts.attachments.push_back(
      pngFile("aegean-wave.png", logoPng({3, 105, 161}, {186, 230, 253}, 160)));
  concepts.attachments.push_back(
      pngFile("aegean-sun.png", logoPng({217, 119, 6}, {254, 243, 199}, 160)));
  thread.post(p.sam, c.at(16, 16, 40), std::move(concepts));
  thread.post(
      p.nikos, c.at(15, 10, 15, "Europe/Athens"),
      plainBody(
          "Sam, these are beautiful! My sister prefers \"Sun\", I like \"Wave\". Could you try "
          "\"Wave\" in the terracotta colour of the sun version?\n\nΝίκος"));
  // Copies the thread filing and marks only this last post unseen. Earlier posts keep the thread's
  // setting.
  Filing latest = filing;
  latest.seen = false;
  thread.post(
      p.nikos, c.at(0, 9, 5, "Europe/Athens"),
      plainBody(
          "Καλημέρα Sam! One more idea: could the logo also work as a stamp for the tile boxes? "
          "Then we would order it in two sizes.\n\nΝίκος"),
      &latest);

  c.assembly().beginUnit();
  // This Filing sets labels only, so this mail gets neither labelSentCopy nor an owner folder.
  Filing inbox;
  inbox.labels = {"work"};
  c.send(
      c.envelope(p.chloe, {&p.sam}, "Atelier Lumière – brief pour la nouvelle identité visuelle",
                 c.at(2, 14, 35, "Europe/Paris")),
      plainBody("Bonjour Sam,\n\n"
                "suite à notre échange, voici le brief pour la nouvelle identité de l'atelier :\n\n"
                "- un logo sobre, élégant, qui évoque la lumière naturelle\n"
                "- une palette de couleurs chaudes (ocre, crème, bleu ardoise)\n"
                "- des modèles pour cartes de visite et réseaux sociaux\n\n"
                "Nous aimerions lancer le projet début du mois prochain. Qu'en pensez-vous ?\n\n"
                "Bien cordialement,\nChloé Dubois\nAtelier Lumière, Lyon"),
      inbox);
}

}  // namespace

// Runs each of the ten work scenarios once, in this listed order, on the same composer. The order
// differs from the order in which the functions are defined.
void writeWorkShowcase(MailComposer& c) {
  websiteRelaunch(c);
  relaunchInvitation(c);
  contractWithReceipt(c);
  dashboardWithInlineChart(c);
  officeMoveInGerman(c);
  allHandsAnnouncement(c);
  longSubjectFromLena(c);
  samsClients(c);
  tokyoTalkProposal(c);
  colleaguesAbroad(c);
}

}  // namespace quorvel::demo
