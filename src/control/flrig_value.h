// The values of the XML-RPC dialect that rig-control programs speak to a
// shared radio (flrig's): what a call carries and what it is answered
// with, typed as the protocol types them. The XML they travel in is the
// host's; these are what the method table takes and gives.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace control::flrig {

struct Value {
  // nil: a value with nothing in it, written as an empty string.
  enum class Type { nil, boolean, integer, real, string, array, structure };
  Type type = Type::nil;
  bool boolean = false;
  int32_t integer = 0;
  double real = 0;
  std::string text;
  std::vector<Value> items;                            // of an array
  std::vector<std::pair<std::string, Value>> members;  // of a struct

  static Value of_string(std::string s) {
    Value v;
    v.type = Type::string;
    v.text = std::move(s);
    return v;
  }
  static Value of_int(int32_t i) {
    Value v;
    v.type = Type::integer;
    v.integer = i;
    return v;
  }
  static Value of_double(double d) {
    Value v;
    v.type = Type::real;
    v.real = d;
    return v;
  }
  static Value of_array(std::vector<Value> items) {
    Value v;
    v.type = Type::array;
    v.items = std::move(items);
    return v;
  }
  // A number however it came (an i4, a double, a string of digits), as
  // clients send the same parameter differently; none for anything else.
  std::optional<double> number() const;
  // A string's text, or the decimal text of a number.
  std::optional<std::string> word() const;
  friend bool operator==(const Value&, const Value&) = default;
};

struct Call {
  std::string method;
  std::vector<Value> params;
};

// A call's answer: its value, or a fault.
struct Result {
  Value value;
  bool fault = false;
  int fault_code = 0;
  std::string fault_string;

  static Result of(Value v) {
    Result r;
    r.value = std::move(v);
    return r;
  }
  static Result failure(int code, std::string text) {
    Result r;
    r.fault = true;
    r.fault_code = code;
    r.fault_string = std::move(text);
    return r;
  }
  friend bool operator==(const Result&, const Result&) = default;
};

}  // namespace control::flrig
