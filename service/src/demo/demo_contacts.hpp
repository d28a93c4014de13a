// The address books of the demo mailboxes, drawn from the demo cast.
#pragma once

#include <string>
#include <vector>

namespace quorvel::demo {

struct SeedContact {
  std::string firstName, lastName;
  std::string name;  // set alone on the older records, which predate split names
  std::string email, company, phone;
};

// The address book of demo mailbox `owner` (0: demo@quorvel.test, 1: demo2@quorvel.test).
std::vector<SeedContact> demoAddressBook(int owner);

}  // namespace quorvel::demo
