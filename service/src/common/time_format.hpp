#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Calendar arithmetic in UTC without the C library's global state.
namespace quorvel::service::timefmt {

// "2024-05-01T09:30:00.000Z"
std::string isoUtc(std::int64_t unixSeconds);
std::string isoUtcMillis(std::int64_t unixMillis);

// ISO 8601 date or date-time: "2024-05-01", "2024-05-01T09:30", "...:00.123Z",
// "...+02:00". A missing offset means UTC. Returns unix milliseconds.
std::optional<std::int64_t> parseIso8601Millis(std::string_view text);

// "YYYY/MM/DD" or "YYYY-MM-DD" at 00:00 UTC, in unix seconds.
std::optional<std::int64_t> parseCalendarDate(std::string_view text);

// Unix seconds of 00:00 UTC of the day that contains the instant.
std::int64_t startOfDay(std::int64_t unixSeconds);

std::int64_t daysFromCivil(int year, unsigned month, unsigned day);

}  // namespace quorvel::service::timefmt
