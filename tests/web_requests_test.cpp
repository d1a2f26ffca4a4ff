// The browser page's requests in-process: each message as the page sends it,
// checked as the command language checks its text, then through a values
// session of the shared radio to the simulated radio, on the virtual clock.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "command/radio_commands.h"
#include "control/control_port.h"
#include "host/network/web_messages.h"
#include "host/network/web_requests.h"
#include "host/network/web_view.h"
#include "radio/radio.h"
#include "state/station.h"
#include "support/sim_fixture.h"

namespace {

using host::web::PageRequest;
using testing_support::SimRadioTest;

class WebRequestsTest : public SimRadioTest {
 protected:
  void SetUp() override {
    session_ = control::open_session(station(), control::Protocol::values);
    ASSERT_GE(session_, 0);
    settle();
  }
  // The main loop for long enough that a poll has read the radio; later
  // waits have their hour again.
  void settle() {
    run_loop(std::chrono::milliseconds(1500));
    machine().set_time_limit(machine().now_us() + 3600ULL * 1000000ULL);
  }
  host::web::Translated translated(const std::string& message, const std::vector<std::string>& macros = {}) {
    std::optional<PageRequest> asked = host::web::parse_page_request(message);
    EXPECT_TRUE(asked.has_value()) << message;
    return asked ? host::web::translate(station(), *asked, macros) : host::web::Translated{};
  }
  // Gives the page's message to the queue and serves it; the text the page
  // is then shown beside the control.
  std::string carry_out(const std::string& message, const std::vector<std::string>& macros = {}) {
    host::web::Translated t = translated(message, macros);
    if (!t.request) return "not queued: " + t.error;
    control::submit(station(), session_, *t.request);
    for (int pass = 0; pass < 4 && control::waiting_requests(station(), session_) > 0; ++pass) {
      control::serve_control_port(station());
    }
    machine().wait_us(500000);
    std::deque<control::Answer> answers = control::take_answers(station(), session_);
    if (answers.size() != 1) return "answers: " + std::to_string(answers.size());
    return host::web::error_of(t.control, answers.front().reply.status);
  }
  control::SessionId session_ = -1;
};

TEST_F(WebRequestsTest, PageRequestsPutTheLanguagesOwnBytesOnTheWire) {
  struct Case {
    const char* message;
    const char* command;
  };
  // The radio stands at 14.250.00 MHz before each; a step counts from there.
  // clang-format off
  const Case cases[] = {
      {R"({"type":"frequency","text":"7.070.00"})", "FREQ=7.070.00"},
      {R"({"type":"frequency","text":"144.250.5"})", "FREQ=144.250.05"},
      {R"({"type":"step","place":3,"by":1})", "FREQ=14.251.00"},
      {R"({"type":"step","place":1,"by":-1})", "FREQ=14.249.99"},
      {R"({"type":"mode","mode":"USB"})", "MODE=USB"},
      {R"({"type":"vfo","vfo":"B"})", "VFO=B"},
      {R"({"type":"memory","channel":12})", "MEMO=12"},
      {R"({"type":"scan","on":true})", "SCAN=ON"},
  };
  // clang-format on
  for (const Case& c : cases) {
    command("FREQ=14.250.00");
    settle();
    take_heard();
    EXPECT_EQ(carry_out(c.message), "") << c.message;
    std::vector<uint8_t> page = take_heard();
    EXPECT_FALSE(page.empty()) << c.message;
    command(c.command);
    machine().wait_us(500000);
    EXPECT_EQ(page, take_heard()) << c.message;
    command("SCAN=OFF");
  }
}

TEST_F(WebRequestsTest, WhatTheLanguageRefusesIsShownWithItsErrorAndSendsNothing) {
  struct Case {
    const char* message;
    const char* error;
  };
  // clang-format off
  const Case cases[] = {
      {R"({"type":"frequency","text":"14.25.00"})", kInvalidFrequency},
      {R"({"type":"frequency","text":"14.250"})", kInvalidFrequency},
      {R"({"type":"frequency","text":"14250000"})", kInvalidFrequency},
      {R"({"type":"frequency","text":"0.000.00"})", kWhatFrequency},
      {R"({"type":"frequency","text":""})", kInvalidFrequency},
      {R"({"type":"mode","mode":"XYZ"})", kUnknownMode},
      {R"({"type":"macro","name":"../../etc/passwd"})", "No such macro file"},
  };
  // clang-format on
  take_heard();
  for (const Case& c : cases) {
    host::web::Translated t = translated(c.message);
    EXPECT_FALSE(t.request.has_value()) << c.message;
    EXPECT_EQ(t.error, c.error) << c.message;
  }
  EXPECT_TRUE(take_heard().empty());
}

TEST_F(WebRequestsTest, TheFrequencyFieldTakesWhatFreqTakes) {
  struct Case {
    const char* text;
    const char* error;  // "" where FREQ= tunes it
  };
  // clang-format off
  const Case cases[] = {
      {"14.250.00", ""},
      {"1.800.00", ""},
      {"144.250.00", ""},
      {" 14.250.00", ""},
      {"14.250.0", ""},
      // one MHz digit and one Hz digit: 7 characters, fewer than FREQ takes
      {"1.000.0", kInvalidFrequency},
      {"7.050.5", kInvalidFrequency},
      // blanks that take the text past 10 characters
      {"  14.250.00", kInvalidFrequency},
      {"14.250.00  ", kInvalidFrequency},
      {"0.000.00", kWhatFrequency},
  };
  // clang-format on
  // FREQ='s own answers to the refused ones are in the interpreter's tests.
  for (const Case& c : cases) {
    EXPECT_EQ(translated(std::string(R"({"type":"frequency","text":")") + c.text + "\"}").error, c.error)
        << '"' << c.text << '"';
  }
}

TEST_F(WebRequestsTest, RepliesTheRadioGivesAreShownBesideTheirControl) {
  // A frequency past the four-byte CI-V field of an IC-735.
  use_radio("IC-735");
  settle();
  EXPECT_EQ(translated(R"({"type":"frequency","text":"144.250.00"})").error, kInvalidFrequency);
  EXPECT_EQ(carry_out(R"({"type":"memory","channel":100})"), kInvalidChannel);
  EXPECT_EQ(carry_out(R"({"type":"ptt","on":true})"),
            "No PTT line: Tovril keys the transmitter with --ptt=rts or --ptt=dtr");
  // The Yaesu radios have no scan command: the page is told, the wire
  // carries nothing.
  use_radio("FT-757");
  settle();
  take_heard();
  EXPECT_EQ(carry_out(R"({"type":"scan","on":true})"), kNoScan);
  EXPECT_TRUE(take_heard().empty());
}

TEST_F(WebRequestsTest, AMacroRunsAsTheScheduleRunsOne) {
  std::ofstream(dir() / "net.tvx") << "FREQ=7.070.00\r\nMODE=LSB\r\n";
  take_heard();
  EXPECT_EQ(carry_out(R"({"type":"macro","name":"NET"})", {"NET"}), "");
  std::vector<uint8_t> page = take_heard();
  command("FREQ=7.070.00");
  command("MODE=LSB");
  machine().wait_us(500000);
  EXPECT_EQ(page, take_heard());
  EXPECT_EQ(host::web::page_view(station()).channel, "NET");
}

TEST_F(WebRequestsTest, ThePageIsShownWhatTheMainScreenShows) {
  host::web::PageView v = host::web::page_view(station());
  EXPECT_EQ(v.frequency, "14.250.00");
  EXPECT_EQ(v.hz, 14250000u);
  EXPECT_EQ(v.mode, "USB");
  EXPECT_EQ(v.model, "IC-271");
  EXPECT_TRUE(v.fresh);
  EXPECT_EQ(v.notice, "");
  EXPECT_EQ(v.clients, 1) << "the page's own session";
  EXPECT_EQ(v.identification_s, -1) << "the I.D. timer is off";
  station().settings.id_timer = 1;
  EXPECT_GE(host::web::page_view(station()).identification_s, 0);
  // A radio that stops answering: the main screen's notice.
  radio().faults.silent = true;
  settle();
  settle();
  settle();
  v = host::web::page_view(station());
  EXPECT_EQ(v.notice, "No reply from radio");
  EXPECT_EQ(v.frequency, "");
}

TEST(WebMessages, OnlyTheFormsThePageSendsAreTaken) {
  const char* refused[] = {
      "",
      "not json",
      "[1,2]",
      R"({"type":"reboot"})",
      R"({"type":5})",
      R"({"type":"step","place":9,"by":1})",
      R"({"type":"step","place":3,"by":0})",
      R"({"type":"step","place":3,"by":2})",
      R"({"type":"step","place":"3","by":1})",
      R"({"type":"vfo","vfo":"C"})",
      R"({"type":"memory","channel":-1})",
      R"({"type":"memory","channel":1e99})",
      R"({"type":"scan","on":"yes"})",
      R"({"type":"ptt"})",
      R"({"type":"frequency","text":"14.250.00.........................................."})",
  };
  for (const char* m : refused) EXPECT_FALSE(host::web::parse_page_request(m).has_value()) << m;
  EXPECT_FALSE(host::web::parse_page_request(std::string(host::web::kMaxMessage + 1, ' ')).has_value());
  std::optional<PageRequest> step = host::web::parse_page_request(R"({"type":"step","place":8,"by":-1})");
  ASSERT_TRUE(step.has_value());
  EXPECT_EQ(step->kind, PageRequest::Kind::step);
  EXPECT_EQ(step->place, 8);
  EXPECT_EQ(step->number, -1);
}

TEST(WebView, IdentificationComesAtEveryTenthMinute) {
  struct Case {
    int minute, second, left;
  };
  const Case cases[] = {{0, 0, 0}, {0, 1, 599}, {9, 59, 1}, {10, 0, 0}, {25, 30, 270}, {59, 59, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(host::web::seconds_to_identification(c.minute, c.second), c.left) << c.minute << ":" << c.second;
}

}  // namespace
