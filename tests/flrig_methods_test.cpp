// The XML-RPC method table in-process: calls as the clients make them, on
// a values session of the control port, through the main loop to the
// simulated radio of each family, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/control_port.h"
#include "control/flrig_methods.h"
#include "control/rig_protocol.h"
#include "core/main_loop.h"
#include "radio/ptt.h"
#include "serial/serial.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "support/sim_fixture.h"

namespace {

using control::flrig::Result;
using control::flrig::Value;

Value text(const char* s) { return Value::of_string(s); }
Value number(int32_t i) { return Value::of_int(i); }
Value hz(double d) { return Value::of_double(d); }
Value array(std::vector<Value> items) { return Value::of_array(std::move(items)); }
const Value kNothing{};

class FlrigMethodsTest : public testing_support::SimRadioTest {
 protected:
  void run_loop(uint64_t ms) {
    const uint64_t until = machine().now_us() + ms * 1000;
    run_main_loop_until([this, until] { return machine().now_us() >= until; }, ms + 60000);
  }
  control::SessionId session() {
    if (session_ < 0) session_ = control::open_session(station(), control::Protocol::values);
    EXPECT_GE(session_, 0);
    return session_;
  }
  // A call as the XML-RPC port makes it: answered at once, or once its
  // requests have their answers. `waited` says which.
  Result call(const std::string& method, std::vector<Value> params = {}, bool* waited = nullptr) {
    control::flrig::Plan plan = control::flrig::plan_call(station(), {method, std::move(params)});
    if (waited != nullptr) *waited = !plan.ready;
    if (plan.ready) return *plan.ready;
    control::SessionId id = session();
    for (const control::Request& r : plan.requests) control::submit(station(), id, r);
    std::vector<control::Answer> got;
    run_main_loop_until([&] {
      for (control::Answer& a : control::take_answers(station(), id)) got.push_back(std::move(a));
      return got.size() >= plan.requests.size();
    }, 60000);
    return control::flrig::finish_call(station(), plan, got);
  }
  control::SessionId session_ = -1;
};

struct Step {
  const char* method;
  std::vector<Value> params;
  Value answer;
};

struct Family {
  const char* model;
};
std::ostream& operator<<(std::ostream& os, const Family& f) { return os << f.model; }

class FlrigEveryFamily : public FlrigMethodsTest, public ::testing::WithParamInterface<Family> {
 protected:
  FlrigEveryFamily() {
    use_radio(GetParam().model);
    radio().select_vfo(1);
    radio().set_frequency_hz(7050000);
    radio().select_vfo(0);
  }
};

// One client's calls in order, as Hamlib's backend and fldigi make them,
// with what flrig answers each in its own types.
TEST_P(FlrigEveryFamily, CallsAndAnswers) {
  run_loop(4500);
  const Step table[] = {
      {"main.get_version", {}, text("2.0.0")},
      {"rig.get_xcvr", {}, text(GetParam().model)},
      {"rig.get_AB", {}, text("A")},
      {"rig.get_vfoA", {}, text("14250000")},
      {"rig.get_vfo", {}, text("14250000")},
      {"rig.get_modeA", {}, text("USB")},
      {"rig.get_sideband", {}, text("U")},
      {"rig.set_vfoA", {hz(7074000)}, kNothing},
      {"rig.get_vfoA", {}, text("7074000")},
      {"rig.set_modeA", {text("LSB")}, number(1)},
      {"rig.get_mode", {}, text("LSB")},
      {"rig.get_sideband", {}, text("L")},
      {"main.set_frequency", {hz(7075500)}, kNothing},
      {"rig.set_verify_vfoA", {hz(7076000.0)}, kNothing},
      {"rig.get_vfo", {}, text("7076000")},
      // VFO B in use; a set of VFO A is made on it all the same.
      {"rig.set_AB", {text("B")}, kNothing},
      {"rig.get_AB", {}, text("B")},
      {"rig.get_vfoB", {}, text("7050000")},
      {"rig.set_vfoA", {hz(14070000)}, kNothing},
      {"rig.get_AB", {}, text("B")},
      {"rig.set_AB", {text("A")}, kNothing},
      {"rig.get_vfoA", {}, text("14070000")},
      // Without a PTT line the program keys no transmitter: split and PTT
      // are answered as flrig answers for a radio without them; nor do
      // these radios have the rest.
      {"rig.get_split", {}, number(0)},
      {"rig.set_split", {number(1)}, kNothing},
      {"rig.get_split", {}, number(0)},
      {"rig.get_ptt", {}, number(0)},
      {"rig.set_ptt", {number(1)}, kNothing},
      {"rig.get_ptt", {}, number(0)},
      {"rig.get_bwA", {}, array({text("NONE"), text("")})},
      {"rig.get_bws", {}, array({array({text("Bandwidth"), text("NONE")})})},
      {"rig.set_bwA", {number(2400)}, number(0)},
      {"rig.get_smeter", {}, text("0")},
      {"rig.get_pwrmeter", {}, text("0")},
      {"rig.get_pwrmeter_scale", {}, number(0)},
      {"rig.get_power", {}, number(0)},
      {"rig.get_agc_labels", {}, array({})},
      {"rig.cat_string", {text("FA;")}, number(0)},
      {"rig.set_AB", {text("C")}, kNothing},
      {"rig.get_AB", {}, text("A")},
  };
  for (const Step& s : table) {
    Result r = call(s.method, s.params);
    EXPECT_FALSE(r.fault) << s.method << ": " << r.fault_string;
    EXPECT_EQ(r.value, s.answer) << s.method;
  }
  EXPECT_EQ(radio().frequency_hz(), 14070000u);
  EXPECT_EQ(radio().vfo(), 0);
}

// A get right after a VFO is chosen waits for the poll that reads it; the
// others are answered at once.
TEST_P(FlrigEveryFamily, AGetWaitsForTheNewsOfAVfoChosen) {
  run_loop(4500);
  bool waited = true;
  EXPECT_EQ(call("rig.get_vfoA", {}, &waited).value, text("14250000"));
  EXPECT_FALSE(waited);
  call("rig.set_AB", {text("B")});
  EXPECT_EQ(call("rig.get_vfoB", {}, &waited).value, text("7050000"));
  EXPECT_TRUE(waited);
  EXPECT_EQ(call("rig.get_modes", {}, &waited).value.items.front(), text("AM"));
  EXPECT_FALSE(waited);
}

// A set of VFO B while A is in use chooses B, tunes it and chooses A again
// before any poll has read B: B's get says what was set.
TEST_P(FlrigEveryFamily, VfoBHoldsWhatItsSetGaveIt) {
  run_loop(4500);
  EXPECT_EQ(call("rig.get_vfoB").value, text("14250000")) << "never seen: the VFO in use";
  EXPECT_EQ(call("rig.set_vfoB", {hz(7080000)}).value, kNothing);
  EXPECT_EQ(call("rig.get_vfoB").value, text("7080000"));
  EXPECT_EQ(call("rig.get_vfoA").value, text("14250000"));
  EXPECT_EQ(call("rig.get_AB").value, text("A"));
}

// Split as the text protocol has it where the program keys the
// transmitter: VFO B's frequency is the transmit one, held by the program
// (nothing sent), tuned to while keyed and left again after.
TEST_P(FlrigEveryFamily, SplitTransmitsOnTheFrequencyOfVfoB) {
  serial_ptt_line(station()) = serial_option::kRts;
  use_radio(GetParam().model);
  run_loop(4500);
  const Step table[] = {
      {"rig.get_split", {}, number(0)},
      {"rig.set_split", {number(1)}, kNothing},
      {"rig.get_split", {}, number(1)},
      {"rig.set_vfoB", {hz(14080000)}, kNothing},
      {"rig.get_vfoB", {}, text("14080000")},
      {"rig.get_vfoA", {}, text("14250000")},
      {"rig.get_AB", {}, text("A")},
  };
  for (const Step& s : table) {
    Result r = call(s.method, s.params);
    EXPECT_FALSE(r.fault) << s.method << ": " << r.fault_string;
    EXPECT_EQ(r.value, s.answer) << s.method;
  }
  EXPECT_EQ(radio().frequency_hz(), 14250000u) << "the transmit frequency is only held";
  EXPECT_EQ(call("rig.set_ptt", {number(1)}).value, kNothing);
  EXPECT_TRUE(radio().rts());
  EXPECT_EQ(radio().frequency_hz(), 14080000u) << "keyed on the transmit frequency";
  EXPECT_EQ(call("rig.get_vfo").value, text("14250000")) << "the receive frequency, as the text protocol reads it";
  EXPECT_EQ(call("rig.set_ptt", {number(0)}).value, kNothing);
  EXPECT_FALSE(radio().rts());
  EXPECT_EQ(radio().frequency_hz(), 14250000u) << "back on the receive frequency";
  call("rig.set_split", {number(0)});
  EXPECT_EQ(call("rig.get_split").value, number(0));
}

INSTANTIATE_TEST_SUITE_P(Models, FlrigEveryFamily,
                         ::testing::Values(Family{"IC-271"}, Family{"TS-440"}, Family{"FT-757"}, Family{"FT-990"}),
                         [](const ::testing::TestParamInfo<Family>& info) {
                           std::string n = info.param.model;
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

TEST_F(FlrigMethodsTest, FaultsForUnknownMethodsBadParametersAndTheRadio) {
  use_radio("IC-271");
  run_loop(1000);
  struct Case {
    const char* method;
    std::vector<Value> params;
    int code;
  };
  const Case cases[] = {
      {"rig.no_such_method", {}, control::flrig::kFaultUnknownMethod},
      {"rig.set_vfoA", {}, control::flrig::kFaultBadParams},
      {"rig.set_vfoA", {text("fourteen")}, control::flrig::kFaultBadParams},
      {"rig.set_vfoA", {hz(-1)}, control::flrig::kFaultBadParams},
      {"rig.set_ptt", {array({})}, control::flrig::kFaultBadParams},
  };
  for (const Case& c : cases) {
    Result r = call(c.method, c.params);
    EXPECT_TRUE(r.fault) << c.method;
    EXPECT_EQ(r.fault_code, c.code) << c.method;
  }
  // What the radio cannot take is answered as flrig answers it: nothing
  // set, and no fault, which would have a client such as not1mm think the
  // radio gone.
  EXPECT_EQ(call("rig.set_mode", {text("WFM")}), Result::of(kNothing));
  EXPECT_EQ(call("rig.set_vfoA", {hz(5)}), Result::of(kNothing));
  EXPECT_EQ(call("rig.get_vfoA").value, text("14250000"));
  EXPECT_EQ(call("rig.shutdown"), Result::of(number(0))) << "the program goes on";
  // Hamlib's backend takes an answer that says "unknown" for a method the
  // server does not have.
  EXPECT_NE(call("rig.no_such_method").fault_string.find("unknown"), std::string::npos);
  radio().faults.silent = true;
  run_loop(4500);
  Result silent = call("rig.get_vfoA");
  EXPECT_TRUE(silent.fault);
  EXPECT_EQ(silent.fault_code, control::kTimeout);
  EXPECT_EQ(call("rig.set_vfoA", {hz(7050000)}).fault_code, control::kTimeout);
  EXPECT_EQ(call("rig.get_ptt").value, number(0)) << "what the radio is not asked for still answers";
}

TEST_F(FlrigMethodsTest, ThePttOfTheLineNamedIsTheSessionsOwn) {
  serial_ptt_line(station()) = serial_option::kRts;
  use_radio("TS-440");
  run_loop(1000);
  EXPECT_EQ(call("rig.set_ptt", {number(1)}).value, kNothing);
  EXPECT_TRUE(radio().rts());
  EXPECT_EQ(call("rig.get_ptt").value, number(1));
  EXPECT_EQ(call("rig.set_ptt_fast", {number(0)}).value, kNothing);
  EXPECT_FALSE(radio().rts());
  Value on;
  on.type = Value::Type::boolean;
  on.boolean = true;
  call("rig.set_verify_ptt", {on});
  EXPECT_TRUE(radio().rts());
  control::close_session(station(), session_);
  EXPECT_FALSE(radio().rts()) << "the transmitter goes with the client that keyed it";
}

TEST_F(FlrigMethodsTest, TheMethodListNamesEveryMethodOnce) {
  use_radio("IC-271");
  Result list = call("system.listMethods");
  std::vector<std::string> names;
  for (const Value& v : list.value.items) names.push_back(v.text);
  EXPECT_EQ(names, control::flrig::method_names());
  for (const char* needed : {"rig.get_vfoA", "rig.set_verify_vfoB", "rig.set_ptt_fast", "rig.get_bws", "main.set_frequency"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace
