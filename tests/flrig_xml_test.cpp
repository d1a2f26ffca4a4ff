// The XML of the XML-RPC port: calls as each client writes them, bodies
// that are no call, and answers written as flrig writes them.
#include <gtest/gtest.h>

#include <string>

#include "host/network/flrig_xml.h"

namespace {

using control::flrig::Result;
using control::flrig::Value;

// One request body with the method name and the parameter list, in order, that must come out of
// it.
struct CallCase {
  const char* name;
  std::string body;
  const char* method;
  std::vector<Value> params;
};

// Runs each body through host::parse_flrig_call and compares the whole parameter list, so a lost,
// added or reordered parameter fails as a wrong value does.
TEST(FlrigXml, CallsAsTheClientsWriteThem) {
  // The <boolean>1</boolean> of the "python" case, which stands right after an <int>1</int> with
  // the same text.
  Value yes;
  yes.type = Value::Type::boolean;
  yes.boolean = true;
  // The expected struct of the last case, members in the order the body writes them; its empty
  // <data> becomes an array without elements.
  Value call_struct;
  call_struct.type = Value::Type::structure;
  call_struct.members = {{"methodName", Value::of_string("rig.get_vfo")}, {"params", Value::of_array({})}};
  // The rows vary the layout as well as the types: processing instructions and line breaks around
  // the elements, a value with no type element read as a string, &amp; turned into &, blanks
  // trimmed from a method name, and a missing <params> giving an empty list.
  const CallCase cases[] = {
      {"hamlib",
       "<?xml version=\"1.0\"?>\r\n<?clientid=\"hamlib(52341)\"?>\r\n<methodCall><methodName>rig.set_vfoA</methodName>\r\n"
       "<params><param><value><double>14074000</double></value></param></params></methodCall>\r\n",
       "rig.set_vfoA",
       {Value::of_double(14074000)}},
      {"bare string", "<methodCall><methodName>rig.set_modeA</methodName><params><param><value>USB</value></param>"
                      "</params></methodCall>",
       "rig.set_modeA", {Value::of_string("USB")}},
      {"python", "<?xml version='1.0'?>\n<methodCall>\n<methodName>rig.set_ptt</methodName>\n<params>\n<param>\n"
                 "<value><int>1</int></value>\n</param>\n<param>\n<value><boolean>1</boolean></value>\n</param>\n"
                 "<param>\n<value><string>a &amp; b</string></value>\n</param>\n</params>\n</methodCall>\n",
       "rig.set_ptt", {Value::of_int(1), yes, Value::of_string("a & b")}},
      {"no params", "<methodCall><methodName> rig.get_xcvr\n</methodName></methodCall>", "rig.get_xcvr", {}},
      {"i4 and struct", "<methodCall><methodName>system.multicall</methodName><params><param><value><i4>-7</i4>"
                        "</value></param><param><value><struct><member><name>methodName</name><value>rig.get_vfo"
                        "</value></member><member><name>params</name><value><array><data></data></array></value>"
                        "</member></struct></value></param></params></methodCall>",
       "system.multicall", {Value::of_int(-7), call_struct}},
  };
  for (const CallCase& c : cases) {
    std::string problem;
    std::optional<control::flrig::Call> call = host::parse_flrig_call(c.body, problem);
    // Stops the test with the parser's own message, since the lines below dereference the call.
    ASSERT_TRUE(call) << c.name << ": " << problem;
    EXPECT_EQ(call->method, c.method) << c.name;
    EXPECT_EQ(call->params, c.params) << c.name;
  }
}

// Every body here must be refused with a reason given; the checks are EXPECTs, so one body wrongly
// accepted does not keep the rest from being tried.
TEST(FlrigXml, BodiesThatAreNoCall) {
  // Forty arrays, one inside the other, around a single value. Every tag is closed in the right
  // order, so the nesting depth is what is left to refuse.
  std::string deep = "<methodCall><methodName>x</methodName><params><param>";
  for (int i = 0; i < 40; ++i) deep += "<value><array><data>";
  deep += "<value>1</value>";
  for (int i = 0; i < 40; ++i) deep += "</data></array></value>";
  deep += "</param></params></methodCall>";
  // In turn: nothing at all, a line that is not XML, a root left open, a response in place of a
  // call, an empty method name, an integer that is not a number, one too large for 32 bits
  // (99999999999 against 2147483647), and an unknown value type.
  const std::string bodies[] = {
      "",
      "F 14250000\n",
      "<methodCall><methodName>rig.get_vfo</methodName>",
      "<methodResponse><params/></methodResponse>",
      "<methodCall><methodName></methodName></methodCall>",
      "<methodCall><methodName>rig.set_vfoA</methodName><params><param><value><i4>x</i4></value></param></params>"
      "</methodCall>",
      "<methodCall><methodName>rig.set_vfoA</methodName><params><param><value><i4>99999999999</i4></value></param>"
      "</params></methodCall>",
      "<methodCall><methodName>a</methodName><params><param><value><blob>1</blob></value></param></params></methodCall>",
      deep,
  };
  for (const std::string& body : bodies) {
    // Declared anew for each body, so a reason left from the one before cannot satisfy the check.
    std::string problem;
    EXPECT_FALSE(host::parse_flrig_call(body, problem)) << body;
    EXPECT_FALSE(problem.empty()) << body;
  }
}

// Compares whole answers as text, so the spacing, the type tags and the closing line break count
// too.
TEST(FlrigXml, AnswersAsFlrigWritesThem) {
  struct Case {
    Result result;
    const char* body;
  };
  // Strings go out with no <string> tag while integers get <i4>. A default Value gives an empty
  // <value>, just as the empty string in the array does. A failure becomes a <fault> struct, code
  // before text, with < and > escaped.
  const Case cases[] = {
      {Result::of(Value::of_string("14250000")),
       "<?xml version=\"1.0\"?><methodResponse><params><param><value>14250000</value></param></params>"
       "</methodResponse>\r\n"},
      {Result::of(Value::of_int(1)),
       "<?xml version=\"1.0\"?><methodResponse><params><param><value><i4>1</i4></value></param></params>"
       "</methodResponse>\r\n"},
      {Result::of(Value{}),
       "<?xml version=\"1.0\"?><methodResponse><params><param><value></value></param></params></methodResponse>\r\n"},
      {Result::of(Value::of_array({Value::of_string("NONE"), Value::of_string("")})),
       "<?xml version=\"1.0\"?><methodResponse><params><param><value><array><data><value>NONE</value><value></value>"
       "</data></array></value></param></params></methodResponse>\r\n"},
      {Result::failure(-1, "unknown method name: <x>"),
       "<?xml version=\"1.0\"?><methodResponse><fault><value><struct><member><name>faultCode</name><value><i4>-1</i4>"
       "</value></member><member><name>faultString</name><value>unknown method name: &lt;x&gt;</value></member>"
       "</struct></value></fault></methodResponse>\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::flrig_response(c.result), c.body);
}

}  // namespace
