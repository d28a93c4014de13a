// A minimal PDF 1.4 writer for the demo attachments (invoices, quotes, tickets): text lines in
// Helvetica on A4 pages, with a real cross-reference table so that every viewer opens them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::demo {

struct PdfLine {
  enum class Style { Title, Heading, Body, Small, Rule };
  Style style = Style::Body;
  std::string text;          // UTF-8; characters outside Windows-1252 print as "?"
  bool rightColumn = false;  // continues the previous line at the right margin (amounts)
};

struct PdfContent {
  std::string title;   // document information
  std::string author;  // document information
  std::int64_t createdAt = 0;
  std::vector<PdfLine> lines;  // flows onto as many pages as needed
};

std::string writePdf(const PdfContent& content);

}  // namespace quorvel::demo
