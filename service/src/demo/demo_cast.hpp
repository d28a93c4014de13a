// The people and senders of the demo mail: the two mailbox owners, their colleagues, family and
// friends, and the companies that write to them. All outside addresses use reserved example
// domains, so nothing ever reaches a real mailbox.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mime_writer.hpp"

namespace quorvel::demo {

enum class Language { English, German };

inline constexpr int kNoOwner = -1;

struct Person {
  MailAddress address;
  std::string_view timeZone = "Europe/Berlin";
  Language language = Language::English;
  int owner = kNoOwner;  // index of the demo mailbox this person owns

  const std::string& name() const { return address.name; }
  const std::string& email() const { return address.email; }
  std::string firstName() const { return address.name.substr(0, address.name.find(' ')); }
};

struct Cast {
  // The two demo mailboxes: Alex works as a product manager at Brightwave in Berlin; Sam, Alex's
  // partner, is a freelance designer who also works on Brightwave's website.
  Person alex, sam;

  // Colleagues and clients.
  Person lena, juergen, priya, marcus, nikos, hanako, chloe, soren, dana, felix;
  // Family and friends.
  Person tom, maria, ingrid, oliver;
  // Companies.
  Person northwind, weeklyByte, kaufhaus, cloudnest, stromwerk, finora, codeharbor, raillink,
      skyways, fotoforum, casaLisboa, meetupBerlin, designDigest, handwerk;

  std::vector<Person> brightwaveStaff;  // the whole company, for announcements
  std::vector<Person> spammers;

  const Person& owner(int index) const { return index == 0 ? alex : sam; }
};

const Cast& demoCast();

// Index of the demo mailbox an address belongs to, or kNoOwner.
int ownerOfAddress(std::string_view email);

}  // namespace quorvel::demo
