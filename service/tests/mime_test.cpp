#include <gtest/gtest.h>

#include "common/text.hpp"
#include "mime/address_parser.hpp"
#include "mime/html_text.hpp"
#include "mime/message_builder.hpp"
#include "mime/message_parser.hpp"

namespace quorvel::service::mime {
namespace {

OutgoingMessage richMessage() {
  OutgoingMessage message;
  message.from = {"Jürgen Müller", "juergen@example.de"};
  message.to = {{"Zoë O'Neil, PhD", "zoe@example.org"}, {"", "plain@example.org"}};
  message.cc = {{"", "cc@example.org"}};
  message.bcc = {{"", "hidden@example.org"}};
  message.subject = "Grüße – Ünïcödé subject that is long enough to need folding in the header";
  message.text = "Hallo Zoë,\nanbei die Übersicht. 日本語も大丈夫。\n";
  message.html = "<p>Hallo Zoë, <img src=\"cid:logo@quorvel\"> anbei die <b>Übersicht</b>.</p>";
  message.messageId = "abc123@example.de";
  message.inReplyTo = "parent@example.org";
  message.references = {"root@example.org", "parent@example.org"};
  message.dispositionNotificationTo = "juergen@example.de";
  message.date = 1712052000;
  message.attachments.push_back({"Übersicht 2024.pdf", "application/pdf",
                                 std::string("%PDF-1.4\n\x00\x01\x02\xff binary", 22), ""});
  message.attachments.push_back(
      {"logo.png", "image/png", std::string("\x89PNG\r\n\x1a\n", 8), "logo@quorvel"});
  return message;
}

TEST(MimeRoundTrip, BuiltMessagesParseBackToTheSameContent) {
  OutgoingMessage message = richMessage();
  std::string raw = buildMessage(message);
  // Transfer-encoded: nothing but 7-bit text on the wire.
  for (unsigned char c : raw) ASSERT_LT(c, 0x80);

  auto parsed = parseMessage(raw);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->subject, message.subject);
  EXPECT_EQ(parsed->messageId, "abc123@example.de");
  EXPECT_EQ(parsed->inReplyTo, "parent@example.org");
  EXPECT_EQ(parsed->references,
            (std::vector<std::string>{"root@example.org", "parent@example.org"}));
  ASSERT_EQ(parsed->from.size(), 1u);
  EXPECT_EQ(parsed->from[0].name, "Jürgen Müller");
  ASSERT_EQ(parsed->to.size(), 2u);
  EXPECT_EQ(parsed->to[0].name, "Zoë O'Neil, PhD");
  EXPECT_EQ(parsed->to[0].email, "zoe@example.org");
  EXPECT_EQ(parsed->bcc.size(), 1u);
  EXPECT_EQ(parsed->date, 1712052000);
  EXPECT_EQ(parsed->text, message.text);
  EXPECT_EQ(parsed->html, *message.html);
  EXPECT_EQ(parsed->dispositionNotificationTo, "juergen@example.de");

  ASSERT_EQ(parsed->attachments.size(), 2u);
  EXPECT_EQ(parsed->attachmentCount(), 1);  // the inline logo is part of the body
  const PartInfo* pdf = nullptr;
  const PartInfo* logo = nullptr;
  for (const auto& part : parsed->attachments) (part.contentId.empty() ? pdf : logo) = &part;
  ASSERT_TRUE(pdf && logo);
  EXPECT_EQ(pdf->filename, "Übersicht 2024.pdf");
  EXPECT_EQ(pdf->disposition, "attachment");
  EXPECT_EQ(pdf->size, 22);
  EXPECT_EQ(logo->contentId, "logo@quorvel");
  EXPECT_EQ(logo->disposition, "inline");
  EXPECT_EQ(logo->contentType, "image/png");

  auto bytes = extractPart(raw, pdf->index);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->data, message.attachments[0].data);
  EXPECT_EQ(bytes->contentType, "application/pdf");
}

TEST(MimeRoundTrip, PlainTextMessagesHaveNoHtmlAndHtmlOnlyGetsAText) {
  OutgoingMessage plain;
  plain.from = {"", "a@example.org"};
  plain.to = {{"", "b@example.org"}};
  plain.text = "just text";
  plain.messageId = "p@example.org";
  auto parsedPlain = parseMessage(buildMessage(plain));
  ASSERT_TRUE(parsedPlain);
  EXPECT_EQ(text::trim(parsedPlain->text), "just text");
  EXPECT_TRUE(parsedPlain->html.empty());
  EXPECT_TRUE(parsedPlain->attachments.empty());
  EXPECT_TRUE(parsedPlain->dispositionNotificationTo.empty());

  OutgoingMessage html = plain;
  html.text.clear();
  html.html = "<div>Line one<br>Line &amp; two</div><style>p{}</style>";
  auto parsedHtml = parseMessage(buildMessage(html));
  ASSERT_TRUE(parsedHtml);
  EXPECT_EQ(parsedHtml->text, "Line one\nLine & two");
}

TEST(MimeParse, ReadsForeignCharsetsEncodedWordsAndRemovesBcc) {
  std::string raw =
      "From: =?ISO-8859-1?Q?Fran=E7ois?= <f@example.fr>\r\n"
      "To: undisclosed-recipients:;\r\n"
      "Bcc: secret@example.org\r\n"
      "Subject: =?UTF-8?B?w4ljb2xl?=\r\n"
      "Message-ID: <x@example.fr>\r\n"
      "Content-Type: text/plain; charset=ISO-8859-1\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "\r\n"
      "Caf=E9 cr=E8me\r\n";
  auto parsed = parseMessage(raw);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->from[0].name, "François");
  EXPECT_EQ(parsed->subject, "École");
  EXPECT_EQ(text::trim(parsed->text), "Café crème");
  EXPECT_TRUE(parsed->to.empty());

  auto withoutBcc = parseMessage(removeHeader(raw, "Bcc"));
  ASSERT_TRUE(withoutBcc);
  EXPECT_TRUE(withoutBcc->bcc.empty());
  EXPECT_EQ(withoutBcc->subject, "École");
  EXPECT_FALSE(parseMessage(""));
}

TEST(RecipientParsing, AcceptsTheFormsWritersUseAndNamesWhatIsNotAnAddress) {
  struct Case {
    nlohmann::json input;
    std::vector<std::string> emails;
    std::vector<std::string> invalid;
  };
  const std::vector<Case> cases = {
      {"\"Doe, Jane\" <jane@x.org>, bob@y.org", {"jane@x.org", "bob@y.org"}, {}},
      {"a@x.org;b@x.org", {"a@x.org", "b@x.org"}, {}},
      {"A@x.org, a@X.org", {"A@x.org"}, {}},
      {nlohmann::json::array({"c@x.org", {{"address", "d@x.org"}, {"name", "D"}}}),
       {"c@x.org", "d@x.org"},
       {}},
      {"not an address, ok@x.org", {"ok@x.org"}, {"not an address"}},
      {"", {}, {}},
      {"undisclosed-recipients:;", {}, {}},
      {"x@, ok@x.org", {"ok@x.org"}, {"x@"}},
  };
  for (const auto& testCase : cases) {
    auto parsed = parseRecipients(testCase.input);
    std::vector<std::string> emails;
    for (const auto& address : parsed.addresses) emails.push_back(address.email);
    EXPECT_EQ(emails, testCase.emails) << testCase.input.dump();
    EXPECT_EQ(parsed.invalid.size(), testCase.invalid.size()) << testCase.input.dump();
  }
  EXPECT_EQ(parseRecipientText("\"Doe, Jane\" <jane@x.org>").addresses[0].name, "Doe, Jane");
}

TEST(HtmlText, KeepsTextDropsMarkupAndHiddenContent) {
  EXPECT_EQ(htmlToText("<html><head><title>T</title></head><body><script>x()</script>"
                       "<p>One&nbsp;&#8211;&#x41;</p><p>Two</p><!-- c --></body></html>"),
            "One \u2013A\n\nTwo");
  EXPECT_EQ(makePreview("  many   spaces\n\nand lines  "), "many spaces and lines");
  EXPECT_EQ(makePreview(std::string(300, 'a')).size(), 200u);
  EXPECT_EQ(makePreview("ééé", 5), "éé");
}

}  // namespace
}  // namespace quorvel::service::mime
