#include "sieve/filter_xml.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

#include "common/api_error.hpp"
#include "common/text.hpp"

namespace quorvel::service::sieve {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxDocument = 2 * 1024 * 1024;

struct XmlFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlFree>;

std::string escaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string attribute(const char* name, const json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return {};
  return std::string(" ") + name + "=\"" + escaped(it->get<std::string>()) + "\"";
}

bool named(const xmlNode* node, const char* name) {
  return xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

std::string where(const xmlNode* node) { return " on line " + std::to_string(xmlGetLineNo(node)); }

// The element's attributes as JSON members; attributes it may not carry are
// a problem.
json attributesOf(const xmlNode* node, std::initializer_list<const char*> allowed) {
  json out = json::object();
  for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
    std::string name = reinterpret_cast<const char*>(attr->name);
    bool known = false;
    for (const char* option : allowed) known = known || name == option;
    if (!known || attr->ns) {
      throw badRequest("Unknown attribute \"" + name + "\" of <" +
                       reinterpret_cast<const char*>(node->name) + ">" + where(node));
    }
    XmlText value(xmlNodeListGetString(node->doc, attr->children, 1));
    out[name] = value ? std::string(reinterpret_cast<const char*>(value.get())) : std::string();
  }
  return out;
}

// Only elements count; text between them may be white space alone.
std::vector<const xmlNode*> childElements(const xmlNode* node) {
  std::vector<const xmlNode*> out;
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      out.push_back(child);
    } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      XmlText content(xmlNodeGetContent(child));
      if (content && !text::trim(reinterpret_cast<const char*>(content.get())).empty()) {
        throw badRequest("Unexpected text" + where(child));
      }
    } else if (child->type != XML_COMMENT_NODE) {
      throw badRequest("Unexpected content" + where(child));
    }
  }
  return out;
}

json ruleFrom(const xmlNode* node) {
  attributesOf(node, {});
  json rule = {{"conditions", json::array()}, {"actions", json::array()}};
  for (const xmlNode* child : childElements(node)) {
    if (named(child, "condition")) {
      rule["conditions"].push_back(attributesOf(child, {"field", "operator", "value"}));
    } else if (named(child, "action")) {
      rule["actions"].push_back(attributesOf(child, {"type", "value"}));
    } else {
      throw badRequest(std::string("Unknown element <") +
                       reinterpret_cast<const char*>(child->name) + ">" + where(child));
    }
    if (!childElements(child).empty()) throw badRequest("Unexpected element" + where(child));
  }
  return rule;
}

}  // namespace

std::string filtersToXml(const std::vector<json>& records) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mailFilters version=\"1\">\n";
  for (const auto& record : records) {
    if (record.contains("conditions") || record.contains("actions")) {
      out += "  <rule>\n";
      for (const auto& condition : record.value("conditions", json::array())) {
        out += "    <condition" + attribute("field", condition, "field") +
               attribute("operator", condition, "operator") +
               attribute("value", condition, "value") + "/>\n";
      }
      for (const auto& action : record.value("actions", json::array())) {
        out += "    <action" + attribute("type", action, "type") +
               attribute("value", action, "value") + "/>\n";
      }
      out += "  </rule>\n";
    } else {
      out += "  <filter" + attribute("field", record, "field") +
             attribute("operator", record, "operator") + attribute("value", record, "value") +
             attribute("action", record, "action") +
             attribute("actionValue", record, "actionValue") + "/>\n";
    }
  }
  return out + "</mailFilters>\n";
}

std::vector<json> filtersFromXml(const std::string& xml) {
  if (text::trim(xml).empty()) throw badRequest("The rules document is empty");
  if (xml.size() > kMaxDocument) throw badRequest("The rules document is too large");

  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(),
                                                                         xmlFreeParserCtxt);
  if (!context) throw ApiError(500, "The XML reader could not start");
  // No network, no entity substitution, no DTD loading: a document that
  // declares a DTD is refused below before anything in it is used.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlCtxtReadMemory(context.get(), xml.data(), static_cast<int>(xml.size()), "rules.xml",
                        nullptr, options),
      xmlFreeDoc);
  if (!doc) {
    const xmlError* error = xmlCtxtGetLastError(context.get());
    std::string message = error && error->message ? text::trim(error->message) : "unreadable";
    int line = error ? error->line : 0;
    throw badRequest("The rules document is not valid XML (line " + std::to_string(line) +
                     "): " + message);
  }
  if (doc->intSubset || doc->extSubset) {
    throw badRequest("The rules document may not declare a DTD or entities");
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root || !named(root, "mailFilters")) {
    throw badRequest("The rules document must have <mailFilters> as its root");
  }
  attributesOf(root, {"version"});

  std::vector<json> records;
  for (const xmlNode* child : childElements(root)) {
    if (named(child, "rule")) {
      records.push_back(ruleFrom(child));
    } else if (named(child, "filter")) {
      if (!childElements(child).empty()) throw badRequest("Unexpected element" + where(child));
      records.push_back(
          attributesOf(child, {"field", "operator", "value", "action", "actionValue"}));
    } else {
      throw badRequest(std::string("Unknown element <") +
                       reinterpret_cast<const char*>(child->name) + ">" + where(child));
    }
  }
  return records;
}

}  // namespace quorvel::service::sieve
