#include "common/text_fold.hpp"

#include <glib.h>

#include <memory>

#include "common/text.hpp"

namespace quorvel::service::text {

namespace {

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace

std::string foldText(std::string_view value) {
  const std::string valid = sanitizeUtf8(value);
  GText decomposed(g_utf8_normalize(valid.data(), static_cast<gssize>(valid.size()), G_NORMALIZE_NFD));
  if (!decomposed) return toLower(valid);
  std::string bare;
  bare.reserve(valid.size());
  for (const gchar* p = decomposed.get(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_ismark(c)) continue;
    bare.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  GText folded(g_utf8_casefold(bare.data(), static_cast<gssize>(bare.size())));
  // Case folding can bring marks back ("İ" folds to "i" and a dot above).
  std::string out;
  out.reserve(bare.size());
  for (const gchar* p = folded.get(); *p; p = g_utf8_next_char(p)) {
    if (g_unichar_ismark(g_utf8_get_char(p))) continue;
    out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  return out;
}

std::vector<std::string> wordTails(std::string_view folded) {
  std::vector<std::string> tails;
  const std::string valid = sanitizeUtf8(folded);
  bool previousInWord = false;
  for (const gchar* p = valid.c_str(); *p; p = g_utf8_next_char(p)) {
    const bool inWord = g_unichar_isalnum(g_utf8_get_char(p));
    if (inWord && !previousInWord) tails.emplace_back(p);
    previousInWord = inWord;
  }
  return tails;
}

std::size_t characterCount(std::string_view value) {
  std::size_t count = 0;
  for (const char c : value) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace quorvel::service::text
