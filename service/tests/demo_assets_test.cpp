// The files the demo mail carries (PNG, PDF, iCalendar), the time-zone arithmetic behind every
// Date header, and the MIME structure the writer builds.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <regex>
#include <string>

#include "calendar_invite.hpp"
#include "civil_time.hpp"
#include "demo_message_parser.hpp"
#include "mime_writer.hpp"
#include "pdf_document.hpp"
#include "png_image.hpp"

namespace quorvel::demo {
namespace {

std::uint32_t readUint32(const std::string& bytes, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

TEST(DemoPng, DecodesBackToTheDrawnPixels) {
  Raster raster(37, 23, {10, 20, 30});
  raster.verticalGradient(0, 23, {255, 0, 0}, {0, 0, 255});
  raster.fillCircle(18, 11, 6, {250, 250, 10});
  raster.fillRect(30, 2, 20, 3, {1, 2, 3});  // runs past the right edge
  const std::string png = encodePng(raster);

  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string idat;
  std::vector<std::string> chunkTypes;
  for (std::size_t at = 8; at < png.size();) {
    const std::uint32_t length = readUint32(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, length);
    const auto* covered = reinterpret_cast<const Bytef*>(png.data() + at + 4);
    EXPECT_EQ(crc32(crc32(0L, Z_NULL, 0), covered, length + 4), readUint32(png, at + 8 + length))
        << type;
    if (type == "IHDR") {
      EXPECT_EQ(readUint32(data, 0), 37u);
      EXPECT_EQ(readUint32(data, 4), 23u);
    }
    if (type == "IDAT") idat += data;
    chunkTypes.push_back(type);
    at += 12 + length;
  }
  EXPECT_EQ(chunkTypes, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  std::string rows(23 * (1 + 37 * 3), '\0');
  uLongf size = rows.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
                       reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
            Z_OK);
  ASSERT_EQ(size, rows.size());
  for (int y = 0; y < 23; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * (1 + 37 * 3);
    ASSERT_EQ(rows[row], 1) << "row " << y;
    std::uint8_t left[3] = {0, 0, 0};
    for (int x = 0; x < 37; ++x) {
      std::uint8_t pixel[3];
      for (int c = 0; c < 3; ++c) {
        pixel[c] = static_cast<std::uint8_t>(rows[row + 1 + x * 3 + c] + left[c]);
        left[c] = pixel[c];
      }
      const Rgb expected = raster.at(x, y);
      ASSERT_EQ(pixel[0], expected.r) << x << "," << y;
      ASSERT_EQ(pixel[1], expected.g) << x << "," << y;
      ASSERT_EQ(pixel[2], expected.b) << x << "," << y;
    }
  }
}

TEST(DemoPdf, CrossReferencesPointAtTheirObjectsAcrossPages) {
  PdfContent content;
  content.title = "Rechnung (Entwurf)";
  content.author = "Jürgen Müller";
  content.createdAt = 1700000000;
  for (int i = 0; i < 80; ++i) {
    content.lines.push_back(
        {PdfLine::Style::Body, "Zeile " + std::to_string(i) + ": Größe (m²) \\ 5 €"});
    content.lines.push_back({PdfLine::Style::Body, "12,00 €", true});
  }
  const std::string pdf = writePdf(content);

  ASSERT_TRUE(pdf.starts_with("%PDF-1.4\n"));
  ASSERT_TRUE(pdf.ends_with("%%EOF\n"));
  const std::size_t startxrefAt = pdf.rfind("startxref\n");
  ASSERT_NE(startxrefAt, std::string::npos);
  const std::size_t xref = std::stoul(pdf.substr(startxrefAt + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);

  std::smatch header;
  const std::string table = pdf.substr(xref);
  ASSERT_TRUE(std::regex_search(table, header, std::regex("xref\n0 (\\d+)\n")));
  const int objects = std::stoi(header[1]);
  std::size_t entry = xref + header.length(0) + 20;  // object 0 is the free-list head
  for (int object = 1; object < objects; ++object, entry += 20) {
    const std::string line = pdf.substr(entry, 20);
    ASSERT_TRUE(line.ends_with(" 00000 n \n")) << line;
    const std::size_t offset = std::stoul(line.substr(0, 10));
    EXPECT_EQ(
        pdf.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"),
        0)
        << "object " << object;
  }

  // 80 body lines do not fit on one A4 page.
  std::smatch count;
  ASSERT_TRUE(std::regex_search(pdf, count, std::regex("/Count (\\d+)")));
  EXPECT_GE(std::stoi(count[1]), 2);
  // Windows-1252 octal escapes for umlauts and the euro sign; delimiters escaped.
  EXPECT_NE(pdf.find("(J\\374rgen M\\374ller)"), std::string::npos);
  EXPECT_NE(pdf.find("Gr\\366\\337e \\(m\\262\\) \\\\ 5 \\200"), std::string::npos);
}

std::string unfold(const std::string& folded) {
  return std::regex_replace(folded, std::regex("\r\n "), "");
}

TEST(DemoCalendar, FoldsAt75OctetsWithoutSplittingCharacters) {
  const std::vector<std::string> lines = {
      std::string(74, 'a'),
      std::string(75, 'b'),
      std::string(200, 'c'),
      "DESCRIPTION:" + std::string(61, 'x') + "ä€𝄞 Größe und Übergabe – Räume " +
          std::string(40, 'y'),
  };
  for (const std::string& line : lines) {
    const std::string folded = foldContentLine(line);
    EXPECT_EQ(unfold(folded), line + "\r\n");
    std::size_t start = 0;
    while (start < folded.size()) {
      const std::size_t end = folded.find("\r\n", start);
      ASSERT_NE(end, std::string::npos);
      EXPECT_LE(end - start, 75u) << line;
      if (start > 0) {
        ASSERT_EQ(folded[start], ' ');
        // The character after the folding blank never continues a UTF-8 sequence.
        EXPECT_NE(static_cast<unsigned char>(folded[start + 1]) & 0xC0, 0x80) << line;
      }
      start = end + 2;
    }
  }
}

TEST(DemoCalendar, EscapesTextValues) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Raum 3, 2. OG; Eingang B", "Raum 3\\, 2. OG\\; Eingang B"},
      {"C:\\Temp", "C:\\\\Temp"},
      {"line one\r\nline two\n", "line one\\nline two\\n"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(escapeCalendarText(input), expected);
}

TEST(DemoCalendar, TimedInvitationCarriesItsZoneAndPeople) {
  CalendarEvent event;
  event.uid = "uid-1@example.test";
  event.summary = "Review, final";
  event.start = {2025, 3, 12, 10, 0, 0};
  event.end = {2025, 3, 12, 11, 30, 0};
  event.stamp = 1741600000;
  event.organizer = {"Lena Schröder", "lena@example.test"};
  event.attendees = {{{"Alex Demo", "demo@quorvel.test"}}};
  const std::string ics = unfold(writeInvitation(event));
  for (const std::string expected :
       {"METHOD:REQUEST\r\n", "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n",
        "DTSTART:19700329T020000\r\n", "DTSTART:19701025T030000\r\n",
        "DTSTART;TZID=Europe/Berlin:20250312T100000\r\n",
        "DTEND;TZID=Europe/Berlin:20250312T113000\r\n", "SUMMARY:Review\\, final\r\n",
        "ORGANIZER;CN=\"Lena Schröder\":mailto:lena@example.test\r\n",
        "ATTENDEE;CN=\"Alex Demo\";CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;"
        "RSVP=TRUE:mailto:demo@quorvel.test\r\n"}) {
    EXPECT_NE(ics.find(expected), std::string::npos) << expected;
  }
}

TEST(DemoCivilTime, OffsetsChangeAtTheRightInstants) {
  struct Case {
    const char* zone;
    std::int64_t instant;
    int offset;
  };
  const std::vector<Case> cases = {
      {"Europe/Berlin", unixFromCivil(2025, 3, 30, 0, 59), 3600},
      {"Europe/Berlin", unixFromCivil(2025, 3, 30, 1, 0), 7200},
      {"Europe/Berlin", unixFromCivil(2025, 10, 26, 0, 59), 7200},
      {"Europe/Berlin", unixFromCivil(2025, 10, 26, 1, 0), 3600},
      {"Europe/Lisbon", unixFromCivil(2024, 7, 1), 3600},
      {"Europe/Athens", unixFromCivil(2024, 1, 15), 7200},
      {"America/New_York", unixFromCivil(2025, 3, 9, 6, 59), -18000},
      {"America/New_York", unixFromCivil(2025, 3, 9, 7, 0), -14400},
      {"America/New_York", unixFromCivil(2025, 11, 2, 5, 59), -14400},
      {"America/New_York", unixFromCivil(2025, 11, 2, 6, 0), -18000},
      {"Asia/Tokyo", unixFromCivil(2025, 7, 1), 32400},
      {"Mars/Olympus_Mons", unixFromCivil(2025, 7, 1), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utcOffsetAt(timeZone(c.zone), c.instant), c.offset) << c.zone << " " << c.instant;
  }
}

TEST(DemoCivilTime, ConvertsBetweenInstantsAndWallClock) {
  const CivilTime leap = civilFromUnix(unixFromCivil(2024, 2, 29, 23, 59, 58));
  EXPECT_EQ(leap.year, 2024);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.day, 29);
  EXPECT_EQ(leap.second, 58);
  EXPECT_EQ(leap.weekday, 4);  // a Thursday
  EXPECT_EQ(civilFromUnix(-1).year, 1969);

  const TimeZoneInfo& berlin = timeZone("Europe/Berlin");
  EXPECT_EQ(unixFromLocal(berlin, 2025, 1, 15, 10, 0), unixFromCivil(2025, 1, 15, 9, 0));
  EXPECT_EQ(unixFromLocal(berlin, 2025, 7, 15, 10, 0), unixFromCivil(2025, 7, 15, 8, 0));
  // 02:30 on the last Sunday of October happens twice; the earlier one is meant.
  EXPECT_EQ(unixFromLocal(berlin, 2025, 10, 26, 2, 30), unixFromCivil(2025, 10, 26, 0, 30));
  const CivilTime local = localTime(berlin, unixFromCivil(2025, 7, 15, 22, 30));
  EXPECT_EQ(local.day, 16);
  EXPECT_EQ(local.hour, 0);
}

TEST(DemoMimeWriter, BuildsNestedStructureThatParsesBack) {
  MimeWriter writer;
  Envelope envelope;
  envelope.from = {"Jürgen Müller", "juergen@example.test"};
  envelope.to = {{"山田 花子", "hanako@example.test"}};
  envelope.cc = {{"", "plain@example.test"}};
  envelope.dispositionNotificationTo = {envelope.from};
  envelope.subject = "Übergabe 🎉 " + std::string(120, 'x');
  envelope.date = 1700000000;
  envelope.utcOffset = 3600;
  envelope.messageId = "abc.1@example.test";
  envelope.inReplyTo = "parent@example.test";
  envelope.references = {"root@example.test", "parent@example.test"};

  BodyContent forwarded;
  forwarded.text = "original";
  Envelope original;
  original.from = {"", "a@example.test"};
  original.to = {{"", "b@example.test"}};
  original.subject = "Original";
  original.messageId = "orig@example.test";

  BodyContent body;
  body.text = "Hallo\nGrüße";
  body.html = "<p>Hallo <img src=\"cid:pic@example.test\"></p>";
  body.related = {
      {"pic.png", "image/png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "pic@example.test"}};
  body.attachments = {{"Größe.pdf", "application/pdf", "%PDF-1.4\n%\xE2\xE3\n", {}}};
  body.calendar = "BEGIN:VCALENDAR\r\nMETHOD:REQUEST\r\nEND:VCALENDAR\r\n";
  body.forwardedMessage =
      MimeWriter::message(writer.headers(original), writer.body(forwarded, "f"));
  body.forwardedFilename = "original.eml";

  const std::string raw = MimeWriter::message(writer.headers(envelope), writer.body(body, "t"));
  EXPECT_EQ(raw, MimeWriter::message(writer.headers(envelope), writer.body(body, "t")));
  EXPECT_EQ(std::regex_search(raw, std::regex("[^\r]\n")), false) << "bare LF";

  const auto message = testing::parseMessage(raw);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->subject, envelope.subject);
  ASSERT_EQ(message->from.size(), 1u);
  EXPECT_EQ(message->from[0].name, "Jürgen Müller");
  EXPECT_EQ(message->to[0].name, "山田 花子");
  EXPECT_EQ(message->date, 1700000000);
  EXPECT_NE(message->rawHeaders.at("date").find("+0100"), std::string::npos);
  EXPECT_EQ(message->messageId, "abc.1@example.test");
  EXPECT_EQ(message->inReplyTo, "parent@example.test");
  EXPECT_EQ(message->references, envelope.references);
  EXPECT_NE(message->rawHeaders.at("disposition-notification-to").find("juergen@example.test"),
            std::string::npos);
  EXPECT_EQ(
      message->multipartTypes,
      (std::vector<std::string>{"multipart/mixed", "multipart/alternative", "multipart/related"}));
  ASSERT_EQ(message->parts.size(), 6u);
  // Line ends of decoded text depend on the transfer encoding; the text itself must survive.
  EXPECT_EQ(std::regex_replace(message->parts[0].content, std::regex("\r"), ""), "Hallo\nGrüße");
  EXPECT_EQ(message->parts[2].contentId, "pic@example.test");
  EXPECT_EQ(message->parts[2].disposition, "inline");
  EXPECT_EQ(message->parts[2].content, body.related[0].data);
  EXPECT_EQ(message->parts[3].filename, "Größe.pdf");
  EXPECT_EQ(message->parts[3].content, body.attachments[0].data);
  EXPECT_EQ(message->parts[4].contentType, "text/calendar");
  EXPECT_EQ(message->parts[4].typeParameters.at("method"), "REQUEST");
  EXPECT_EQ(std::regex_replace(message->parts[4].content, std::regex("\r"), ""),
            std::regex_replace(body.calendar, std::regex("\r"), ""));
  EXPECT_EQ(message->embeddedMessageIds, (std::vector<std::string>{"orig@example.test"}));
}

}  // namespace
}  // namespace quorvel::demo
