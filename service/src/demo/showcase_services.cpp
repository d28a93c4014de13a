// Mail from companies: newsletters with remote images and tracking pixels, an HTML-only order
// confirmation, an invoice filed under Receipts, junk, and mail waiting in the snooze folder.
#include "civil_time.hpp"
#include "demo_pictures.hpp"
#include "mail_content.hpp"
#include "mail_text.hpp"
#include "showcase_mail.hpp"

namespace quorvel::demo {
namespace {

// Seconds in one day, 24 × 60 × 60. Below it is used only in multiples added to or subtracted from
// composer instants.
constexpr std::int64_t kDay = 86400;

// Builds a newsletter whose tracking-image and unsubscribe URLs both end in the same id, so both
// change with the seed.
void northwindSale(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  // The id is the seed's decimal digits followed by "a7", so seed 42 gives "42a7".
  const std::string id = std::to_string(c.seed()) + "a7";
  Newsletter sale{
      "Northwind Outdoor",
      "#15803d",
      "Members' Sale: up to 40 % off tents & packs",
      "Hi Alex, the trails are calling. For one week only, our best-selling gear is up to 40 % "
      "off for members – with free shipping on everything.",
      "https://img.northwind-outdoor.example/campaigns/members-sale/hero.jpg",
      {{"Ridgeline 2 tent", "Three-season, 1.9 kg, sets up in four minutes. Now 239 € (was 349 €).",
        "https://img.northwind-outdoor.example/products/ridgeline-2.jpg",
        "https://northwind-outdoor.example/p/ridgeline-2?utm_source=newsletter"},
       {"Fjell 38 backpack", "Our lightest trekking pack with a ventilated back. Now 119 €.",
        "https://img.northwind-outdoor.example/products/fjell-38.jpg",
        "https://northwind-outdoor.example/p/fjell-38?utm_source=newsletter"},
       {"Trail guide: Sächsische Schweiz", "Five day hikes between sandstone towers, with maps.",
        "https://img.northwind-outdoor.example/journal/saxon-switzerland.jpg",
        "https://northwind-outdoor.example/journal/saxon-switzerland"}},
      "https://t.northwind-outdoor.example/open/" + id + ".gif",
      "https://northwind-outdoor.example/unsubscribe/" + id,
      "Northwind Outdoor GmbH · Alte Jakobstraße 80 · 10179 Berlin"};
  Envelope envelope = c.envelope(p.northwind, {&p.alex},
                                 "🎉 Members' Sale: up to 40 % off tents & packs", c.minutesAgo(25));
  // listHeaders takes the list domain and the unsubscribe URL. The URL is read back from the sale
  // struct rather than rebuilt from id.
  envelope.extraHeaders =
      listHeaders("members.news.northwind-outdoor.example", sale.unsubscribeUrl);
  Filing filing;
  filing.labels = {"newsletters"};
  // seen is set to false explicitly rather than left at the Filing default.
  filing.seen = false;
  c.send(envelope, newsletterBody(sale), filing);
}

// Sends the current issue under a label, then reuses the same Newsletter struct to send the
// previous issue straight into Trash.
void weeklyByteDigest(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Newsletter digest{
      "The Weekly Byte",
      "#7c3aed",
      "Issue 212: the quiet return of server-rendered pages",
      "Good morning! This week: why teams are moving rendering back to the server, a field "
      "guide to colour contrast, and the best typography talks of the season.",
      "https://cdn.weeklybyte.example/issues/212/cover.png",
      {{"Server rendering is back", "Smaller bundles, faster first paint, simpler caching.",
        "https://cdn.weeklybyte.example/issues/212/ssr.png",
        "https://weeklybyte.example/212/server-rendering"},
       {"Contrast in practice", "How to pass accessibility audits without a grey-on-grey UI.",
        "https://cdn.weeklybyte.example/issues/212/contrast.png",
        "https://weeklybyte.example/212/contrast"},
       {"Type talks of the season", "Six talks about variable fonts you should not miss.",
        "https://cdn.weeklybyte.example/issues/212/type.png",
        "https://weeklybyte.example/212/type-talks"}},
      "https://pixel.weeklybyte.example/o.gif?i=212&u=" + std::to_string(c.seed()),
      "https://weeklybyte.example/unsubscribe?u=" + std::to_string(c.seed()),
      "The Weekly Byte · 228 Park Ave S · New York, NY 10003"};
  Envelope envelope = c.envelope(
      p.weeklyByte, {&p.sam}, "The Weekly Byte #212: server rendering is back", c.minutesAgo(50));
  envelope.extraHeaders = listHeaders("digest.weeklybyte.example", digest.unsubscribeUrl);
  // Only the first envelope sets replyTo and list headers. The second send builds a fresh envelope
  // without either.
  envelope.replyTo = {{"The Weekly Byte editors", "editors@weeklybyte.example"}};
  Filing filing;
  filing.labels = {"inspiration"};
  filing.seen = false;
  c.send(envelope, newsletterBody(digest), filing);

  // Last week's issue went to Trash unread.
  Filing trashed;
  // The older issue is filed directly into Trash, with trashedAt set to two days (2 × 86400
  // seconds) before c.now(), and no labels.
  trashed.folder = "Trash";
  trashed.trashedAt = c.now() - 2 * kDay;
  // Only the headline changes. This happens after the first send has already built its body from
  // digest, so that message is unaffected. Cover image, items, tracking URL and unsubscribe URL
  // all carry over unchanged into the second body.
  digest.headline = "Issue 211: design tokens without the hype";
  c.send(c.envelope(p.weeklyByte, {&p.sam}, "The Weekly Byte #211: design tokens without the hype",
                    c.at(7, 7, 0, "America/New_York")),
         newsletterBody(digest), trashed);
}

// Only body.html is filled and body.text is never set, so this message has no plain-text part of
// its own.
void orderConfirmationHtmlOnly(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  BodyContent body;
  // The table rows add up: 34,99 + 19,90 = 54,89, the total shown. The markup also holds a remote
  // logo and a 1 × 1 remote image.
  body.html = htmlDocument(
      "<div style=\"max-width:560px;margin:0 auto\">"
      "<img src=\"https://static.kaufhaus-nord.example/logo.png\" width=\"160\" height=\"40\" "
      "alt=\"Kaufhaus Nord\">"
      "<h2>Ihre Bestellung Nr. 48213 ist unterwegs 📦</h2>"
      "<p>Hallo Alex Demo,</p><p>gute Nachrichten: Ihr Paket hat unser Lager verlassen und wird "
      "voraussichtlich <b>übermorgen</b> zugestellt.</p>"
      "<table cellpadding=\"6\" style=\"border-collapse:collapse;width:100%\">"
      "<tr style=\"background:#f3f4f6\"><th align=\"left\">Artikel</th><th align=\"right\">"
      "Preis</th></tr>"
      "<tr><td>Espressokocher „Bialetti-Stil“, 6 Tassen</td><td align=\"right\">34,99 €</td></tr>"
      "<tr><td>Leinen-Geschirrtücher, 3er-Set</td><td align=\"right\">19,90 €</td></tr>"
      "<tr><td><b>Gesamt</b></td><td align=\"right\"><b>54,89 €</b></td></tr></table>"
      "<p><a href=\"https://kaufhaus-nord.example/sendung/48213\">Sendung verfolgen</a></p>"
      "<img src=\"https://kaufhaus-nord.example/px/48213.gif\" width=\"1\" height=\"1\" alt=\"\">"
      "</div>");
  // Filed into "Receipts" with the finance label and no seen setting.
  Filing filing;
  filing.folder = "Receipts";
  filing.labels = {"finance"};
  c.send(c.envelope(p.kaufhaus, {&p.alex}, "Ihre Bestellung Nr. 48213 ist unterwegs 📦",
                    c.at(2, 10, 12)),
         body, filing);
}

// The invoice number and billing period are derived from the send instant. civilFromUnix splits
// sent into calendar fields, and the number is "CN-" + year + "-" + (1000 + month × 37). Month 3
// gives suffix 1111 and month 12 gives 1444, so months 1 to 12 span 1037 to 1444.
void cloudInvoice(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  const std::int64_t sent = c.at(9, 6, 0, "UTC");
  const CivilTime day = civilFromUnix(sent);
  // The line amounts agree with the charged total: 12.00 + 2.40 + 3.00 + 0.00 = 17.40.
  Invoice invoice{
      "CloudNest Ltd.",
      "1 Harbour Exchange Square, London E14 9GE",
      "Invoice",
      "CN-" + std::to_string(day.year) + "-" + std::to_string(1000 + day.month * 37),
      "Sam Demo – Design, Kastanienallee 7, 10435 Berlin",
      std::string(monthName(day.month, Language::English)) + " " + std::to_string(day.year),
      {{"Starter VPS (2 vCPU, 4 GB)", "€12.00"},
       {"Object storage, 120 GB", "€2.40"},
       {"Daily backups", "€3.00"},
       {"VAT (reverse charge)", "€0.00"}},
      "Amount charged to card ending 4242",
      "€17.40",
      "Thank you for hosting with CloudNest.",
      sent};
  // invoice.number appears in the body text, the PDF filename and the subject. The invoice must be
  // built before all three so that they show the same number.
  BodyContent body = plainBody(
      "Hello Sam,\n\n"
      "your invoice " +
      invoice.number +
      " is attached. The amount of €17.40 has been charged to "
      "your card ending in 4242.\n\n"
      "Manage billing: https://console.cloudnest.example/billing\n\n"
      "— CloudNest Billing");
  body.attachments.push_back(pdfFile("CloudNest-" + invoice.number + ".pdf", invoicePdf(invoice)));
  Filing filing;
  filing.folder = "Receipts";
  filing.labels = {"finance"};
  filing.seen = true;
  c.send(c.envelope(p.cloudnest, {&p.sam}, "Your CloudNest invoice " + invoice.number, sent), body,
         filing);
}

// Loops over every mailbox owner from 0 to kMailboxCount − 1 and sends each two junk mails that
// share one Filing: "Junk", unseen. The c.at offsets move by owner: owner 0 gets 1 and 4, owner 1
// gets 2 and 5, so each mailbox's copies carry different instants.
void junk(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing filing;
  filing.folder = "Junk";
  filing.seen = false;
  for (int owner = 0; owner < kMailboxCount; ++owner) {
    const Person& to = p.owner(owner);
    // The body is rebuilt inside the loop, so each owner gets a fresh BodyContent with both an
    // HTML and a text part.
    BodyContent phishing;
    phishing.html = htmlDocument(
        "<p><img src=\"https://cdn.verify-account.invalid/bank-logo.png\" width=\"180\"></p>"
        "<p>Dear customer,</p><p>your account has been <b>suspended</b> due to unusual activity. "
        "Confirm your identity within 24 hours or your account will be closed.</p>"
        "<p><a href=\"https://verify-account.invalid/login\" style=\"background:#dc2626;"
        "color:#fff;padding:10px 18px\">Verify now</a></p>");
    phishing.text =
        "Dear customer, your account has been suspended. Verify now: "
        "https://verify-account.invalid/login";
    c.send(
        c.envelope(p.spammers[1], {&to}, "⚠️ Action required: your account has been suspended",
                   c.at(1 + owner, 3, 17, "UTC")),
        phishing, filing);
    c.send(c.envelope(p.spammers[0], {&to}, "Congratulations!!! You have been selected",
                      c.at(4 + owner, 2, 44, "UTC")),
           plainBody("CONGRATULATIONS!\n\nYour email address was selected in our annual draw. "
                     "To claim your prize of 850,000 USD, reply with your full name, address "
                     "and bank details.\n\nPrize Department"),
           filing);
  }
}

// One Filing is reused for three sends and changed between them. Labels go finance, then none,
// then travel. snoozeUntil is c.at(0, 8, 0) plus 2, then 4, then 3 days, so the snooze ends are
// staggered.
void snoozedMail(MailComposer& c) {
  const Cast& p = c.cast();
  c.assembly().beginUnit();
  Filing snoozed;
  snoozed.folder = "snoozed";
  snoozed.seen = true;
  snoozed.snoozeUntil = c.at(0, 8, 0) + 2 * kDay;
  snoozed.labels = {"finance"};
  // The quoted amounts agree: 3.850,00 + 620,00 = 4.470,00.
  c.send(c.envelope(p.handwerk, {&p.alex}, "Ihr Angebot: Einbauschrank Flur (Eiche, geölt)",
                    c.at(2, 11, 30)),
         plainBody("Sehr geehrte(r) Alex Demo,\n\n"
                   "vielen Dank für Ihre Anfrage. Für den Einbauschrank im Flur (Eiche massiv, "
                   "geölt, 2,40 m × 2,60 m, vier Türen mit Push-to-open) bieten wir Ihnen "
                   "folgende Leistung an:\n\n"
                   "Material und Fertigung: 3.850,00 €\n"
                   "Lieferung und Montage:    620,00 €\n"
                   "Gesamt (inkl. MwSt.):   4.470,00 €\n\n"
                   "Das Angebot ist 30 Tage gültig. Über eine Rückmeldung freuen wir uns.\n\n"
                   "Mit freundlichen Grüßen\nTischlerei Krause\nMeisterbetrieb seit 1987"),
         snoozed);

  // Without clear(), the finance label from the previous send would carry over to this one,
  // because the Filing is shared.
  snoozed.labels.clear();
  snoozed.snoozeUntil = c.at(0, 8, 0) + 4 * kDay;
  c.send(c.envelope(p.meetupBerlin, {&p.alex}, "Reminder: Berlin Product Meetup #48 next week",
                    c.at(3, 12, 0)),
         richBody("Hi Alex,\n\nthis is a reminder that you RSVP'd for Berlin Product Meetup "
                  "#48: \"Pricing experiments that worked (and three that didn't)\".\n\n"
                  "Doors open at 18:30, talks start at 19:00. Pizza and drinks are on us.\n\n"
                  "See you there!\nThe meetup team"),
         snoozed);

  // Labels are replaced rather than appended. This third send's snooze end of 3 days falls between
  // the other two.
  snoozed.labels = {"travel"};
  snoozed.snoozeUntil = c.at(0, 8, 0) + 3 * kDay;
  c.send(c.envelope(p.skyways, {&p.sam}, "Check-in opens soon for your flight to Lisbon",
                    c.at(1, 9, 0, "Europe/Lisbon")),
         richBody("Olá Sam,\n\nonline check-in for your flight SW 1834 Berlin → Lisbon opens "
                  "48 hours before departure. Choose your seat now and skip the queue at the "
                  "airport.\n\nBooking reference: Q7XK2M\n\nBoa viagem!\nSkyWays"),
         snoozed);
}

}  // namespace

// Runs each of the six service scenarios once, in this order, on the same composer.
void writeServiceShowcase(MailComposer& c) {
  northwindSale(c);
  weeklyByteDigest(c);
  orderConfirmationHtmlOnly(c);
  cloudInvoice(c);
  junk(c);
  snoozedMail(c);
}

}  // namespace quorvel::demo
