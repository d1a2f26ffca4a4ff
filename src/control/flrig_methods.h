// The XML-RPC methods that rig-control programs call on a shared radio
// (flrig's names: fldigi's rig control, Hamlib's FLRig backend behind
// WSJT-X, JTDX, JS8Call and QLog, WaveLogGate, not1mm), as one table: a
// method's name and typed parameters in, the control port's requests out,
// its value back in the types these clients parse.
//
// A get is answered from what the program holds (the Reading of the status
// poll, the transmitter's state) at once, or, while the Reading does not
// answer (right after a VFO set, before the first poll), once a get of the
// control port has waited for it. A set is the control port's set (or
// sets), run in turn with every other client's, and answered once the
// radio has taken it. What these radios cannot do over their line
// (bandwidth, meters, power, AGC, raw CAT) is answered as flrig answers
// for a radio without it: an empty or zero value.
#pragma once
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "control/control_port.h"
#include "control/flrig_value.h"

class Station;

namespace control::flrig {

// The fault codes: the control port's result codes where the radio is why
// (it refused a set, it did not answer), and these for the call itself.
constexpr int kFaultUnknownMethod = -1;
constexpr int kFaultBadParams = -32602;
constexpr int kFaultNotXmlRpc = -32700;

// What a call needs before it is answered.
struct Plan {
  Call call;
  std::optional<Result> ready;   // answered now
  std::vector<Request> requests;  // else: submit these in order, then finish_call
};
Plan plan_call(Station& station, Call call);
// The answer once the plan's requests have their answers, in their order.
Result finish_call(Station& station, const Plan& plan, std::span<const Answer> answers);

// The names of the methods, for system.listMethods.
std::vector<std::string> method_names();

// What the protocol says its version is: clients choose their calls by it
// (Hamlib uses the verifying and fast sets from flrig 1.3.54 on).
inline constexpr char kProtocolVersion[] = "2.0.0";

}  // namespace control::flrig
