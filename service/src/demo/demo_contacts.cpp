#include "demo_contacts.hpp"

#include <utility>

#include "demo_cast.hpp"

namespace quorvel::demo {
namespace {

SeedContact contactOf(const Person& person, std::string company, std::string phone) {
  const std::string& full = person.name();
  const auto space = full.find(' ');
  SeedContact contact;
  contact.firstName = full.substr(0, space);
  contact.lastName = space == std::string::npos ? "" : full.substr(space + 1);
  contact.email = person.email();
  contact.company = std::move(company);
  contact.phone = std::move(phone);
  return contact;
}

// Family names come first in Japanese; the address book keeps given and family names apart.
SeedContact familyNameFirst(const Person& person, std::string company, std::string phone) {
  SeedContact contact = contactOf(person, std::move(company), std::move(phone));
  std::swap(contact.firstName, contact.lastName);
  return contact;
}

SeedContact olderRecord(std::string fullName, std::string email) {
  SeedContact contact;
  contact.name = std::move(fullName);
  contact.email = std::move(email);
  return contact;
}

}  // namespace

std::vector<SeedContact> demoAddressBook(int owner) {
  const Cast& c = demoCast();
  if (owner == 0) {
    return {
        contactOf(c.sam, "", "+49 170 5550 2231"),
        contactOf(c.lena, "Brightwave", "+49 30 5550 1412"),
        contactOf(c.juergen, "Brightwave", "+49 30 5550 1407"),
        contactOf(c.felix, "Brightwave", "+49 30 5550 1433"),
        contactOf(c.dana, "Brightwave", "+1 212 555 0148"),
        contactOf(c.priya, "Northwind Studio", "+44 20 7946 0321"),
        contactOf(c.marcus, "Northwind Studio", "+44 20 7946 0377"),
        contactOf(c.chloe, "Atelier Lumière", "+33 1 55 50 12 34"),
        contactOf(c.soren, "Nordlys", "+45 55 50 12 90"),
        contactOf(c.tom, "", "+49 151 5550 8812"),
        contactOf(c.maria, "", "+351 21 555 0190"),
        contactOf(c.ingrid, "", "+49 40 5550 7723"),
        contactOf(c.oliver, "", ""),
        {"", "", "", c.handwerk.email(), c.handwerk.name(), "+49 30 5550 9980"},
        olderRecord("Karl Heinz Bäcker", "karl.baecker@posteingang.example"),
    };
  }
  return {
      contactOf(c.alex, "Brightwave", "+49 170 5550 1186"),
      contactOf(c.lena, "Brightwave", "+49 30 5550 1412"),
      contactOf(c.dana, "Brightwave", "+1 212 555 0148"),
      contactOf(c.nikos, "Aegean Design", "+30 21 0555 0142"),
      familyNameFirst(c.hanako, "Sakura Labs", "+81 3 5550 0123"),
      contactOf(c.chloe, "Atelier Lumière", "+33 1 55 50 12 34"),
      contactOf(c.maria, "", "+351 21 555 0190"),
      contactOf(c.oliver, "", "+44 7700 900 412"),
      contactOf(c.tom, "", "+49 151 5550 8812"),
      contactOf(c.ingrid, "", "+49 40 5550 7723"),
      olderRecord("Ana Sofia Costa", "ana.costa@mailbox.example"),
  };
}

}  // namespace quorvel::demo
