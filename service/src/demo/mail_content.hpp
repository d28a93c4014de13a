// Building blocks of demo message bodies shared by the showcase mail and the everyday mail:
// plain and HTML bodies, newsletters with remote images and tracking pixels, and documents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mime_writer.hpp"

namespace quorvel::demo {

BodyContent plainBody(std::string text);

// Text plus the same paragraphs as HTML; `extraHtml` is appended inside the HTML body (inline
// images, signatures).
BodyContent richBody(std::string text, std::string_view extraHtml = {});

// A complete HTML document around body content.
std::string htmlDocument(std::string_view bodyContent);

struct NewsletterItem {
  std::string title, text, imageUrl, link;
};

struct Newsletter {
  std::string brand, colour;  // colour as #rrggbb
  std::string headline, intro;
  std::string heroImageUrl;  // https, held back by the client until the reader allows it
  std::vector<NewsletterItem> items;
  std::string trackingPixelUrl;
  std::string unsubscribeUrl;
  std::string footer;
};

// A table-layout HTML newsletter with a plain-text alternative.
BodyContent newsletterBody(const Newsletter& newsletter);
// List-Id, List-Unsubscribe and List-Unsubscribe-Post headers.
std::vector<std::pair<std::string, std::string>> listHeaders(std::string_view listId,
                                                             std::string_view unsubscribeUrl);

struct InvoiceLine {
  std::string description, amount;
};

struct Invoice {
  std::string issuer, issuerAddress;
  std::string title;  // "Invoice", "Rechnung", "Booking confirmation", ...
  std::string number, customer, dateText;
  std::vector<InvoiceLine> lines;
  std::string totalLabel, total;
  std::string note;
  std::int64_t createdAt = 0;
};

// The invoice as a PDF document.
std::string invoicePdf(const Invoice& invoice);

MimeFile pdfFile(std::string filename, std::string data);
MimeFile pngFile(std::string filename, std::string data, std::string contentId = {});

}  // namespace quorvel::demo
