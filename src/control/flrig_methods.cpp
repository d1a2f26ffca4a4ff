// The XML-RPC methods: one row each (its name, what a get answers from,
// what a set asks of the control port, what a set answers once taken).
#include "control/flrig_methods.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "control/rig_rows.h"
#include "radio/ptt.h"
#include "state/station.h"

namespace control::flrig {

namespace {

using Params = std::vector<Value>;

Request request(const char* command, std::vector<std::string> args = {}) {
  return Request{find_rig_command(command), std::move(args)};
}

// ---- gets

Result no_frequency() { return Result::failure(kTimeout, "the radio does not answer"); }

// What the program knows of a VFO, as the text protocol's gets tell it:
// the one in use from the Reading (its receive values while split has the
// radio tuned for transmitting), split's transmitting VFO its transmit
// values, another the values it had when last in use. Of a VFO never seen
// a client is told what there is: the VFO in use, whose frequency is the
// transmitter's while split is off.
VfoValues values_of(Station& station, const char* vfo) {
  VfoValues v = vfo_values(station, vfo);
  if (split_on(station)) split_values(station, vfo, v);
  VfoValues in_use = vfo_values(station, current_vfo(station));
  if (v.hz < 0) v.hz = in_use.hz;
  if (v.mode == nullptr) v.mode = in_use.mode;
  return v;
}

const char* vfo_name(Vfo vfo) { return vfo == Vfo::a ? "VFOA" : "VFOB"; }

// The VFO a get asks about: the one in use, or VFO A or B.
template <int V>
const char* asked_vfo(Station& station) {
  if constexpr (V < 0) {
    return current_vfo(station);
  } else {
    return vfo_name(static_cast<Vfo>(V));
  }
}
constexpr int kInUse = -1;
constexpr int kA = static_cast<int>(Vfo::a);
constexpr int kB = static_cast<int>(Vfo::b);

template <int V>
Result frequency(Station& station, const Params&) {
  VfoValues v = values_of(station, asked_vfo<V>(station));
  if (v.hz < 0) return no_frequency();
  return Result::of(Value::of_string(std::to_string(v.hz)));
}

template <int V>
Result mode(Station& station, const Params&) {
  VfoValues v = values_of(station, asked_vfo<V>(station));
  if (v.mode == nullptr) return no_frequency();
  return Result::of(Value::of_string(v.mode->name));
}

// flrig's sideband: L for the lower, U for every other mode.
Result sideband(Station& station, const Params&) {
  VfoValues v = values_of(station, current_vfo(station));
  if (v.mode == nullptr) return no_frequency();
  return Result::of(Value::of_string(v.mode->mode == ReportedMode::lsb ? "L" : "U"));
}

Result vfo_in_use(Station& station, const Params&) {
  return Result::of(Value::of_string(std::string_view(current_vfo(station)) == "VFOB" ? "B" : "A"));
}

// The modes the program sets, then those the poll may read besides.
Result modes(Station&, const Params&) {
  std::vector<Value> names;
  auto add = [&](const char* name) {
    for (const Value& v : names) {
      if (v.text == name) return;
    }
    names.push_back(Value::of_string(name));
  };
  for (const ModeName& m : mode_names()) add(m.name);
  for (ReportedMode reported : {ReportedMode::rtty, ReportedMode::packet}) {
    if (const ModeRead* m = mode_read(reported, false)) add(m->name);
  }
  return Result::of(Value::of_array(std::move(names)));
}

// Split as the control port's own get answers it (a silent radio alike),
// so that one implementation serves both dialects.
Result split(Station& station, const Params&) {
  const Reply reply = evaluate(station, request("get_split_vfo"));
  if (reply.status != kOk) return Result::failure(reply.status, "the radio does not answer");
  return Result::of(Value::of_int(split_on(station) ? 1 : 0));
}

Result ptt(Station& station, const Params&) { return Result::of(Value::of_int(transmitting(station) ? 1 : 0)); }

Result version(Station&, const Params&) { return Result::of(Value::of_string(kProtocolVersion)); }
Result transceiver(Station& station, const Params&) { return Result::of(Value::of_string(model_name(station))); }

// What flrig answers for a radio without a bandwidth control: the upper
// and lower values, NONE and nothing; and one table named Bandwidth, NONE.
Result no_bandwidth(Station&, const Params&) {
  return Result::of(Value::of_array({Value::of_string("NONE"), Value::of_string("")}));
}
Result no_bandwidths(Station&, const Params&) {
  return Result::of(Value::of_array({Value::of_array({Value::of_string("Bandwidth"), Value::of_string("NONE")})}));
}
// A meter the radio does not read out: flrig's "0" (a string), a setting
// it does not have: 0 (an integer), labels it has none of: no labels.
Result no_meter(Station&, const Params&) { return Result::of(Value::of_string("0")); }
Result zero(Station&, const Params&) { return Result::of(Value::of_int(0)); }
Result no_labels(Station&, const Params&) { return Result::of(Value::of_array({})); }

Result list_methods(Station&, const Params&) {
  std::vector<Value> names;
  for (const std::string& n : method_names()) names.push_back(Value::of_string(n));
  return Result::of(Value::of_array(std::move(names)));
}

// ---- sets: the control port's requests, or none for parameters that are
// not what the method takes.

using Requests = std::optional<std::vector<Request>>;

std::optional<std::string> hz_param(const Params& p) {
  if (p.empty()) return std::nullopt;
  std::optional<double> hz = p[0].number();
  if (!hz || !std::isfinite(*hz) || *hz < 0 || *hz > 4.0e9) return std::nullopt;
  return std::to_string(std::llround(*hz));
}

// A set on one VFO while the other is in use: split's transmitting VFO
// takes it as its transmit value (the text protocol's I and X, nothing
// sent); another is chosen for the set and the one in use chosen again
// after it, as flrig does for a radio that cannot set the VFO it is not on.
struct SplitSet {
  const char* set;
  const char* split_set;
};
constexpr SplitSet kSplitSets[] = {{"set_freq", "set_split_freq"}, {"set_mode", "set_split_mode"}};

std::vector<Request> on_vfo(Station& station, Vfo vfo, Request set) {
  const std::string_view target = vfo_name(vfo);
  const std::string_view in_use = current_vfo(station);
  if (in_use == target || in_use == "MEM") return {std::move(set)};
  if (split_on(station) && target == split_vfo(station)) {
    for (const SplitSet& s : kSplitSets) {
      if (set.command == find_rig_command(s.set)) return {request(s.split_set, std::move(set.args))};
    }
  }
  return {request("set_vfo", {std::string(target)}), std::move(set), request("set_vfo", {std::string(in_use)})};
}

Requests set_frequency(Station&, const Params& p) {
  std::optional<std::string> hz = hz_param(p);
  if (!hz) return std::nullopt;
  return std::vector<Request>{request("set_freq", {*hz})};
}
std::optional<std::string> word_param(const Params& p) {
  if (p.empty()) return std::nullopt;
  return p[0].word();
}

Requests set_mode(Station&, const Params& p) {
  std::optional<std::string> name = word_param(p);
  if (!name) return std::nullopt;
  return std::vector<Request>{request("set_mode", {*name})};
}
// The set of the VFO in use, made on VFO V.
template <Vfo V, Requests (*Set)(Station&, const Params&)>
Requests on_vfo_set(Station& station, const Params& p) {
  Requests requests = Set(station, p);
  if (!requests || requests->size() != 1) return requests;
  return on_vfo(station, V, std::move(requests->front()));
}

// "A" or "B"; flrig takes nothing else, and does nothing for it.
Requests set_vfo_in_use(Station&, const Params& p) {
  std::optional<std::string> ab = word_param(p);
  if (!ab) return std::nullopt;
  if (*ab != "A" && *ab != "B") return std::vector<Request>{};
  return std::vector<Request>{request("set_vfo", {*ab == "A" ? "VFOA" : "VFOB"})};
}

std::optional<bool> switch_param(const Params& p) {
  if (p.empty()) return std::nullopt;
  if (p[0].type == Value::Type::boolean) return p[0].boolean;
  std::optional<double> n = p[0].number();
  if (!n) return std::nullopt;
  return *n != 0;
}

// Split transmits on VFO B, as flrig always has it.
Requests set_split(Station&, const Params& p) {
  std::optional<bool> on = switch_param(p);
  if (!on) return std::nullopt;
  return std::vector<Request>{request("set_split_vfo", {*on ? "1" : "0", "VFOB"})};
}

Requests set_ptt(Station&, const Params& p) {
  std::optional<bool> on = switch_param(p);
  if (!on) return std::nullopt;
  return std::vector<Request>{request("set_ptt", {*on ? "1" : "0"})};
}

// A setting these radios have no command for: taken, nothing sent.
Requests nothing_to_send(Station&, const Params&) { return std::vector<Request>{}; }

// What a set answers once taken: nothing (flrig leaves the result empty),
// 1 (the sets that say they took it) or 0 (a radio without the setting).
enum class Taken { nothing, one, zero };

enum class Reads { nothing, radio };

struct Method {
  const char* name;
  Reads reads;
  Result (*get)(Station&, const Params&);  // a get's answer; nullptr for a set
  Requests (*set)(Station&, const Params&);
  Taken taken = Taken::nothing;
};

// clang-format off
const Method kMethods[] = {
    {"main.get_version",        Reads::nothing, &version,        nullptr},
    {"rig.get_xcvr",            Reads::nothing, &transceiver,    nullptr},
    {"rig.get_vfo",             Reads::radio,   &frequency<kInUse>, nullptr},
    {"rig.get_vfoA",            Reads::radio,   &frequency<kA>,  nullptr},
    {"rig.get_vfoB",            Reads::radio,   &frequency<kB>,  nullptr},
    {"rig.get_AB",              Reads::radio,   &vfo_in_use,     nullptr},
    {"rig.get_mode",            Reads::radio,   &mode<kInUse>,   nullptr},
    {"rig.get_modeA",           Reads::radio,   &mode<kA>,       nullptr},
    {"rig.get_modeB",           Reads::radio,   &mode<kB>,       nullptr},
    {"rig.get_modes",           Reads::nothing, &modes,          nullptr},
    {"rig.get_sideband",        Reads::radio,   &sideband,       nullptr},
    {"rig.get_bw",              Reads::nothing, &no_bandwidth,   nullptr},
    {"rig.get_bwA",             Reads::nothing, &no_bandwidth,   nullptr},
    {"rig.get_bwB",             Reads::nothing, &no_bandwidth,   nullptr},
    {"rig.get_bws",             Reads::nothing, &no_bandwidths,  nullptr},
    {"rig.get_split",           Reads::radio,   &split,          nullptr},
    {"rig.get_ptt",             Reads::nothing, &ptt,            nullptr},
    {"rig.get_smeter",          Reads::nothing, &no_meter,       nullptr},
    {"rig.get_pwrmeter",        Reads::nothing, &no_meter,       nullptr},
    {"rig.get_swrmeter",        Reads::nothing, &no_meter,       nullptr},
    {"rig.get_pwrmeter_scale",  Reads::nothing, &zero,           nullptr},
    {"rig.get_power",           Reads::nothing, &zero,           nullptr},
    {"rig.get_agc_labels",      Reads::nothing, &no_labels,      nullptr},
    {"rig.get_notch",           Reads::nothing, &zero,           nullptr},
    {"rig.get_micgain",         Reads::nothing, &zero,           nullptr},
    {"rig.get_rfgain",          Reads::nothing, &zero,           nullptr},
    {"rig.get_volume",          Reads::nothing, &zero,           nullptr},
    {"rig.cwio_get_wpm",        Reads::nothing, &zero,           nullptr},
    {"system.listMethods",      Reads::nothing, &list_methods,   nullptr},
    {"main.set_frequency",      Reads::nothing, nullptr, &set_frequency},
    {"rig.set_frequency",       Reads::nothing, nullptr, &set_frequency,         Taken::one},
    {"rig.set_verify_frequency", Reads::nothing, nullptr, &set_frequency,        Taken::one},
    {"rig.set_vfo",             Reads::nothing, nullptr, &set_frequency},
    {"rig.set_verify_vfo",      Reads::nothing, nullptr, &set_frequency},
    {"rig.set_vfoA",            Reads::nothing, nullptr, &on_vfo_set<Vfo::a, &set_frequency>},
    {"rig.set_verify_vfoA",     Reads::nothing, nullptr, &on_vfo_set<Vfo::a, &set_frequency>},
    {"rig.set_vfoA_fast",       Reads::nothing, nullptr, &on_vfo_set<Vfo::a, &set_frequency>},
    {"rig.set_vfoB",            Reads::nothing, nullptr, &on_vfo_set<Vfo::b, &set_frequency>},
    {"rig.set_verify_vfoB",     Reads::nothing, nullptr, &on_vfo_set<Vfo::b, &set_frequency>},
    {"rig.set_vfoB_fast",       Reads::nothing, nullptr, &on_vfo_set<Vfo::b, &set_frequency>},
    {"rig.set_mode",            Reads::nothing, nullptr, &set_mode,              Taken::one},
    {"rig.set_verify_mode",     Reads::nothing, nullptr, &set_mode,              Taken::one},
    {"rig.set_modeA",           Reads::nothing, nullptr, &on_vfo_set<Vfo::a, &set_mode>,   Taken::one},
    {"rig.set_verify_modeA",    Reads::nothing, nullptr, &on_vfo_set<Vfo::a, &set_mode>,   Taken::one},
    {"rig.set_modeB",           Reads::nothing, nullptr, &on_vfo_set<Vfo::b, &set_mode>,   Taken::one},
    {"rig.set_verify_modeB",    Reads::nothing, nullptr, &on_vfo_set<Vfo::b, &set_mode>,   Taken::one},
    {"rig.set_AB",              Reads::nothing, nullptr, &set_vfo_in_use},
    {"rig.set_verify_AB",       Reads::nothing, nullptr, &set_vfo_in_use},
    {"rig.set_split",           Reads::nothing, nullptr, &set_split},
    {"rig.set_verify_split",    Reads::nothing, nullptr, &set_split},
    {"rig.set_ptt",             Reads::nothing, nullptr, &set_ptt},
    {"rig.set_ptt_fast",        Reads::nothing, nullptr, &set_ptt},
    {"rig.set_verify_ptt",      Reads::nothing, nullptr, &set_ptt},
    {"rig.set_bw",              Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.set_bwA",             Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.set_bwB",             Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.set_bandwidth",       Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.set_power",           Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.tune",                Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.cat_string",          Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.cat_priority",        Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.set_notch",           Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.set_micgain",         Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.set_rfgain",          Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.set_volume",          Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    // flrig's own keyer and FSK, which these radios' lines do not have.
    {"rig.cwio_text",           Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.cwio_send",           Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.cwio_set_wpm",        Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    {"rig.fskio_text",          Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
    // flrig ends itself on this; the program, which others share, does not.
    {"rig.shutdown",            Reads::nothing, nullptr, &nothing_to_send,       Taken::zero},
};
// clang-format on

const Method* find_method(const std::string& name) {
  for (const Method& m : kMethods) {
    if (name == m.name) return &m;
  }
  return nullptr;
}

Result taken(Taken t) {
  switch (t) {
    case Taken::one:
      return Result::of(Value::of_int(1));
    case Taken::zero:
      return Result::of(Value::of_int(0));
    case Taken::nothing:
      break;
  }
  return Result::of(Value{});
}

// How a control port's answer ends a set: taken; a fault where the radio
// refused it or did not answer; or, for what the radio cannot do (split on
// or PTT without a line, a mode or frequency it does not have), flrig's
// answer for a radio without it.
struct Failure {
  int status;
  const char* text;
};
constexpr Failure kFailures[] = {
    {kRefused, "the radio refused it"},
    {kTimeout, "the radio did not answer"},
};

}  // namespace

std::optional<double> Value::number() const {
  switch (type) {
    case Type::integer:
      return integer;
    case Type::real:
      return real;
    case Type::string: {
      if (text.empty() || text.size() > 32) return std::nullopt;
      char* end = nullptr;
      double d = std::strtod(text.c_str(), &end);
      if (*end != '\0') return std::nullopt;
      return d;
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> Value::word() const {
  if (type == Type::string) return text;
  if (type == Type::integer) return std::to_string(integer);
  return std::nullopt;
}

Plan plan_call(Station& station, Call call) {
  Plan plan;
  plan.call = std::move(call);
  const Method* m = find_method(plan.call.method);
  if (m == nullptr) {
    plan.ready = Result::failure(kFaultUnknownMethod, "unknown method name: " + plan.call.method);
    return plan;
  }
  if (m->get != nullptr) {
    if (m->reads == Reads::radio && !readings_fresh(station)) {
      // Any get of the radio's state waits for the poll that reads it.
      plan.requests.push_back(request("get_freq"));
    } else {
      plan.ready = m->get(station, plan.call.params);
    }
    return plan;
  }
  Requests requests = m->set(station, plan.call.params);
  if (!requests) {
    plan.ready = Result::failure(kFaultBadParams, "bad parameters for " + plan.call.method);
  } else if (requests->empty()) {
    plan.ready = taken(m->taken);
  } else {
    plan.requests = std::move(*requests);
  }
  return plan;
}

Result finish_call(Station& station, const Plan& plan, std::span<const Answer> answers) {
  if (plan.ready) return *plan.ready;
  const Method* m = find_method(plan.call.method);
  for (const Answer& a : answers) {
    for (const Failure& f : kFailures) {
      if (a.reply.status == f.status) return Result::failure(f.status, f.text);
    }
  }
  if (m->get != nullptr) return m->get(station, plan.call.params);
  for (const Answer& a : answers) {
    if (a.reply.status == kInvalid) return Result::of(Value{});
  }
  return taken(m->taken);
}

std::vector<std::string> method_names() {
  std::vector<std::string> names;
  for (const Method& m : kMethods) names.emplace_back(m.name);
  return names;
}

}  // namespace control::flrig
