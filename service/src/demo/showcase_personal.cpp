// Alex's and Sam's private mail: a trip to Lisbon planned with friends, an all-day invitation,
// a booking forwarded as an attachment, notes and photos between the two mailboxes, family in
// German, drafts and scheduled messages.
#include "calendar_invite.hpp"
#include "civil_time.hpp"
#include "demo_pictures.hpp"
#include "mail_content.hpp"
#include "mail_text.hpp"
#include "showcase_mail.hpp"

namespace quorvel::demo {
namespace {

constexpr std::int64_t kDay = 86400;

void lisbonTrip(MailComposer& c) {
  const Cast& p = c.cast();
  // Each scenario in these files calls beginUnit on the composer's assembly before it creates any
  // Conversation or sends anything.
  c.assembly().beginUnit();
  // This Filing goes to the Conversation constructor, so its labels and labelSentCopy setting
  // apply to the whole thread rather than to one post.
  Filing filing;
  filing.labels = {"travel", "family"};
  filing.labelSentCopy = true;
  Conversation thread(c, "Lisbon weekend ✈️ – who's in?", {&p.tom, &p.alex, &p.sam, &p.maria},
                      filing);

  thread.post(
      p.tom, c.at(41, 19, 30),
      plainBody(
          "Hi you three,\n\n"
          "remember our plan to go back to Lisbon? Flights are cheap at the end of next month. "
          "Long weekend, Friday to Monday, Alfama again?\n\nTom"));
  thread.post(
      p.maria, c.at(41, 21, 2, "Europe/Lisbon"),
      plainBody(
          "YES. I can host you for dinner on Saturday, I finally have a table big enough. 😄\n\n"
          "Maria"));
  thread.post(p.sam, c.at(40, 7, 45),
              plainBody("In! Alex too, I just asked across the breakfast table.\n\nSam"));
  thread.post(
      p.alex, c.at(40, 8, 3),
      plainBody(
          "Confirmed from the other side of the breakfast table. I'll look for an apartment for "
          "the three of us.\n\nAlex"));

  // The photo post builds its body first, pushes attachments onto it, and only then moves it into
  // post, so the attachments travel with the message.
  BodyContent photos = plainBody(
      "Some memories from last time to get us in the mood – the view from the miradouro and "
      "the famous tram.\n\nTom");
  // The two images are seeded with c.seed() + 1 and c.seed() + 2. They differ from each other and
  // change with the seed: seed 10 gives 11 and 12.
  photos.attachments.push_back(pngFile("miradouro.png", landscapePng(c.seed() + 1, 360, 240)));
  photos.attachments.push_back(pngFile("tram-28.png", landscapePng(c.seed() + 2, 360, 240)));
  thread.post(p.tom, c.at(39, 20, 15), std::move(photos));

  thread.post(
      p.maria, c.at(35, 12, 30, "Europe/Lisbon"),
      plainBody(
          "Restaurant tip for Friday: Taberna da Rua das Flores. No reservations, so we should be "
          "there by 19:00.\n\nMaria"));
  thread.post(
      p.alex, c.at(12, 20, 40),
      plainBody(
          "Apartment booked: Casa Alfama, three nights, two bedrooms, terrace. Confirmation is "
          "coming to you separately, Sam.\n\nAlex"));
  thread.post(p.tom, c.at(12, 21, 5), plainBody("Perfect. Flights are booked too!\n\nTom"));
  thread.post(
      p.sam, c.at(6, 18, 10),
      plainBody(
          "Packing list so far: sunscreen, good shoes for the hills, and Tom's camera.\n\nSam"));
  thread.post(
      p.maria, c.at(5, 9, 25, "Europe/Lisbon"),
      plainBody(
          "It's 24 °C here this week. Bring light jackets for the evenings. Can't wait! ❤️\n\n"
          "Maria"));
  thread.post(
      p.tom, c.at(3, 22, 10),
      plainBody("Check-in for the flight opens on Wednesday. Who's taking care of the airport "
                "transfer?\n\nTom"));
}

// Sends a single invitation that carries both a plain-text body and a calendar part built from a
// CalendarEvent. The uid embeds c.seed(), so each seed yields a distinct event identifier.
void lisbonAllDayInvitation(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  // The same sent value becomes the event's stamp and the envelope date, so both report one
  // instant.
  const std::int64_t sent = c.at(6, 21, 40);
  CalendarEvent event;
  event.uid = "lisbon-weekend-" + std::to_string(c.seed()) + "@mailbox.example";
  event.productId = "-//Mailbox.example//Calendar 2.1//EN";
  event.summary = "Lisbon weekend 🇵🇹";
  event.location = "Casa Alfama, Rua de São Miguel 18, Lisboa";
  event.description =
      "Flights: Friday morning out, Monday evening back.\nDinner at Maria's on "
      "Saturday.";
  event.allDay = true;
  // Start and end are both read in Berlin local time from c.now(), at 24 and 28 days ahead. The 28
  // − 24 = 4 day span is what the body text calls "four days".
  event.start = localTime(timeZone("Europe/Berlin"), c.now() + 24 * kDay);
  event.end = localTime(timeZone("Europe/Berlin"), c.now() + 28 * kDay);
  event.stamp = sent;
  event.organizer = {p.tom.name(), p.tom.email()};
  // Three attendees. The first two give only name and email and take the remaining defaults. The
  // third also sets a role, a status and a false flag, and that same person is passed as the
  // envelope's last argument instead of in the To list.
  event.attendees = {{{p.alex.name(), p.alex.email()}},
                     {{p.sam.name(), p.sam.email()}},
                     {{p.maria.name(), p.maria.email()}, "REQ-PARTICIPANT", "ACCEPTED", false}};
  BodyContent body = plainBody(
      "Tom Becker invites you to \"Lisbon weekend 🇵🇹\" (all day, four days).\n\n"
      "So it's in everyone's calendar. See you at the airport!");
  // writeInvitation turns the event into the body's calendar part. The plain text set above stays
  // as the readable part of the same message.
  body.calendar = writeInvitation(event);
  Filing filing;
  filing.labels = {"travel"};
  c.send(c.envelope(p.tom, {&p.alex, &p.sam}, "Invitation: Lisbon weekend 🇵🇹 (all day)", sent,
                    {&p.maria}),
         body, filing);
}

// Two sends share one Filing. The first is the original booking mail, with an HTML newsletter body
// and a PDF receipt. The second is a short note that embeds that original as a forwarded message.
void bookingForwardedAsAttachment(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  const std::int64_t booked = c.at(12, 20, 31);
  Newsletter confirmation{
      "Casa Alfama Lisboa",
      "#b45309",
      "Your booking is confirmed",
      "Olá Alex! Thank you for booking Casa Alfama. We look forward to welcoming you.",
      "https://img.casa-alfama.example/terrace-sunset.jpg",
      {{"Check-in", "Friday from 15:00 – self check-in code follows 24 hours before arrival.",
        "https://img.casa-alfama.example/door.jpg", "https://casa-alfama.example/arrival"},
       {"Your apartment", "Two bedrooms, terrace with a view over the river, 3 nights.",
        "https://img.casa-alfama.example/living-room.jpg", "https://casa-alfama.example/apt/2"}},
      "https://open.casa-alfama.example/o/ca48213.gif",
      "https://casa-alfama.example/unsubscribe",
      "Casa Alfama · Rua de São Miguel 18 · 1100-544 Lisboa · Portugal"};
  BodyContent body = newsletterBody(confirmation);
  // The receipt lines add up: 3 × 128,00 = 384,00; 3 × 3 × 2,00 = 18,00; 384,00 + 45,00 + 18,00 =
  // 447,00, which is the total shown. The last field passes booked, the same instant used as the
  // original envelope's date.
  Invoice receipt{"Casa Alfama Lisboa",
                  "Rua de São Miguel 18, 1100-544 Lisboa",
                  "Booking confirmation",
                  "CA-48213",
                  "Guest: Alex Demo (3 adults)",
                  "3 nights, check-out Monday 11:00",
                  {{"Apartment \"Terraço\", 3 nights × 128,00 €", "384,00 €"},
                   {"Cleaning fee", "45,00 €"},
                   {"City tax (3 guests × 3 nights × 2,00 €)", "18,00 €"}},
                  "Total paid",
                  "447,00 €",
                  "Free cancellation until 7 days before arrival.",
                  booked};
  // The PDF is attached before both send and write, so the delivered original and the copy
  // embedded in the forward both carry it.
  body.attachments.push_back(pdfFile("Booking-CA-48213.pdf", invoicePdf(receipt)));
  Envelope original =
      c.envelope(p.casaLisboa, {&p.alex}, "Booking confirmed – Casa Alfama, 3 nights", booked);
  Filing filing;
  filing.labels = {"travel"};
  // seen = true is meant only for the original. It is cleared again before the forward is sent.
  filing.seen = true;
  c.send(original, body, filing);

  BodyContent forward = plainBody(
      "Here's the booking confirmation with the check-in details, so you have it on your phone "
      "too.\n\nAlex");
  // c.write renders the original envelope and body into the message that is embedded in the
  // forward. The body still holds the PDF at this point.
  forward.forwardedMessage = c.write(original, body);
  forward.forwardedFilename = "Booking confirmed - Casa Alfama.eml";
  // filing is reused for the forward. Clearing seen keeps the original's read state from carrying
  // over, and labelSentCopy is switched on only from here on.
  filing.seen.reset();
  filing.labelSentCopy = true;
  // The forward's timestamp c.at(12, 20, 52) shares its first two arguments with booked, c.at(12,
  // 20, 31), and comes after it. The subject comes from forwardSubject applied to the original's
  // subject.
  c.send(c.envelope(p.alex, {&p.sam}, forwardSubject(p.alex, original.subject), c.at(12, 20, 52)),
         forward, filing);
}

// Two units in one scenario: first a three-post conversation under one Filing, then a separate
// photo mail with its own Filing and no thread.
void notesBetweenMailboxes(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing filing;
  filing.labels = {"family"};
  Conversation keys(c, "Keys, groceries & Saturday", {&p.sam, &p.alex}, filing);
  keys.post(
      p.sam, c.at(1, 12, 48),
      plainBody("Hey,\n\nI left the spare keys with Mrs. Kowalski downstairs. Could you pick up "
                "groceries on your way home? Oat milk, tomatoes, basil, the good bread.\n\n"
                "And Saturday: Tom's birthday drinks at 8. 🎂\n\nSam"));
  keys.post(p.alex, c.at(1, 13, 5),
            plainBody("On it. Anything for Tom? I'd say a book about Lisbon.\n\nA."));
  keys.post(p.sam, c.at(1, 13, 20), plainBody("Perfect idea. ❤️"));

  c.assembly().beginUnit();
  BodyContent photos = plainBody(
      "The three best ones from Sunday at the lake. The second one is my new phone "
      "background.\n\nSam");
  // Filenames count from 1 (lake-1 to lake-3), while the image seeds are c.seed() * 7 + i for i =
  // 0, 1, 2. Seed 5 gives 35, 36 and 37.
  for (int i = 0; i < 3; ++i) {
    photos.attachments.push_back(pngFile("lake-" + std::to_string(i + 1) + ".png",
                                         landscapePng(c.seed() * 7 + i, 320, 200)));
  }
  // A separate Filing, so flagging the photo mail does not touch the thread's filing above.
  Filing photoFiling;
  photoFiling.labels = {"family"};
  photoFiling.flagged = true;
  c.send(c.envelope(p.sam, {&p.alex}, "Photos from Sunday 📷", c.at(9, 19, 2)), photos, photoFiling);
}

// A two-person conversation whose posts alternate between the two participants. labelSentCopy is
// set, as in the other thread scenarios.
void familyInGerman(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing filing;
  filing.labels = {"family"};
  filing.labelSentCopy = true;
  Conversation thread(c, "Omas 80. Geburtstag – Planung", {&p.ingrid, &p.alex}, filing);
  thread.post(
      p.ingrid, c.at(14, 18, 30),
      plainBody(
          "Hallo mein Schatz,\n\n"
          "Oma wird ja im nächsten Monat 80! Wir wollen im Gasthof „Zur Linde“ feiern, Sonntag "
          "um 12 Uhr. Kommt ihr beide? Sam ist natürlich herzlich eingeladen.\n\n"
          "Könntest du eine kleine Rede vorbereiten? Du kannst das so schön.\n\n"
          "Liebe Grüße\nMama"));
  thread.post(
      p.alex, c.at(13, 20, 15),
      plainBody("Hallo Mama,\n\n"
                "natürlich kommen wir! Die Rede übernehme ich gern. Soll ich ein paar alte Fotos "
                "heraussuchen? Ich könnte ein kleines Fotobuch drucken lassen.\n\n"
                "Liebe Grüße, auch von Sam\nAlex"));
  thread.post(
      p.ingrid, c.at(13, 21, 2),
      plainBody(
          "Ein Fotobuch wäre wunderbar! Im Keller liegen noch die Alben von Opa. Ich suche sie "
          "am Wochenende heraus.\n\nMama"));
  thread.post(p.alex, c.at(11, 9, 45),
              plainBody("Super, dann hole ich sie nächsten Samstag ab. Bis dann!\n\nAlex"));
}

// Saves two drafts and schedules two messages. Both scheduled send times are rebuilt from a Berlin
// calendar date plus a fixed wall-clock time.
void draftsAndScheduled(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing family;
  family.labels = {"family"};
  // 26 * 60 = 1560 minutes, so this draft is dated 26 hours back. The second draft, 3 * 60 + 20 =
  // 200 minutes back, is saved with no Filing argument.
  c.saveDraft(c.envelope(p.alex, {&p.sam}, "Ideas for Maria's birthday 🎁", c.minutesAgo(26 * 60)),
              plainBody("- the cooking class in Alfama?\n- a print of Tom's tram photo\n"
                        "- concert tickets (Fado?)\n\nWhat do you think"),
              family);
  c.saveDraft(c.envelope(p.sam, {&p.nikos}, "Quote for the Aegean Tiles logo package",
                         c.minutesAgo(3 * 60 + 20)),
              plainBody("Hi Nikos,\n\nas promised, here is my quote for the logo package:\n\n"
                        "- Logo in three variants\n- Colour palette and type pairing\n"
                        "- Short brand guide (8 pages)\n\n"));

  const TimeZoneInfo& berlin = timeZone("Europe/Berlin");
  // The date two days ahead is read in Berlin local time, and unixFromLocal then rebuilds the
  // instant at 08:00 on that date. The scheduled time therefore lands on 08:00 Berlin whatever
  // time of day c.now() is.
  const CivilTime inTwoDays = localTime(berlin, c.now() + 2 * kDay);
  c.schedule(
      c.envelope(p.alex, {&p.maria}, "Happy birthday, Maria! 🎂",
                 unixFromLocal(berlin, inTwoDays.year, inTwoDays.month, inTwoDays.day, 8, 0)),
      plainBody("Dear Maria,\n\nhappy birthday from Berlin! Only a few weeks until we "
                "celebrate properly in Lisbon. Have a wonderful day!\n\n"
                "Big hug,\nAlex & Sam"));
  // The same approach as inTwoDays, one day ahead; the invoice below is scheduled for 07:30 Berlin
  // time on that date.
  const CivilTime tomorrow = localTime(berlin, c.now() + kDay);
  BodyContent invoice = plainBody(
      "Hi Lena,\n\nplease find attached my invoice for the website design work of the last "
      "four weeks.\n\nBest regards,\nSam");
  // The amounts agree: 9 × 720,00 = 6.480,00; 6.480,00 + 390,00 = 6.870,00; 19 % of 6.870,00 =
  // 1.305,30; 6.870,00 + 1.305,30 = 8.175,30. The final field is c.now().
  Invoice document{"Sam Demo – Design",
                   "Kastanienallee 7, 10435 Berlin",
                   "Invoice",
                   "SD-0142",
                   "Brightwave GmbH, Torstraße 12, 10119 Berlin",
                   "Payable within 14 days",
                   {{"Website relaunch: visual design, 9 days × 720,00 €", "6.480,00 €"},
                    {"Font licence (passed through)", "390,00 €"},
                    {"VAT 19 %", "1.305,30 €"}},
                   "Total",
                   "8.175,30 €",
                   "IBAN DE00 1234 5678 9012 3456 78 · Thank you!",
                   c.now()};
  invoice.attachments.push_back(pdfFile("Invoice-SD-0142.pdf", invoicePdf(document)));
  c.schedule(c.envelope(p.sam, {&p.lena}, "Invoice SD-0142 – Brightwave website design",
                        unixFromLocal(berlin, tomorrow.year, tomorrow.month, tomorrow.day, 7, 30)),
             invoice);
}

// One Filing with folder "snoozed", seen and snoozeUntil covers the whole conversation. It ends in
// draftReply, so the thread's last entry is an unsent reply.
void oliverAndSnooze(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing snoozed;
  snoozed.folder = "snoozed";
  snoozed.seen = true;
  // The snooze target is the instant from c.at(0, 8, 0) pushed forward by 2 × 86400 seconds.
  snoozed.snoozeUntil = c.at(0, 8, 0) + 2 * kDay;
  Conversation thread(c, "Call this weekend? Mum's visit in spring", {&p.oliver, &p.sam}, snoozed);
  thread.post(p.oliver, c.at(5, 19, 50, "Europe/London"),
              plainBody("Hi Sam,\n\nMum wants to visit you two in spring. Can we have a quick "
                        "call this weekend to sort out dates? Saturday afternoon works for "
                        "me.\n\nOli"));
  thread.draftReply(p.sam, c.at(4, 22, 10),
                    plainBody("Hi Oli,\n\nthe second weekend works for us. Alex suggests"));
}

}  // namespace

// Runs each of the seven personal scenarios once, in this order, on the same composer; each one
// begins its own unit.
void writePersonalShowcase(MailComposer& c) {
  lisbonTrip(c);
  lisbonAllDayInvitation(c);
  bookingForwardedAsAttachment(c);
  notesBetweenMailboxes(c);
  familyInGerman(c);
  draftsAndScheduled(c);
  oliverAndSnooze(c);
}

}  // namespace quorvel::demo
