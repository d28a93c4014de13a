// Text helpers for writing mail bodies: HTML escaping, simple HTML from paragraphs, quoting
// and the attribution lines mail programs put above a quote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "demo_cast.hpp"

namespace quorvel::demo {

std::string htmlEscape(std::string_view text);

// Paragraphs separated by blank lines become <p> elements; single line breaks become <br>.
std::string paragraphsToHtml(std::string_view text);

// Every line prefixed with "> " (or ">" for an empty line).
std::string quoteText(std::string_view text);

// "On Tue, 4 Mar 2025 at 10:12, Name <address> wrote:" in the replier's language and zone.
std::string attributionLine(const Person& replier, const Person& author, std::int64_t date);

// "Re: " or "AW: " (German) before a subject stripped of earlier reply prefixes.
std::string replySubject(const Person& replier, std::string_view subject);
// "Fwd: " or "WG: " (German).
std::string forwardSubject(const Person& forwarder, std::string_view subject);

// "March" / "März" and so on.
std::string_view monthName(int month, Language language);

}  // namespace quorvel::demo
