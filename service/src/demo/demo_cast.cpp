#include "demo_cast.hpp"

#include <array>
#include <cctype>

namespace quorvel::demo {
namespace {

Person person(std::string name, std::string email, std::string_view zone = "Europe/Berlin",
              Language language = Language::English) {
  return Person{{std::move(name), std::move(email)}, zone, language};
}

std::string asciiLocalPart(std::string_view first, std::string_view last) {
  std::string out;
  for (const std::string_view part : {first, std::string_view("."), last}) {
    for (const char c : part) {
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  return out;
}

Cast buildCast() {
  Cast c;
  c.alex = person("Alex Demo", "demo@quorvel.test");
  c.alex.owner = 0;
  c.sam = person("Sam Demo", "demo2@quorvel.test");
  c.sam.owner = 1;

  c.lena = person("Lena Schröder", "lena.schroeder@brightwave.example", "Europe/Berlin",
                  Language::German);
  c.juergen = person("Jürgen Müller", "juergen.mueller@brightwave.example", "Europe/Berlin",
                     Language::German);
  c.priya = person("Priya Raman", "priya@northwind-studio.example", "Europe/London");
  c.marcus = person("Marcus Webb", "marcus.webb@northwind-studio.example", "Europe/London");
  c.nikos = person("Νίκος Παπαδόπουλος", "nikos@aegean-design.example", "Europe/Athens");
  c.hanako = person("山田 花子", "hanako.yamada@sakura-labs.example", "Asia/Tokyo");
  c.chloe = person("Chloé Dubois", "chloe.dubois@atelier-lumiere.example", "Europe/Paris");
  c.soren = person("Søren Østergaard", "soren@nordlys.example", "Europe/Copenhagen");
  c.dana = person("Dana Whitfield", "dana.whitfield@brightwave.example", "America/New_York");
  c.felix =
      person("Felix Bäumer", "felix.baeumer@brightwave.example", "Europe/Berlin", Language::German);

  c.tom = person("Tom Becker", "tom.becker@mailbox.example");
  c.maria = person("Maria Demo", "maria.demo@mailbox.example", "Europe/Lisbon");
  c.ingrid =
      person("Ingrid Demo", "ingrid.demo@posteingang.example", "Europe/Berlin", Language::German);
  c.oliver = person("Oliver Demo", "oliver.demo@mailbox.example", "Europe/London");

  c.northwind = person("Northwind Outdoor", "news@northwind-outdoor.example");
  c.weeklyByte = person("The Weekly Byte", "digest@weeklybyte.example", "America/New_York");
  c.kaufhaus = person("Kaufhaus Nord", "bestellung@kaufhaus-nord.example", "Europe/Berlin",
                      Language::German);
  c.cloudnest = person("CloudNest Billing", "billing@cloudnest.example", "UTC");
  c.stromwerk =
      person("Stromwerk Energie", "rechnung@stromwerk.example", "Europe/Berlin", Language::German);
  c.finora = person("Finora Bank", "no-reply@finora-bank.example");
  c.codeharbor = person("CodeHarbor", "notifications@codeharbor.example", "UTC");
  c.raillink = person("RailLink Tickets", "tickets@raillink.example");
  c.skyways = person("SkyWays", "booking@skyways.example", "Europe/Lisbon");
  c.fotoforum = person("Fotoforum", "community@fotoforum.example");
  c.casaLisboa = person("Casa Alfama Lisboa", "stay@casa-alfama.example", "Europe/Lisbon");
  c.meetupBerlin = person("Berlin Product Meetup", "hello@berlin-product.example");
  c.designDigest = person("Design Digest", "editors@designdigest.example", "Europe/London");
  c.handwerk = person("Tischlerei Krause", "info@tischlerei-krause.example", "Europe/Berlin",
                      Language::German);

  static constexpr std::array<std::array<std::string_view, 2>, 20> kStaff{{
      {"Anna", "Keller"},    {"Ben", "Hartmann"},  {"Carla", "Nowak"},     {"David", "Okafor"},
      {"Elif", "Yilmaz"},    {"Frank", "Weber"},   {"Greta", "Lindqvist"}, {"Hannes", "Vogel"},
      {"Ines", "Costa"},     {"Jonas", "Richter"}, {"Kim", "Park"},        {"Luca", "Romano"},
      {"Mila", "Horvat"},    {"Nora", "Jensen"},   {"Omar", "Haddad"},     {"Paula", "Schulz"},
      {"Quentin", "Moreau"}, {"Rosa", "Alvarez"},  {"Stefan", "Brandt"},   {"Tara", "Singh"},
  }};
  for (const auto& [first, last] : kStaff) {
    c.brightwaveStaff.push_back(person(std::string(first) + " " + std::string(last),
                                       asciiLocalPart(first, last) + "@brightwave.example"));
  }

  c.spammers = {
      person("Prize Department", "winner@lucky-draw.invalid", "UTC"),
      person("Account Security", "security@verify-account.invalid", "UTC"),
      person("Crypto Insider", "alerts@moon-coin.invalid", "UTC"),
      person("Pharmacy Deals", "deals@cheap-meds.invalid", "UTC"),
      person("Dr. James Okoro", "j.okoro@inheritance-office.invalid", "UTC"),
      person("Parcel Service", "tracking@parcel-notice.invalid", "UTC"),
  };
  return c;
}

}  // namespace

const Cast& demoCast() {
  static const Cast cast = buildCast();
  return cast;
}

int ownerOfAddress(std::string_view email) {
  const Cast& cast = demoCast();
  if (email == cast.alex.email()) return 0;
  if (email == cast.sam.email()) return 1;
  return kNoOwner;
}

}  // namespace quorvel::demo
