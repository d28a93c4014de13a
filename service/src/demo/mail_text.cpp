/*
 * Text helpers for mail bodies: HTML escaping, paragraph HTML, line quoting, attribution lines,
 * reply and forward subjects in English or German, and month names. attributionLine shows the date
 * in the replier's own zone through localTime. Both subject helpers use stripReplyPrefixes, so
 * repeated replies do not pile up prefixes.
 */
#include "mail_text.hpp"

#include <array>
#include <cstdio>

#include "civil_time.hpp"

namespace quorvel::demo {
namespace {

// Indexed by CivilTime::weekday with Sunday as 0.
constexpr std::array<std::string_view, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed",
                                                    "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kShortMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Repeats until no prefix matches, so mixed chains strip in any order: "AW: Re: Fwd: Plan" becomes
// "Plan". Matching is case-sensitive and needs the space, so "re: x" and "Re:x" stay.
std::string_view stripReplyPrefixes(std::string_view subject) {
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (const std::string_view prefix : {"Re: ", "RE: ", "AW: ", "Fwd: ", "WG: "}) {
      if (subject.starts_with(prefix)) {
        subject.remove_prefix(prefix.size());
        stripped = true;
      }
    }
  }
  return subject;
}

}  // namespace

// Escapes the four characters special in element text and double-quoted attributes; single quotes
// pass through unchanged.
std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Splits on blank lines and skips empty paragraphs; start jumps past the two newlines each time.
// Example: "a\nb\n\nc" gives "<p>a<br>\nb</p>\n<p>c</p>\n".
std::string paragraphsToHtml(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\n\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view paragraph = text.substr(start, end - start);
    if (!paragraph.empty()) {
      out += "<p>";
      std::size_t lineStart = 0;
      // The <= test lets a paragraph that ends in a newline still emit a trailing <br> and empty
      // line.
      while (lineStart <= paragraph.size()) {
        std::size_t lineEnd = paragraph.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = paragraph.size();
        if (lineStart > 0) out += "<br>\n";
        out += htmlEscape(paragraph.substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
      }
      out += "</p>\n";
    }
    start = end + 2;
  }
  return out;
}

// A final newline adds no extra quoted line, and an empty inner line becomes a bare ">". Example:
// "hi\n\nyo\n" gives "> hi\n>\n> yo\n".
std::string quoteText(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    out += line.empty() ? ">" : "> ";
    out += line;
    out += '\n';
    start = end + 1;
  }
  return out;
}

// The date is in the replier's zone and the wording follows the replier's language, while the name
// and address are the author's. The 96-byte buffer holds only the date part.
std::string attributionLine(const Person& replier, const Person& author, std::int64_t date) {
  const CivilTime t = localTime(timeZone(replier.timeZone), date);
  char buffer[96];
  if (replier.language == Language::German) {
    std::snprintf(buffer, sizeof buffer, "Am %02d.%02d.%04d um %02d:%02d schrieb ", t.day, t.month,
                  t.year, t.hour, t.minute);
    return buffer + author.name() + " <" + author.email() + ">:";
  }
  // t.month is 1-based, hence the -1 when indexing kShortMonths.
  std::snprintf(buffer, sizeof buffer, "On %s, %d %s %d at %02d:%02d, ",
                std::string(kWeekdays[t.weekday]).c_str(), t.day,
                std::string(kShortMonths[t.month - 1]).c_str(), t.year, t.hour, t.minute);
  return buffer + author.name() + " <" + author.email() + "> wrote:";
}

std::string replySubject(const Person& replier, std::string_view subject) {
  return (replier.language == Language::German ? "AW: " : "Re: ") +
         std::string(stripReplyPrefixes(subject));
}

std::string forwardSubject(const Person& forwarder, std::string_view subject) {
  return (forwarder.language == Language::German ? "WG: " : "Fwd: ") +
         std::string(stripReplyPrefixes(subject));
}

std::string_view monthName(int month, Language language) {
  static constexpr std::array<std::string_view, 12> kEnglish{
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  static constexpr std::array<std::string_view, 12> kGerman{
      "Januar", "Februar", "März",      "April",   "Mai",      "Juni",
      "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  // Maps 1..12 to 0..11 and wraps 0 to December and 13 to January. Example: month 3 gives index 2,
  // "March".
  const auto index = static_cast<std::size_t>((month + 11) % 12);
  return language == Language::German ? kGerman[index] : kEnglish[index];
}

}  // namespace quorvel::demo
