#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The rules export: an XML document of our own that carries both record
// shapes, so that an export imports again unchanged.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <mailFilters version="1">
//     <rule>                                   (conditions all hold)
//       <condition field="from" operator="contains" value="ann@example.org"/>
//       <action type="move" value="Archive"/>
//       <action type="label" value="work"/>
//     </rule>
//     <filter field="subject" operator="starts_with" value="[build]"
//             action="move" actionValue="Builds"/>
//   </mailFilters>
//
// `field`, `operator`, `type` and `action` take the values of the JSON
// records; attributes without a value may be left out. Documents with a DTD
// (and so with entities of their own) are refused, and nothing is ever
// fetched from the network.
namespace quorvel::service::sieve {

std::string filtersToXml(const std::vector<nlohmann::json>& records);

// The records of a document, unchecked. Throws a 400 naming the first problem.
std::vector<nlohmann::json> filtersFromXml(const std::string& xml);

}  // namespace quorvel::service::sieve
