// The everyday mail around the showcase: notifications, invoices, newsletters, notes from
// friends, short exchanges with colleagues, mail the owner sent, junk. It fills a mailbox to any
// size; every kind of letter has a fixed number of variants whose bodies are written once and
// reused, which keeps fifty thousand messages within a few seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "everyday_letters.hpp"
#include "mail_composer.hpp"

namespace quorvel::demo {

class EverydayMail {
 public:
  // `variantsPerKind`: how many different letters each kind can produce for one mailbox.
  EverydayMail(MailComposer& composer, std::size_t variantsPerKind);

  // Adds everyday mail spread over the last year until the mailbox holds `target` messages.
  void fillTo(int owner, std::size_t target);

 private:
  using Kind = LetterKind;

  // A letter with its bodies already written as MIME entities.
  struct Letter {
    const Person* from = nullptr;  // the first message's sender
    const Person* to = nullptr;
    std::string subject;
    // One written body per message; messages alternate between `from` and `to`.
    std::vector<std::string> bodies;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> labels;
  };

  const Letter& letter(Kind kind, std::size_t variant, int owner, std::int64_t date);
  Letter writeLetter(Kind kind, RandomSource& random, int owner, std::int64_t date);
  std::int64_t pickDate(Kind kind);
  Filing pickFiling(Kind kind, const Letter& letter);
  void addUnit(int owner, std::size_t room);

  MailComposer& composer_;
  std::size_t variants_;
  RandomSource random_;
  std::unordered_map<std::uint64_t, Letter> letters_;
};

}  // namespace quorvel::demo
