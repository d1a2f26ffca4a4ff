// The XML of the XML-RPC port: a call's body read into the method table's
// values, and an answer's values written as flrig writes them (a string as
// the bare text of its value, numbers as i4 and double, arrays and
// structs), read and written by pugixml.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "control/flrig_value.h"

namespace host {

// The call a request's body holds, or nullopt for a body that is no
// XML-RPC call (not XML, no method name, values nested deeper than any
// client nests them); `problem` then says what is wrong.
std::optional<control::flrig::Call> parse_flrig_call(std::string_view body, std::string& problem);

// The body of the answer: a methodResponse with the value or the fault.
std::string flrig_response(const control::flrig::Result& result);

}  // namespace host
