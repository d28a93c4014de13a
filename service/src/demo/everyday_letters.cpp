#include "everyday_letters.hpp"

#include <array>
#include <span>
#include <string_view>

#include "civil_time.hpp"
#include "mail_content.hpp"
#include "mail_text.hpp"

namespace quorvel::demo {
namespace {

constexpr std::int64_t kDay = 86400;
using Pool = std::span<const std::string_view>;

template <std::size_t N>
Pool pool(const std::array<std::string_view, N>& items) {
  return Pool(items.data(), items.size());
}

std::string pick(RandomSource& random, Pool items) {
  return std::string(random.pick(items));
}

// ---------------------------------------------------------------- text pools

constexpr std::array<std::string_view, 10> kShopItems{
    "Espressokocher, 6 Tassen|34,99 €",
    "Bettwäsche Leinen, 155×220|89,00 €",
    "Wanderschuhe „Alpin“, Gr. 42|129,95 €",
    "LED-Schreibtischlampe|45,50 €",
    "Kochbuch „Portugiesisch kochen“|28,00 €",
    "Regenjacke, Größe M|99,90 €",
    "Kopfhörer, kabellos|149,00 €",
    "Pflanzkübel Terrakotta, 3er-Set|39,99 €",
    "Thermoskanne 1 l, Edelstahl|24,95 €",
    "Puzzle „Berliner Dächer“, 1000 Teile|17,99 €"};

constexpr std::array<std::string_view, 10> kPullRequests{
    "Fix focus order in sign-up form",      "Add redirects for legacy product URLs",
    "Lazy-load customer story images",      "Update pricing table breakpoints",
    "Bump image optimiser to 4.2",          "Translate footer into German",
    "Remove unused tracking script",        "Improve contrast of secondary buttons",
    "Cache CMS responses for five minutes", "Generate sitemap.xml on deploy"};

constexpr std::array<std::string_view, 6> kReviewComments{
    "Looks good to me, just one nit about the naming in the helper.",
    "Could we add a test for the empty state before merging?",
    "Tested on staging in Safari and Firefox – works fine.",
    "This conflicts with the redirect table, can you rebase?",
    "Nice cleanup! The bundle is 14 kB smaller now.",
    "Approved. Please squash the commits when you merge."};

constexpr std::array<std::string_view, 8> kUpdateDone{
    "Pricing page copy is live",
    "Customer interviews 4 of 6 done",
    "Onboarding emails A/B test ended (variant B wins)",
    "New trial dashboard shipped",
    "Accessibility fixes deployed",
    "Partner newsletter sent",
    "Support macros updated",
    "Q&A session with sales held"};
constexpr std::array<std::string_view, 8> kUpdateNext{
    "Roadmap review with leadership",   "Hiring: two interviews for the designer role",
    "Trade fair booth planning",        "Churn survey analysis",
    "Release notes for version 5.3",    "Workshop with the Copenhagen team",
    "Budget planning for next quarter", "Website content freeze"};

struct Brand {
  Person Cast::*sender;
  std::string_view colour, cdn, site;
  int firstWeek;  // issue numbers count weeks from here
  std::array<std::string_view, 10> headlines;
};

const std::array<Brand, 3>& brands() {
  static const std::array<Brand, 3> kBrands{{
      {&Cast::weeklyByte,
       "#7c3aed",
       "https://cdn.weeklybyte.example/issues/",
       "weeklybyte.example",
       2700,
       {"Why your design system needs fewer components", "The case for boring technology",
        "A field guide to web performance budgets", "What we learned from 100 onboarding flows",
        "Colour, contrast and dark mode done right", "The best developer tools of the month",
        "Feature flags without the mess", "How small teams do code review",
        "Writing release notes people read", "Offline-first, ten years later"}},
      {&Cast::designDigest,
       "#db2777",
       "https://media.designdigest.example/",
       "designdigest.example",
       2760,
       {"Ten portfolios that got people hired", "Variable fonts in the wild",
        "Illustration trends we actually like", "How to present design work to executives",
        "Grid systems, revisited", "Studio tour: a print shop in Porto", "Icons at 16 pixels",
        "The return of the serif", "Design critique that helps",
        "Motion in interfaces: less is more"}},
      {&Cast::northwind,
       "#15803d",
       "https://img.northwind-outdoor.example/news/",
       "northwind-outdoor.example",
       2790,
       {"New arrivals for the trail season", "Members' weekend: 20 % off everything",
        "Repair, don't replace: our free repair week", "Five hut-to-hut hikes in the Alps",
        "Last chance: end-of-season sale", "Packing list for your first overnight hike",
        "How to choose a sleeping bag", "Trail running shoes, tested",
        "Camping with kids: a checklist", "Our favourite lakes in Brandenburg"}},
  }};
  return kBrands;
}

constexpr std::array<std::string_view, 10> kCities{
    "Hamburg",          "München", "Köln",      "Leipzig",    "Dresden",
    "Frankfurt (Main)", "Wien",    "Amsterdam", "Kopenhagen", "Prag"};

constexpr std::array<std::string_view, 8> kPhotoTitles{"Morning fog over the Spree",
                                                       "Tempelhof at sunset",
                                                       "Red door, Alfama",
                                                       "Rainy tram stop",
                                                       "Market colours",
                                                       "Lighthouse in winter",
                                                       "Bicycles in Kreuzberg",
                                                       "Old harbour crane"};
constexpr std::array<std::string_view, 8> kPhotographers{
    "Jana K.", "Malte R.", "Ayşe D.", "Pedro M.", "Linnea S.", "Yusuf A.", "Clara V.", "Ben T."};

struct NotePair {
  std::string_view subject, body;
};
constexpr std::array<NotePair, 8> kEnglishNotes{{
    {"Dinner on Friday?",
     "Fancy dinner on Friday? There's a new Georgian place near the canal "
     "that everyone raves about. 7:30?"},
    {"Book recommendation",
     "Just finished \"The Overstory\" – you'd love it. I can lend you my "
     "copy next time we meet."},
    {"Running on Sunday?", "Tempelhof loop on Sunday morning, 10 km, slow pace? Coffee after."},
    {"Thank you!",
     "Thanks again for the lovely evening. The lemon cake was a dream – recipe "
     "please!"},
    {"Recipe you asked for",
     "Here it is: 200 g butter, 180 g sugar, 4 eggs, 250 g flour, zest "
     "of two lemons. 50 minutes at 170 °C. Glaze when cool."},
    {"Concert tickets",
     "I have two spare tickets for the jazz night at the Philharmonie next "
     "month. Interested?"},
    {"Did you see this?",
     "The old cinema on Karl-Marx-Allee is showing Wong Kar-wai films all "
     "month. Let's go!"},
    {"Moving boxes",
     "Do you still have the moving boxes from last year? My sister moves at the "
     "end of the month."},
}};
constexpr std::array<NotePair, 6> kGermanNotes{{
    {"Grüße aus dem Garten",
     "Die Tomaten sind dieses Jahr riesig! Wenn ihr vorbeikommt, "
     "nehmt euch unbedingt welche mit."},
    {"Hast du am Wochenende Zeit?",
     "Papa möchte den Schrank im Keller abbauen und bräuchte "
     "eine helfende Hand. Samstagvormittag?"},
    {"Rezept für den Apfelkuchen",
     "Hier das Rezept von Oma: 5 Äpfel, 250 g Mehl, 125 g Butter, "
     "100 g Zucker, 1 Ei, Zimt. 45 Minuten bei 180 °C."},
    {"Papas Geburtstag",
     "Denkst du an Papas Geburtstag nächste Woche? Wir essen um 18 Uhr, "
     "bringt gern Sam mit."},
    {"Kurze Frage",
     "Weißt du noch, wie das WLAN-Passwort vom Router geändert wird? Der "
     "Techniker kommt erst in zwei Wochen."},
    {"Fotos vom Sonntag",
     "Die Fotos vom Sonntag sind so schön geworden. Ich lasse ein paar "
     "abziehen und schicke sie euch."},
}};

struct Topic {
  std::string_view english, german, question, answer;
};
constexpr std::array<Topic, 10> kTopics{{
    {"slides for Thursday", "Folien für Donnerstag",
     "could you send me the final slides for Thursday's review?",
     "Sure – they're in the shared folder under \"Reviews\", version 3 is the final one."},
    {"trade fair budget", "Budget für die Messe",
     "do we already have a number for the trade fair budget?",
     "The current plan is 18k for booth and travel; finance confirms on Monday."},
    {"pricing page copy", "Text für die Preisseite",
     "is the new pricing page copy ready for review?",
     "Almost – I'll send it over by tomorrow noon."},
    {"candidate interview", "Bewerbungsgespräch",
     "can you join the interview with the design candidate on Wednesday at 14:00?",
     "Yes, I've blocked the slot. Send me the portfolio beforehand?"},
    {"analytics access", "Zugang zum Analytics-Dashboard",
     "I still can't open the analytics dashboard – could you grant me access?",
     "Done, you should have viewer rights now. Log out and in again."},
    {"newsletter draft", "Newsletter-Entwurf",
     "would you have ten minutes to look at the newsletter draft?",
     "Looked at it – two typos in the second paragraph, otherwise great."},
    {"travel expenses", "Reisekosten", "did you already submit the travel expenses for Copenhagen?",
     "Not yet, I'll do it today. The receipts are all scanned."},
    {"user survey", "Nutzerumfrage", "what did you think of the user survey results?",
     "Interesting! The onboarding scores surprised me. Let's discuss on Friday."},
    {"team page photos", "Fotos für die Teamseite",
     "when is the photographer coming for the team page photos?",
     "Next Tuesday from 10:00, in the big meeting room."},
    {"retrospective date", "Termin für die Retrospektive",
     "which date works for the project retrospective?", "The 14th or the 16th, both afternoons."},
}};

constexpr std::array<std::string_view, 8> kOutgoingSubjects{"Notes from today's call",
                                                            "Agenda for next week",
                                                            "Following up",
                                                            "Documents you asked for",
                                                            "Short update",
                                                            "Photos from the workshop",
                                                            "Travel plans",
                                                            "Thanks for your help"};
constexpr std::array<std::string_view, 8> kOutgoingBodies{
    "as promised, here are my notes from today. The main decisions: we keep the scope, move the "
    "deadline by one week and meet again on Friday.",
    "here's the agenda for next week's session: status round, open questions, next steps. Feel "
    "free to add topics.",
    "just following up on my last message – do you have an update for me?",
    "attached the documents you asked for; let me know if anything is missing.",
    "quick update from my side: all on track, the open items are with legal.",
    "the photos from the workshop are in the shared album now.",
    "I'll arrive on Thursday evening and leave on Saturday afternoon.",
    "thank you so much for your help last week, it made a big difference."};

struct JunkPair {
  std::string_view subject, body;
};
constexpr std::array<JunkPair, 8> kJunk{{
    {"You have (1) pending package delivery",
     "Your parcel could not be delivered. Pay the "
     "customs fee of 1.99 EUR to reschedule."},
    {"Re: your invoice #99812",
     "Please see the attached invoice and pay immediately to avoid "
     "legal action."},
    {"Make 5,000 € a week from home!!!",
     "Our proven system makes you rich while you sleep. "
     "Limited places available."},
    {"Urgent business proposal",
     "I am contacting you regarding an unclaimed inheritance of "
     "12.5 million USD."},
    {"Cheap meds – no prescription", "Lowest prices guaranteed. Discreet shipping worldwide."},
    {"Your mailbox is almost full",
     "Your mailbox quota is 99 % full. Click here to upgrade "
     "your storage for free."},
    {"🚀 This coin will 100x in March",
     "Insiders are buying now. Don't miss the next big "
     "thing."},
    {"Final notice: warranty expiring",
     "Your vehicle warranty expires soon. Call now to "
     "extend it."},
}};

constexpr std::array<std::string_view, 6> kMeetings{
    "Roadmap review",  "Marketing sync",          "Design critique",
    "Sprint planning", "Customer advisory board", "Leadership offsite prep"};

std::string moneyAmount(RandomSource& random, int low, int high, bool german) {
  const std::int64_t cents = random.between(low * 100, high * 100);
  std::string whole = std::to_string(cents / 100);
  std::string fraction = std::to_string(cents % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  return german ? whole + "," + fraction + " €" : "€" + whole + "." + fraction;
}

LetterPlan newPlan(const Person* from, const Person* to, std::string subject) {
  LetterPlan plan;
  plan.from = from;
  plan.to = to;
  plan.subject = std::move(subject);
  return plan;
}

std::string_view ownerLabel(int owner, std::string_view alexLabel, std::string_view samLabel) {
  return owner == 0 ? alexLabel : samLabel;
}

LetterPlan shipping(const Cast& p, RandomSource& r, const Person& self) {
  const std::string item = pick(r, pool(kShopItems));
  const std::string name = item.substr(0, item.find('|'));
  const std::string price = item.substr(item.find('|') + 1);
  const std::string order = std::to_string(r.between(40000, 79999));
  const std::string tracking = "NV" + std::to_string(r.between(100000000, 999999999)) + "DE";
  LetterPlan plan = newPlan(&p.kaufhaus, &self,
                            r.chance(0.5) ? "Ihre Bestellung Nr. " + order + " wurde versandt"
                                          : "Versandbestätigung für Bestellung " + order + " 🚚");
  BodyContent body;
  body.text = "Hallo " + self.name() + ",\n\nIhre Bestellung " + order +
              " ist auf dem Weg zu Ihnen:\n\n  1 × " + name + "  " + price +
              "\n\nSendungsnummer: " + tracking +
              "\nSendung verfolgen: https://kaufhaus-nord.example/sendung/" + order +
              "\n\nVielen Dank für Ihren Einkauf!\nIhr Kaufhaus Nord";
  body.html = htmlDocument(
      "<img src=\"https://static.kaufhaus-nord.example/logo.png\" width=\"160\" height=\"40\" "
      "alt=\"Kaufhaus Nord\"><h2>Ihre Bestellung ist unterwegs</h2><p>Hallo " +
      htmlEscape(self.name()) + ",</p><p>Ihre Bestellung <b>" + order +
      "</b> hat unser Lager verlassen.</p><table cellpadding=\"6\"><tr><td>1 × " +
      htmlEscape(name) + "</td><td align=\"right\">" + price +
      "</td></tr></table><p>Sendungsnummer: " + tracking +
      "</p><p><a href=\"https://kaufhaus-nord.example/sendung/" + order +
      "\">Sendung verfolgen</a></p><img src=\"https://kaufhaus-nord.example/px/" + order +
      ".gif\" width=\"1\" height=\"1\" alt=\"\">");
  plan.bodies.push_back(std::move(body));
  return plan;
}

LetterPlan invoice(const Cast& p, RandomSource& r, const Person& self, std::int64_t date) {
  const CivilTime day = civilFromUnix(date);
  const bool power = r.chance(0.5);
  const Person& issuer = power ? p.stromwerk : p.cloudnest;
  Invoice document;
  document.issuer = power ? "Stromwerk Energie GmbH" : "CloudNest Ltd.";
  document.issuerAddress =
      power ? "Hafenstraße 3, 20457 Hamburg" : "1 Harbour Exchange Square, London E14 9GE";
  document.number =
      power ? "SW-" + std::to_string(r.between(100000, 999999))
            : "CN-" + std::to_string(day.year) + "-" + std::to_string(r.between(1000, 9999));
  document.customer = self.name();
  document.createdAt = date;
  std::string subject, text, filename;
  if (power) {
    const std::string month(monthName(day.month, Language::German));
    const std::string amount = moneyAmount(r, 48, 96, true);
    document.title = "Rechnung";
    document.dateText = "Abschlag " + month + " " + std::to_string(day.year);
    document.lines = {{"Grundpreis", "12,40 €"}, {"Arbeitspreis Ökostrom", amount}};
    document.totalLabel = "Abschlag (wird abgebucht)";
    document.total = amount;
    document.note = "Der Betrag wird zum 15. von Ihrem Konto abgebucht.";
    subject = "Ihre Rechnung für " + month + " " + std::to_string(day.year);
    text = "Guten Tag " + self.name() + ",\n\nanbei erhalten Sie Ihre Rechnung " + document.number +
           " über " + amount +
           ". Der Betrag wird wie gewohnt abgebucht.\n\nMit freundlichen Grüßen\n"
           "Ihr Stromwerk-Kundenservice";
    filename = "Rechnung_" + document.number + ".pdf";
  } else {
    const std::string amount = moneyAmount(r, 9, 40, false);
    document.title = "Invoice";
    document.dateText =
        std::string(monthName(day.month, Language::English)) + " " + std::to_string(day.year);
    document.lines = {{"Starter VPS", "€12.00"}, {"Object storage and backups", amount}};
    document.totalLabel = "Amount charged";
    document.total = amount;
    subject = "Your CloudNest invoice " + document.number;
    text = "Hello " + self.firstName() + ",\n\nyour invoice " + document.number +
           " is attached. It has been charged to your card on file.\n\n— CloudNest Billing";
    filename = "CloudNest-" + document.number + ".pdf";
  }
  LetterPlan plan = newPlan(&issuer, &self, subject);
  BodyContent body = plainBody(std::move(text));
  body.attachments.push_back(pdfFile(std::move(filename), invoicePdf(document)));
  plan.bodies.push_back(std::move(body));
  plan.labels = {"finance"};
  return plan;
}

LetterPlan bankNotice(const Cast& p, RandomSource& r, const Person& self, std::int64_t date) {
  const CivilTime day = civilFromUnix(date);
  LetterPlan plan = newPlan(&p.finora, &self, {});
  std::string text;
  const std::string month(monthName(day.month, Language::English));
  switch (r.below(6)) {
    case 0:
      plan.subject = "Your " + month + " statement is ready";
      text = "your account statement for " + month + " is now available in online banking.";
      break;
    case 1: {
      const std::string amount = moneyAmount(r, 12, 240, false);
      plan.subject = "Card payment of " + amount;
      text = "a payment of " + amount +
             " was made with your card ending in 0815. If you don't "
             "recognise it, call us right away.";
      break;
    }
    case 2:
      plan.subject = "New sign-in to Finora online banking";
      text =
          "we noticed a new sign-in to your account from Firefox on Linux in Berlin. If this "
          "was you, there's nothing to do.";
      break;
    case 3: {
      const std::string amount = moneyAmount(r, 300, 1400, false);
      plan.subject = "Standing order executed: " + amount;
      text = "your monthly standing order of " + amount + " (rent) was executed today.";
      break;
    }
    case 4:
      plan.subject = "Your credit card bill for " + month;
      text = "your credit card bill for " + month +
             " is ready. The balance will be debited "
             "from your current account in ten days.";
      break;
    default:
      plan.subject = "Savings goal reached 🎯";
      text = "congratulations – your savings goal \"Lisbon\" is fully funded.";
  }
  plan.bodies.push_back(plainBody("Hello " + self.firstName() + ",\n\n" + text +
                                  "\n\nFinora Bank will never ask for your password by email."
                                  "\n\nYour Finora team"));
  plan.labels = {"finance"};
  return plan;
}

LetterPlan codeReview(const Cast& p, RandomSource& r, const Person& self, int owner) {
  const std::string repo = owner == 0 ? "brightwave/website" : "sam-demo/portfolio";
  const std::string number = std::to_string(r.between(120, 980));
  const Person& author = r.pick(std::span<const Person>(p.brightwaveStaff));
  static constexpr std::array<std::string_view, 4> kEvents{"opened", "commented on", "approved",
                                                           "merged"};
  LetterPlan plan =
      newPlan(&p.codeharbor, &self,
              "[" + repo + "] " + pick(r, pool(kPullRequests)) + " (#" + number + ")");
  plan.bodies.push_back(plainBody(
      author.name() + " " + std::string(r.pick(std::span<const std::string_view>(kEvents))) +
      " this pull request.\n\n" + pick(r, pool(kReviewComments)) +
      "\n\n—\nReply to this email directly or view it on CodeHarbor:\nhttps://codeharbor.example/" +
      repo + "/pull/" + number + "\nYou are receiving this because you were mentioned."));
  plan.headers = {{"Auto-Submitted", "auto-generated"},
                  {"List-Id", "<" + repo + ".codeharbor.example>"}};
  plan.labels = {"work"};
  return plan;
}

LetterPlan teamUpdate(const Cast& p, RandomSource& r, const Person& self, int owner,
                      std::int64_t date) {
  const CivilTime day = civilFromUnix(date);
  const int week = 1 + (day.month - 1) * 52 / 12 + day.day / 7;
  const Person& author = owner == 0 ? p.lena : p.priya;
  LetterPlan plan = newPlan(&author, &self,
                            owner == 0 ? "Weekly update – week " + std::to_string(week)
                                       : "Studio weekly #" + std::to_string(week));
  std::string text = "Hi " + self.firstName() + ",\n\nhere's the summary of the week.\n\nDone:\n";
  for (int i = 0; i < 3; ++i) text += "- " + pick(r, pool(kUpdateDone)) + "\n";
  text += "\nNext:\n";
  for (int i = 0; i < 2; ++i) text += "- " + pick(r, pool(kUpdateNext)) + "\n";
  text += "\nNo blockers right now.\n\n" + author.firstName();
  plan.bodies.push_back(plainBody(std::move(text)));
  plan.labels = {"work"};
  return plan;
}

LetterPlan newsletter(const Cast& p, RandomSource& r, const Person& self, int owner,
                      std::int64_t date) {
  const Brand& brand = r.pick(std::span<const Brand>(brands()));
  const std::string issue = std::to_string(date / (7 * kDay) - brand.firstWeek);
  const std::string headline(r.pick(std::span<const std::string_view>(brand.headlines)));
  const std::string site(brand.site);
  const std::string cdn(brand.cdn);
  Newsletter n;
  n.brand = (p.*brand.sender).name();
  n.colour = brand.colour;
  n.headline = headline;
  n.intro = "Hi " + self.firstName() +
            ", here is this week's selection – three reads for your "
            "coffee break.";
  n.heroImageUrl = cdn + issue + "/hero.jpg";
  for (int i = 0; i < 3; ++i) {
    const std::string slug = std::to_string(i + 1);
    n.items.push_back({std::string(r.pick(std::span<const std::string_view>(brand.headlines))),
                       "A short look at what changed, what worked and what we would do "
                       "differently next time.",
                       cdn + issue + "/item-" + slug + ".jpg",
                       "https://" + site + "/" + issue + "/" + slug});
  }
  n.trackingPixelUrl = "https://open." + site + "/o/" + issue + ".gif";
  n.unsubscribeUrl = "https://" + site + "/unsubscribe";
  n.footer = n.brand + " · You receive this because you subscribed on " + site + ".";
  LetterPlan plan = newPlan(&(p.*brand.sender), &self, n.brand + " #" + issue + ": " + headline);
  plan.bodies.push_back(newsletterBody(n));
  plan.headers = listHeaders("news." + site, n.unsubscribeUrl);
  plan.labels = {std::string(ownerLabel(owner, "newsletters", "inspiration"))};
  return plan;
}

LetterPlan travelBooking(const Cast& p, RandomSource& r, const Person& self, std::int64_t date) {
  const std::string city = pick(r, pool(kCities));
  const std::string reference = std::to_string(r.between(100000, 999999));
  const bool train = r.chance(0.6);
  LetterPlan plan = newPlan(train ? &p.raillink : &p.skyways, &self,
                            train ? "Ihre Fahrkarte: Berlin Hbf → " + city
                                  : "Your booking " + reference + ": Berlin → " + city);
  std::string text = train ? "Guten Tag " + self.name() +
                                 ",\n\nvielen Dank für Ihre Buchung. Ihr Ticket "
                                 "Berlin Hbf → " +
                                 city + " (Auftrag " + reference +
                                 ") hängt als PDF an.\n\n"
                                 "Gute Reise!\nRailLink"
                           : "Hello " + self.firstName() + ",\n\nyour flight Berlin → " + city +
                                 " is confirmed. Booking reference: " + reference + ".\n\nSkyWays";
  BodyContent body = richBody(std::move(text));
  if (train) {
    Invoice ticket{"RailLink",
                   "Online-Ticket",
                   "Fahrkarte",
                   reference,
                   self.name(),
                   "Berlin Hbf → " + city + ", 2. Klasse",
                   {{"Flexpreis, 1 Erwachsener", moneyAmount(r, 39, 139, true)}},
                   "Gültig",
                   "nur mit Lichtbildausweis",
                   "Zugbindung aufgehoben.",
                   date};
    body.attachments.push_back(pdfFile("Ticket_" + reference + ".pdf", invoicePdf(ticket)));
  }
  plan.bodies.push_back(std::move(body));
  plan.labels = {"travel"};
  return plan;
}

LetterPlan social(const Cast& p, RandomSource& r, const Person& self) {
  const std::string who = pick(r, pool(kPhotographers));
  const std::string photo = pick(r, pool(kPhotoTitles));
  LetterPlan plan = newPlan(&p.fotoforum, &self,
                            r.chance(0.6) ? who + " commented on your photo \"" + photo + "\""
                                          : who + " started following you");
  const std::string avatar =
      "https://avatars.fotoforum.example/" + std::to_string(r.between(1000, 9999)) + ".jpg";
  plan.bodies.push_back(
      richBody("Hi " + self.firstName() + ",\n\n" + plan.subject +
                   ".\n\n\"Beautiful light! Where was this "
                   "taken?\"\n\nSee it on Fotoforum: https://fotoforum.example/notifications",
               "<p><img src=\"" + avatar +
                   "\" width=\"48\" height=\"48\" alt=\"\" "
                   "style=\"border-radius:24px\"></p>"));
  return plan;
}

LetterPlan personalNote(const Cast& p, RandomSource& r, const Person& self, int owner) {
  const bool fromMother = owner == 0 && r.chance(0.35);
  if (fromMother) {
    const NotePair& note = r.pick(std::span<const NotePair>(kGermanNotes));
    LetterPlan plan = newPlan(&p.ingrid, &self, std::string(note.subject));
    plan.bodies.push_back(
        plainBody("Hallo Alex,\n\n" + std::string(note.body) + "\n\nLiebe Grüße\nMama"));
    plan.labels = {"family"};
    return plan;
  }
  const std::array<const Person*, 3> friends{&p.tom, &p.maria, owner == 0 ? &p.tom : &p.oliver};
  const Person& from = *friends[r.below(friends.size())];
  const NotePair& note = r.pick(std::span<const NotePair>(kEnglishNotes));
  LetterPlan plan = newPlan(&from, &self, std::string(note.subject));
  plan.bodies.push_back(plainBody("Hi " + self.firstName() + ",\n\n" + std::string(note.body) +
                                  "\n\n" + from.firstName()));
  plan.labels = {"family"};
  return plan;
}

LetterPlan exchange(const Cast& p, RandomSource& r, const Person& self, int owner) {
  const std::array<const Person*, 6> alexColleagues{&p.lena,    &p.felix, &p.dana,
                                                    &p.juergen, &p.soren, &p.priya};
  const std::array<const Person*, 6> samColleagues{&p.marcus, &p.priya,  &p.chloe,
                                                   &p.nikos,  &p.hanako, &p.marcus};
  const auto& colleagues = owner == 0 ? alexColleagues : samColleagues;
  const Person& colleague = *colleagues[r.below(colleagues.size())];
  const Topic& topic = r.pick(std::span<const Topic>(kTopics));
  const bool german = colleague.language == Language::German;
  LetterPlan plan = newPlan(&colleague, &self,
                            german ? "Kurze Frage: " + std::string(topic.german)
                                   : "Quick question: " + std::string(topic.english));
  const std::string question = "Hi " + self.firstName() + ",\n\n" + std::string(topic.question) +
                               "\n\nThanks!\n" + colleague.firstName();
  const std::string answer = std::string(topic.answer) + "\n\n" + self.firstName();
  const std::string thanks = german ? "Super, danke dir!\n\n" + colleague.firstName()
                                    : "Great, thank you!\n\n" + colleague.firstName();
  // Quotes without dates, so that one letter can serve many exchanges.
  plan.bodies.push_back(plainBody(question));
  plan.bodies.push_back(
      plainBody(answer + "\n\n" + colleague.name() + " wrote:\n" + quoteText(question)));
  plan.bodies.push_back(plainBody(thanks + "\n\n" + self.name() + " wrote:\n" + quoteText(answer)));
  plan.labels = {"work"};
  return plan;
}

LetterPlan outgoing(const Cast& p, RandomSource& r, const Person& self, int owner) {
  const std::array<const Person*, 5> alexContacts{&p.lena, &p.priya, &p.tom, &p.juergen, &p.dana};
  const std::array<const Person*, 5> samContacts{&p.marcus, &p.chloe, &p.tom, &p.oliver, &p.nikos};
  const auto& contacts = owner == 0 ? alexContacts : samContacts;
  const Person& to = *contacts[r.below(contacts.size())];
  const std::size_t index = r.below(kOutgoingSubjects.size());
  LetterPlan plan = newPlan(&self, &to, std::string(kOutgoingSubjects[index]));
  plan.bodies.push_back(plainBody("Hi " + to.firstName() + ",\n\n" +
                                  std::string(kOutgoingBodies[index]) + "\n\nBest,\n" +
                                  self.firstName()));
  return plan;
}

LetterPlan junkMail(const Cast& p, RandomSource& r, const Person& self) {
  const Person& from = r.pick(std::span<const Person>(p.spammers));
  const JunkPair& junk = r.pick(std::span<const JunkPair>(kJunk));
  LetterPlan plan = newPlan(&from, &self, std::string(junk.subject));
  if (r.chance(0.5)) {
    plan.bodies.push_back(plainBody(std::string(junk.body)));
  } else {
    BodyContent body;
    body.text = std::string(junk.body);
    body.html =
        htmlDocument("<div style=\"text-align:center\"><img src=\"https://cdn." +
                     from.email().substr(from.email().find('@') + 1) +
                     "/banner.png\" width=\"500\"><h1 style=\"color:#dc2626\">" +
                     htmlEscape(junk.subject) + "</h1><p>" + htmlEscape(junk.body) + "</p></div>");
    plan.bodies.push_back(std::move(body));
  }
  return plan;
}

LetterPlan meetingNotes(const Cast& p, RandomSource& r, const Person& self, int owner,
                        std::int64_t date) {
  const Person& author = owner == 0 ? (r.chance(0.5) ? p.lena : p.dana) : p.marcus;
  const std::string meeting = pick(r, pool(kMeetings));
  const CivilTime day = localTime(timeZone(author.timeZone), date);
  LetterPlan plan = newPlan(&author, &self,
                            "Notes: " + meeting + " – " + std::to_string(day.day) + " " +
                                std::string(monthName(day.month, Language::English)));
  std::string text = "Hi all,\n\nnotes from today's " + meeting +
                     ".\n\nAttendees: " + author.firstName() + ", " + self.firstName() + ", " +
                     p.brightwaveStaff[r.below(p.brightwaveStaff.size())].firstName() +
                     "\n\nDecisions:\n";
  for (int i = 0; i < 3; ++i) text += "- " + pick(r, pool(kUpdateDone)) + "\n";
  text += "\nAction items:\n";
  for (int i = 0; i < 3; ++i) {
    text += "- " + pick(r, pool(kUpdateNext)) + " (" +
            (i % 2 == 0 ? self.firstName() : author.firstName()) + ")\n";
  }
  text += "\nNext meeting in two weeks, same time.\n\n" + author.firstName();
  plan.bodies.push_back(plainBody(std::move(text)));
  plan.labels = {"work"};
  return plan;
}

}  // namespace

LetterPlan planLetter(LetterKind kind, const Cast& cast, RandomSource& random, int owner,
                      std::int64_t date) {
  const Person& self = cast.owner(owner);
  LetterPlan plan;
  switch (kind) {
    case LetterKind::Shipping:
      plan = shipping(cast, random, self);
      break;
    case LetterKind::Invoice:
      plan = invoice(cast, random, self, date);
      break;
    case LetterKind::BankNotice:
      plan = bankNotice(cast, random, self, date);
      break;
    case LetterKind::CodeReview:
      plan = codeReview(cast, random, self, owner);
      break;
    case LetterKind::TeamUpdate:
      plan = teamUpdate(cast, random, self, owner, date);
      break;
    case LetterKind::Newsletter:
      plan = newsletter(cast, random, self, owner, date);
      break;
    case LetterKind::TravelBooking:
      plan = travelBooking(cast, random, self, date);
      break;
    case LetterKind::Social:
      plan = social(cast, random, self);
      break;
    case LetterKind::PersonalNote:
      plan = personalNote(cast, random, self, owner);
      break;
    case LetterKind::Exchange:
      plan = exchange(cast, random, self, owner);
      break;
    case LetterKind::Outgoing:
      plan = outgoing(cast, random, self, owner);
      break;
    case LetterKind::Junk:
      plan = junkMail(cast, random, self);
      break;
    case LetterKind::MeetingNotes:
      plan = meetingNotes(cast, random, self, owner, date);
      break;
    case LetterKind::Count:
      break;
  }
  return plan;
}

}  // namespace quorvel::demo
