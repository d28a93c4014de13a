#include "mime/html_text.hpp"

#include <cctype>
#include <cstdint>

#include "common/text.hpp"

namespace quorvel::service::mime {

namespace {

void appendUtf8(std::string& out, std::uint32_t code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Decodes the entity starting at html[i] == '&'; returns the characters consumed (0: none).
std::size_t decodeEntity(std::string_view html, std::size_t i, std::string& out) {
  std::size_t end = html.find(';', i);
  if (end == std::string_view::npos || end - i > 10) return 0;
  std::string_view name = html.substr(i + 1, end - i - 1);
  if (!name.empty() && name[0] == '#') {
    std::uint32_t code = 0;
    bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    for (char c : digits) {
      int value = -1;
      if (c >= '0' && c <= '9')
        value = c - '0';
      else if (hex && c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
      if (value < 0) return 0;
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
      if (code > 0x10FFFF) code = 0xFFFD;
    }
    appendUtf8(out, code);
    return end - i + 1;
  }
  static const struct {
    const char* name;
    const char* text;
  } kNamed[] = {{"amp", "&"},        {"lt", "<"},        {"gt", ">"},          {"quot", "\""},
                {"apos", "'"},       {"nbsp", " "},      {"hellip", "\u2026"}, {"mdash", "\u2014"},
                {"ndash", "\u2013"}, {"copy", "\u00a9"}, {"reg", "\u00ae"},    {"euro", "\u20ac"}};
  for (const auto& entity : kNamed) {
    if (name == entity.name) {
      out += entity.text;
      return end - i + 1;
    }
  }
  return 0;
}

bool isBlockTag(std::string_view tag) {
  static const char* const kBlocks[] = {"br", "p",  "div", "li",         "tr",    "h1", "h2", "h3",
                                        "h4", "h5", "h6",  "blockquote", "table", "ul", "ol", "hr"};
  for (const char* block : kBlocks) {
    if (tag == block) return true;
  }
  return false;
}

}  // namespace

std::string htmlToText(std::string_view html) {
  std::string out;
  out.reserve(html.size() / 2);
  std::string skipUntil;  // closing tag whose content is not text (script, style, head, title)
  std::size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '<') {
      if (html.substr(i, 4) == "<!--") {
        std::size_t end = html.find("-->", i + 4);
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      std::size_t end = html.find('>', i + 1);
      if (end == std::string_view::npos) break;
      std::string_view inside = html.substr(i + 1, end - i - 1);
      bool closing = !inside.empty() && inside[0] == '/';
      if (closing) inside.remove_prefix(1);
      std::size_t nameEnd = 0;
      while (nameEnd < inside.size() &&
             (std::isalnum(static_cast<unsigned char>(inside[nameEnd])))) {
        ++nameEnd;
      }
      std::string tag = text::toLower(inside.substr(0, nameEnd));
      i = end + 1;
      if (!skipUntil.empty()) {
        if (closing && tag == skipUntil) skipUntil.clear();
        continue;
      }
      if (!closing && (tag == "script" || tag == "style" || tag == "head" || tag == "title")) {
        if (inside.empty() || inside.back() != '/') skipUntil = tag;
        continue;
      }
      if (isBlockTag(tag))
        out.push_back('\n');
      else if (tag == "td" || tag == "th")
        out.push_back(' ');
      continue;
    }
    if (!skipUntil.empty()) {
      ++i;
      continue;
    }
    if (c == '&') {
      std::size_t used = decodeEntity(html, i, out);
      if (used > 0) {
        i += used;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  // Tidy: trim each line, at most one blank line in a row.
  std::string tidy;
  int newlines = 0;
  for (const auto& line : text::split(out, '\n')) {
    std::string trimmed = text::trim(line);
    if (trimmed.empty()) {
      if (!tidy.empty()) ++newlines;
      continue;
    }
    if (!tidy.empty()) tidy += newlines > 1 ? "\n\n" : "\n";
    newlines = 1;
    tidy += trimmed;
  }
  return tidy;
}

std::string makePreview(std::string_view text, std::size_t maxBytes) {
  return text::truncateUtf8(text::collapseWhitespace(text), maxBytes);
}

}  // namespace quorvel::service::mime
