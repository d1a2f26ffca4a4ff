/*
 * Turns an XML-RPC request body into a Call, and a Result into the XML of its answer. Reading goes
 * from parse_flrig_call through read_value, which picks a reader from kTypes by the type element's
 * name; the array and struct readers call read_value again for what they hold. A nullopt at any
 * depth passes up and refuses the whole call. Writing mirrors this with the recursive write_value.
 */
#include "host/network/flrig_xml.h"

#include <pugixml.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

namespace host {

namespace {

using control::flrig::Call;
using control::flrig::Result;
using control::flrig::Value;

// Arrays in arrays (flrig's bandwidth tables are two deep); a body nested
// deeper is no call of theirs, and each level costs the reader a frame.
constexpr int kMaxDepth = 16;

// Reads the text as one decimal number, with blanks allowed around it: " 14 " gives 14, while 14x
// and 2147483648 give nullopt. errno is cleared first because strtoll sets it on overflow but does
// not reset it on success.
std::optional<int32_t> integer_of(const char* text) {
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(text, &end, 10);
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  if (end == text || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(n);
}

std::optional<double> real_of(const char* text) {
  char* end = nullptr;
  double d = std::strtod(text, &end);
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  if (end == text || *end != '\0') return std::nullopt;
  return d;
}

std::optional<Value> read_value(pugi::xml_node value, int depth);

// A value's type element and what it reads: one row per type name.
using TypeReader = std::optional<Value> (*)(pugi::xml_node typed, int depth);

std::optional<Value> read_int(pugi::xml_node n, int) {
  std::optional<int32_t> i = integer_of(n.child_value());
  if (!i) return std::nullopt;
  return Value::of_int(*i);
}
std::optional<Value> read_double(pugi::xml_node n, int) {
  std::optional<double> d = real_of(n.child_value());
  if (!d) return std::nullopt;
  return Value::of_double(*d);
}
// Takes exactly 0 or 1: the word true, or a 1 with blanks around it in its text, is refused.
std::optional<Value> read_boolean(pugi::xml_node n, int) {
  std::string_view t = n.child_value();
  if (t != "0" && t != "1") return std::nullopt;
  Value v;
  v.type = Value::Type::boolean;
  v.boolean = t == "1";
  return v;
}
std::optional<Value> read_string(pugi::xml_node n, int) { return Value::of_string(n.child_value()); }
std::optional<Value> read_nil(pugi::xml_node, int) { return Value{}; }
// An array without a data element reads as empty, since pugixml answers with null nodes that have
// no children. One item that cannot be read refuses the whole array.
std::optional<Value> read_array(pugi::xml_node n, int depth) {
  Value array = Value::of_array({});
  for (pugi::xml_node item : n.child("data").children("value")) {
    std::optional<Value> v = read_value(item, depth + 1);
    if (!v) return std::nullopt;
    array.items.push_back(std::move(*v));
  }
  return array;
}
// A member without a value hands read_value a null node, which it refuses; one without a name is
// kept under an empty name.
std::optional<Value> read_struct(pugi::xml_node n, int depth) {
  Value s;
  s.type = Value::Type::structure;
  for (pugi::xml_node member : n.children("member")) {
    std::optional<Value> v = read_value(member.child("value"), depth + 1);
    if (!v) return std::nullopt;
    s.members.emplace_back(member.child_value("name"), std::move(*v));
  }
  return s;
}

struct TypeRow {
  const char* name;
  TypeReader read;
};
// dateTime and base64 are taken as their text: no method here takes them.
const TypeRow kTypes[] = {
    {"i4", &read_int},         {"int", &read_int},         {"double", &read_double},
    {"boolean", &read_boolean}, {"string", &read_string},   {"nil", &read_nil},
    {"array", &read_array},     {"struct", &read_struct},   {"dateTime.iso8601", &read_string},
    {"base64", &read_string},
};

std::optional<Value> read_value(pugi::xml_node value, int depth) {
  // Parameters start at depth 0 and each array or struct adds one, so a value inside 16 of them is
  // still read and one inside 17 is refused.
  if (!value || depth > kMaxDepth) return std::nullopt;
  pugi::xml_node typed = value.first_child();
  while (typed && typed.type() != pugi::node_element) typed = typed.next_sibling();
  // No type element: a string, its text the value's own.
  if (!typed) return Value::of_string(value.child_value());
  for (const TypeRow& t : kTypes) {
    if (std::strcmp(typed.name(), t.name) == 0) return t.read(typed, depth);
  }
  // A type name outside the table, or in other letter case, is refused rather than taken as text.
  return std::nullopt;
}

// Appends one value element to parent, which may be a param, a fault, an array's data or a
// struct's member. A nil leaves that element empty.
void write_value(pugi::xml_node parent, const Value& v) {
  pugi::xml_node value = parent.append_child("value");
  char number[32];
  switch (v.type) {
    case Value::Type::nil:
      break;
    case Value::Type::boolean:
      value.append_child("boolean").text().set(v.boolean ? "1" : "0");
      break;
    case Value::Type::integer:
      std::snprintf(number, sizeof number, "%d", static_cast<int>(v.integer));
      value.append_child("i4").text().set(number);
      break;
    case Value::Type::real:
      // XML-RPC's double has no form for infinity or NaN, so these go out as 0.000000; 7.1 goes
      // out as 7.100000.
      std::snprintf(number, sizeof number, "%.6f", std::isfinite(v.real) ? v.real : 0.0);
      value.append_child("double").text().set(number);
      break;
    case Value::Type::string:
      // As flrig writes a string: the value's own text, no type element.
      value.text().set(v.text.c_str());
      break;
    case Value::Type::array: {
      pugi::xml_node data = value.append_child("array").append_child("data");
      for (const Value& item : v.items) write_value(data, item);
      break;
    }
    case Value::Type::structure: {
      pugi::xml_node s = value.append_child("struct");
      for (const auto& [name, member] : v.members) {
        pugi::xml_node m = s.append_child("member");
        m.append_child("name").text().set(name.c_str());
        write_value(m, member);
      }
      break;
    }
  }
}

}  // namespace

std::optional<Call> parse_flrig_call(std::string_view body, std::string& problem) {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    problem = std::string("not XML: ") + parsed.description();
    return std::nullopt;
  }
  // Without a methodCall this is a null node, whose reads give empty text, so the name can be
  // trimmed before the check below.
  pugi::xml_node call = doc.child("methodCall");
  Call c;
  c.method = call.child_value("methodName");
  // Clients write the name with blanks or line ends around it.
  while (!c.method.empty() && std::strchr(" \t\r\n", c.method.back()) != nullptr) c.method.pop_back();
  size_t start = c.method.find_first_not_of(" \t\r\n");
  c.method.erase(0, start == std::string::npos ? c.method.size() : start);
  if (!call || c.method.empty()) {
    problem = "no methodCall with a methodName";
    return std::nullopt;
  }
  // No params element means a call without parameters, not an error.
  for (pugi::xml_node param : call.child("params").children("param")) {
    std::optional<Value> v = read_value(param.child("value"), 0);
    if (!v) {
      problem = "a parameter that is no XML-RPC value";
      return std::nullopt;
    }
    c.params.push_back(std::move(*v));
  }
  return c;
}

std::string flrig_response(const Result& result) {
  pugi::xml_document doc;
  pugi::xml_node response = doc.append_child("methodResponse");
  if (result.fault) {
    // XML-RPC carries a fault as a struct of these two members, so it is built as a Value and
    // written like a result.
    Value fault;
    fault.type = Value::Type::structure;
    fault.members.emplace_back("faultCode", Value::of_int(result.fault_code));
    fault.members.emplace_back("faultString", Value::of_string(result.fault_string));
    write_value(response.append_child("fault"), fault);
  } else {
    write_value(response.append_child("params").append_child("param"), result.value);
  }
  std::ostringstream text;
  // The raw format adds no indentation or line breaks of its own, and empty elements get both a
  // start and an end tag instead of the short form.
  doc.save(text, "", pugi::format_raw | pugi::format_no_empty_element_tags);
  // Clients read the answer a line at a time (Hamlib's backend waits for
  // the line that holds the closing tag): the body ends with one.
  return text.str() + "\r\n";
}

}  // namespace host
