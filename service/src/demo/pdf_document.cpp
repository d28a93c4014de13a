/*
 * Lays UTF-8 text lines onto A4 pages as PDF content streams and wraps them in a single-revision
 * PDF 1.4 file. pageStreams walks the lines top to bottom, starting a new page when the next
 * line's lead would cross the bottom margin, and converts each text line to a Windows-1252 literal
 * string matching the WinAnsi-encoded Helvetica fonts. writePdf then numbers the objects, records
 * each object's byte offset while appending it, and builds the cross-reference table and trailer
 * from those offsets.
 */
#include "pdf_document.hpp"

#include <cstdio>
#include <string_view>

#include "civil_time.hpp"

namespace quorvel::demo {
namespace {

constexpr double kPageWidth = 595.0, kPageHeight = 842.0;  // A4 in points
constexpr double kMargin = 56.0;

// Windows-1252 codes of the characters above Latin-1 that invoices use.
int windows1252(char32_t c) {
  // ASCII and 0xA0 to 0xFF map to themselves, where WinAnsi agrees with Latin-1; characters not
  // listed below become '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  switch (c) {
    case U'€':
      return 0x80;
    case U'‚':
      return 0x82;
    case U'„':
      return 0x84;
    case U'…':
      return 0x85;
    case U'‘':
      return 0x91;
    case U'’':
      return 0x92;
    case U'“':
      return 0x93;
    case U'”':
      return 0x94;
    case U'•':
      return 0x95;
    case U'–':
      return 0x96;
    case U'—':
      return 0x97;
    default:
      return '?';
  }
}

// Decodes UTF-8 leniently: a broken sequence becomes U+FFFD and decoding carries on.
std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives
    // 4, and a stray continuation byte gives 0.
    int length = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    // A bad lead byte or a sequence running past the end yields U+FFFD and advances by one byte
    // only.
    if (length == 0 || i + length > text.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // 0x7F >> length masks the lead's payload bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += length;
  }
  return out;
}

// A PDF literal string in Windows-1252, kept to printable ASCII with octal escapes.
std::string pdfString(std::string_view utf8) {
  std::string out = "(";
  for (const char32_t c : decodeUtf8(utf8)) {
    const int code = windows1252(c);
    // Delimiters get a backslash and bytes outside printable ASCII become three-digit octal, so
    // '€' (0x80) is written as \200; the stream stays ASCII, which keeps /Length equal to its byte
    // count.
    if (code == '(' || code == ')' || code == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(code));
    } else if (code < 0x20 || code >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", code);
      out += escaped;
    } else {
      out.push_back(static_cast<char>(code));
    }
  }
  out += ")";
  return out;
}

// One decimal place is used for coordinates and sizes, so 786 becomes "786.0".
std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// Rough Helvetica advance widths, enough to right-align amounts.
double textWidth(std::string_view utf8, double size) {
  // Widths are in thousandths of the font size: "12.50" at 10.5 pt is 4 × 556 + 278 = 2502 units,
  // about 26.3 points.
  double units = 0;
  for (const char32_t c : decodeUtf8(utf8)) {
    if (c == U' ' || c == U'.' || c == U',' || c == U':') {
      units += 278;
    } else if (c >= U'0' && c <= U'9') {
      units += 556;
    } else if (c >= U'A' && c <= U'Z') {
      units += 667;
    } else {
      units += 520;
    }
  }
  return units * size / 1000.0;
}

struct Layout {
  const char* font;
  double size;
  double lead;
};

// lead is the drop in y before a line is drawn; a Rule uses only its lead, as no text is set. The
// final return covers values outside the enumerators.
Layout layoutOf(PdfLine::Style style) {
  switch (style) {
    case PdfLine::Style::Title:
      return {"F2", 20, 32};
    case PdfLine::Style::Heading:
      return {"F2", 12, 22};
    case PdfLine::Style::Body:
      return {"F1", 10.5, 15};
    case PdfLine::Style::Small:
      return {"F1", 8, 12};
    case PdfLine::Style::Rule:
      return {"F1", 10, 12};
  }
  return {"F1", 10.5, 15};
}

std::vector<std::string> pageStreams(const std::vector<PdfLine>& lines) {
  // y starts at the top margin, 842 − 56 = 786, and falls by each line's lead, so a first Title
  // line sits at 754.
  std::vector<std::string> pages(1);
  double y = kPageHeight - kMargin;
  for (const PdfLine& line : lines) {
    const Layout layout = layoutOf(line.style);
    // A right-column line keeps the previous line's y and page, so it shares that baseline and
    // never starts a page.
    if (!line.rightColumn) {
      // A new page starts when the line's baseline would fall below the bottom margin at 56.
      if (y - layout.lead < kMargin) {
        pages.emplace_back();
        y = kPageHeight - kMargin;
      }
      y -= layout.lead;
    }
    std::string& stream = pages.back();
    if (line.style == PdfLine::Style::Rule) {
      // A rule is a 0.6 pt grey stroke across the text width, 4 points above the baseline.
      stream += "0.6 w 0.75 G " + number(kMargin) + " " + number(y + 4) + " m " +
                number(kPageWidth - kMargin) + " " + number(y + 4) + " l S\n";
      continue;
    }
    // Right-column text ends at the right margin: for a 26.3 pt amount x is 595 − 56 − 26.3 ≈
    // 512.7.
    const double x =
        line.rightColumn ? kPageWidth - kMargin - textWidth(line.text, layout.size) : kMargin;
    stream += "BT /" + std::string(layout.font) + " " + number(layout.size) + " Tf " + number(x) +
              " " + number(y) + " Td " + pdfString(line.text) + " Tj ET\n";
  }
  return pages;
}

// The date is written in UTC with a Z suffix, as a PDF date literal in parentheses.
std::string pdfDate(std::int64_t unixSeconds) {
  const CivilTime t = civilFromUnix(unixSeconds);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "(D:%04d%02d%02d%02d%02d%02dZ)", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return buffer;
}

}  // namespace

std::string writePdf(const PdfContent& content) {
  const std::vector<std::string> streams = pageStreams(content.lines);

  // Objects: 1 catalog, 2 page tree, 3 and 4 fonts, 5 information, then a page and its
  // content stream for every page.
  std::vector<std::string> objects;
  std::string kids;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    // Page i is object 6 + 2i and its content stream 7 + 2i, so two pages give Kids [6 0 R 8 0 R]
    // and objects 6 to 9.
    kids += (i ? " " : "") + std::to_string(6 + 2 * i) + " 0 R";
  }
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                    std::to_string(streams.size()) + " >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  objects.push_back("<< /Title " + pdfString(content.title) + " /Author " +
                    pdfString(content.author) + " /Producer (Quorvel demo mail) /CreationDate " +
                    pdfDate(content.createdAt) + " >>");
  for (std::size_t i = 0; i < streams.size(); ++i) {
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font "
        "<< /F1 3 0 R /F2 4 0 R >> >> /Contents " +
        std::to_string(7 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(streams[i].size()) + " >>\nstream\n" +
                      streams[i] + "endstream");
  }

  // The second line marks the file as binary for transfer programs.
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  // offsets[i] is the byte position of object i + 1, taken before that object is appended.
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // Entry 0 heads the free list, hence objects.size() + 1 entries; every entry is exactly 20
  // bytes, as the table format requires.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  // startxref holds the byte position of the xref keyword, recorded before the table was appended.
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace quorvel::demo
