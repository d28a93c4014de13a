// The letters of the everyday mail: one writer per kind of letter (a shipping notice, an invoice
// with its PDF, a newsletter, a note from a friend, a short exchange with a colleague, ...),
// each drawing its details from text pools with the random source it is given.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "demo_cast.hpp"
#include "mime_writer.hpp"
#include "random_source.hpp"

namespace quorvel::demo {

enum class LetterKind {
  Shipping,
  Invoice,
  BankNotice,
  CodeReview,
  TeamUpdate,
  Newsletter,
  TravelBooking,
  Social,
  PersonalNote,
  Exchange,
  Outgoing,
  Junk,
  MeetingNotes,
  Count
};

struct LetterPlan {
  const Person* from = nullptr;  // the first message's sender
  const Person* to = nullptr;
  std::string subject;
  // One body per message; the messages alternate between `from` and `to`.
  std::vector<BodyContent> bodies;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> labels;
};

// A letter of the given kind for the mailbox `owner` (0 or 1), written as of `date`.
LetterPlan planLetter(LetterKind kind, const Cast& cast, RandomSource& random, int owner,
                      std::int64_t date);

}  // namespace quorvel::demo
