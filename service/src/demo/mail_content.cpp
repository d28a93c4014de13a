/*
 * Builds BodyContent values for demo mail: plain text, text mirrored as paragraph HTML, and
 * table-layout newsletters, plus the list headers that go with newsletters. Every HTML part is
 * wrapped by htmlDocument in a complete document with fixed styling. Invoices become a PdfContent
 * of styled lines rendered by writePdf. pdfFile and pngFile wrap raw bytes as MimeFile attachments
 * with their MIME types.
 */
#include "mail_content.hpp"

#include "mail_text.hpp"
#include "pdf_document.hpp"

namespace quorvel::demo {

BodyContent plainBody(std::string text) {
  BodyContent body;
  body.text = std::move(text);
  return body;
}

// HTML is built from the text before the text is moved into the body; extraHtml goes in unescaped
// after the paragraphs.
BodyContent richBody(std::string text, std::string_view extraHtml) {
  BodyContent body;
  body.html = htmlDocument(paragraphsToHtml(text) + std::string(extraHtml));
  body.text = std::move(text);
  return body;
}

// bodyContent is inserted as it is, so callers must escape any text themselves.
std::string htmlDocument(std::string_view bodyContent) {
  std::string html =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n</head>\n"
      "<body style=\"font-family:Helvetica,Arial,sans-serif;font-size:14px;line-height:1.5;"
      "color:#1f2937\">\n";
  html += bodyContent;
  html += "\n</body>\n</html>\n";
  return html;
}

BodyContent newsletterBody(const Newsletter& n) {
  std::string html =
      "<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" "
      "style=\"background:#f3f4f6\"><tr><td align=\"center\" style=\"padding:24px 12px\">\n"
      "<table role=\"presentation\" width=\"600\" cellpadding=\"0\" cellspacing=\"0\" "
      "style=\"background:#ffffff;border-radius:8px;overflow:hidden\">\n";
  // Brand, headline, intro, item titles and texts, and the footer are escaped. URLs and the colour
  // are inserted unescaped.
  html += "<tr><td style=\"background:" + n.colour +
          ";padding:18px 24px;color:#ffffff;font-size:20px;font-weight:bold\">" +
          htmlEscape(n.brand) + "</td></tr>\n";
  // The hero row is left out without an image URL. Appending "1a" to the #rrggbb colour gives an
  // eight-digit hex colour with an alpha part for the cell behind the image.
  if (!n.heroImageUrl.empty()) {
    // The cells keep the brand's colours while the reader holds the remote images back.
    html += "<tr><td style=\"background:" + n.colour + "1a\"><img src=\"" + n.heroImageUrl +
            "\" width=\"600\" height=\"260\" alt=\"" + htmlEscape(n.headline) +
            "\" style=\"display:block;width:100%;height:auto\"></td></tr>\n";
  }
  html += "<tr><td style=\"padding:24px\"><h1 style=\"font-size:24px;margin:0 0 12px\">" +
          htmlEscape(n.headline) + "</h1>\n<p style=\"margin:0 0 16px\">" + htmlEscape(n.intro) +
          "</p>\n";
  for (const NewsletterItem& item : n.items) {
    html +=
        "<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" "
        "style=\"margin:0 0 18px\"><tr>\n";
    // Items without an image get only the text cell.
    if (!item.imageUrl.empty()) {
      html += "<td width=\"160\" valign=\"top\"><img src=\"" + item.imageUrl +
              "\" width=\"150\" height=\"100\" alt=\"\" "
              "style=\"border-radius:4px;background:#e5e7eb\"></td>\n";
    }
    html += "<td valign=\"top\"><h2 style=\"font-size:16px;margin:0 0 6px\">" +
            htmlEscape(item.title) + "</h2><p style=\"margin:0 0 6px\">" + htmlEscape(item.text) +
            "</p><a href=\"" + item.link + "\" style=\"color:" + n.colour +
            ";font-weight:bold\">Read more &rarr;</a></td>\n</tr></table>\n";
  }
  // The preferences link is the unsubscribe URL with ?prefs=1 appended.
  html += "</td></tr>\n<tr><td style=\"padding:16px 24px;font-size:12px;color:#6b7280\">" +
          htmlEscape(n.footer) + "<br><a href=\"" + n.unsubscribeUrl +
          "\" style=\"color:#6b7280\">Unsubscribe</a> &middot; <a href=\"" + n.unsubscribeUrl +
          "?prefs=1\" style=\"color:#6b7280\">Email preferences</a></td></tr>\n</table>\n";
  // The 1x1 tracking image sits after the 600-pixel card but inside the outer centring cell.
  html += "<img src=\"" + n.trackingPixelUrl +
          "\" width=\"1\" height=\"1\" alt=\"\" style=\"display:block;border:0;width:1px;"
          "height:1px\">\n</td></tr></table>";

  // The plain-text part carries the same content without images or the tracking pixel, each item
  // as a bullet with its link on its own line.
  std::string text = n.brand + "\n\n" + n.headline + "\n\n" + n.intro + "\n\n";
  for (const NewsletterItem& item : n.items) {
    text += "* " + item.title + "\n  " + item.text + "\n  " + item.link + "\n\n";
  }
  text += "--\n" + n.footer + "\nUnsubscribe: " + n.unsubscribeUrl + "\n";

  BodyContent body;
  body.text = std::move(text);
  body.html = htmlDocument(html);
  return body;
}

// Angle brackets wrap the id and the URL as these headers expect; the fixed Post value asks for
// one-click unsubscribing.
std::vector<std::pair<std::string, std::string>> listHeaders(std::string_view listId,
                                                             std::string_view unsubscribeUrl) {
  return {{"List-Id", "<" + std::string(listId) + ">"},
          {"List-Unsubscribe", "<" + std::string(unsubscribeUrl) + ">"},
          {"List-Unsubscribe-Post", "List-Unsubscribe=One-Click"}};
}

// Lays the invoice out top to bottom: issuer, address, rule, title with number, date, customer,
// rule, then each item as two Body lines. The amount line has the extra flag that the total line
// also uses.
std::string invoicePdf(const Invoice& invoice) {
  PdfContent pdf;
  pdf.title = invoice.title + " " + invoice.number;
  pdf.author = invoice.issuer;
  pdf.createdAt = invoice.createdAt;
  using Style = PdfLine::Style;
  pdf.lines.push_back({Style::Title, invoice.issuer});
  pdf.lines.push_back({Style::Small, invoice.issuerAddress});
  pdf.lines.push_back({Style::Rule, {}});
  pdf.lines.push_back({Style::Heading, invoice.title + " " + invoice.number});
  pdf.lines.push_back({Style::Body, invoice.dateText});
  pdf.lines.push_back({Style::Body, invoice.customer});
  pdf.lines.push_back({Style::Rule, {}});
  for (const InvoiceLine& line : invoice.lines) {
    pdf.lines.push_back({Style::Body, line.description});
    pdf.lines.push_back({Style::Body, line.amount, true});
  }
  pdf.lines.push_back({Style::Rule, {}});
  pdf.lines.push_back({Style::Heading, invoice.totalLabel});
  pdf.lines.push_back({Style::Heading, invoice.total, true});
  // A blank Body line separates the optional note from the total.
  if (!invoice.note.empty()) {
    pdf.lines.push_back({Style::Body, {}});
    pdf.lines.push_back({Style::Small, invoice.note});
  }
  return writePdf(pdf);
}

// PDFs get an empty content id; pngFile lets the caller supply one.
MimeFile pdfFile(std::string filename, std::string data) {
  return MimeFile{std::move(filename), "application/pdf", std::move(data), {}};
}

MimeFile pngFile(std::string filename, std::string data, std::string contentId) {
  return MimeFile{std::move(filename), "image/png", std::move(data), std::move(contentId)};
}

}  // namespace quorvel::demo
