#pragma once

#include <string>
#include <string_view>
#include <vector>

// Comparing what people type with names and addresses: "mul" should find
// "Müller" and "MÜLLER" alike.
namespace quorvel::service::text {

// Lower case (full case folding) without accents: decomposed, combining marks
// dropped. Invalid UTF-8 is repaired first.
std::string foldText(std::string_view value);

// The tails of an already folded text that start at a word: at the start, and
// at every letter or digit that follows something else. "anna.weber@x.example"
// gives "anna.weber@x.example", "weber@x.example", "x.example", "example".
std::vector<std::string> wordTails(std::string_view folded);

// Number of characters (code points) of a UTF-8 text.
std::size_t characterCount(std::string_view value);

}  // namespace quorvel::service::text
