// The CAT port of the built program, headless against a simulated radio:
// Hamlib's own TS-2000 backend (rigctl -m 2014) on the port's link, a
// program that opens and closes it again and again, auto-information of a
// set made over the network port, and what may stand at the link's path.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/background_binary.h"
#include "support/program_fixture.h"
#include "support/pty.h"
#include "support/run_binary.h"

namespace {

using testing_support::BackgroundTovril;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(60);

bool have_rigctl() { return std::system("command -v rigctl >/dev/null 2>&1") == 0; }

// A program on the port's far end, as a logger opens a serial port.
class FarEnd {
 public:
  explicit FarEnd(const std::filesystem::path& link) : fd_(::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    termios t{};
    if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
      ::cfmakeraw(&t);
      ::cfsetspeed(&t, B9600);
      ::tcsetattr(fd_, TCSANOW, &t);
    }
    // What another program left unread when it went is not this one's.
    if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
  }
  ~FarEnd() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void send(const std::string& text) { EXPECT_EQ(::write(fd_, text.data(), text.size()), ssize_t(text.size())); }
  // Until something has come to read, or the deadline.
  void wait_for_input() {
    pollfd p{fd_, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 60000), 1);
  }
  // What comes until `until` is in it, or the deadline.
  std::string read_until(const std::string& until) {
    std::string got;
    const auto end = Clock::now() + kDeadline;
    while (got.find(until) == std::string::npos && Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int fd_;
};

class CatPortBinaryTest : public testing_support::ProgramTest {
 protected:
  std::filesystem::path link() const { return dir() / "ts2000"; }
  // Starts the program with its CAT port at link() and the model given,
  // and waits for the link.
  void start(const std::string& model, std::vector<std::string> options = {}) {
    options.push_back("--cat-port=" + link().string());
    options.push_back("RADIO=" + model);
    program_ = std::make_unique<BackgroundTovril>(options, dir(), std::map<std::string, std::string>{{"TOVRIL_COM1", "sim"}});
    ASSERT_TRUE(wait_for([this] { return is_link(link()); })) << program_->errors();
  }
  // The link itself, which a replacement changes whatever it points to.
  ino_t link_inode() const {
    struct stat st {};
    return ::lstat(link().c_str(), &st) == 0 ? st.st_ino : 0;
  }
  static bool is_link(const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
  template <typename Condition>
  bool wait_for(Condition condition) {
    const auto end = Clock::now() + kDeadline;
    while (!condition()) {
      if (Clock::now() >= end) return false;
      usleep(10000);
    }
    return true;
  }
  // rigctl's answers, and whether it said anything on standard error.
  testing_support::BinaryResult rigctl(const std::string& commands, std::string& errors) {
    const std::filesystem::path err = dir() / "rigctl.err";
    testing_support::BinaryResult r =
        testing_support::run_shell("rigctl -m 2014 -r " + link().string() + " " + commands + " 2>" + err.string());
    std::ifstream in(err);
    errors.assign(std::istreambuf_iterator<char>(in), {});
    return r;
  }
  std::unique_ptr<BackgroundTovril> program_;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---- Hamlib's TS-2000 backend on a radio of each family

class CatPortRigctl : public CatPortBinaryTest, public testing::WithParamInterface<const char*> {};

TEST_P(CatPortRigctl, OpensThePortAndReadsAndSetsFrequencyModeVfoAndSplit) {
  if (!have_rigctl()) GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
  // A PTT line: the program keys the transmitter, so it has split.
  start(GetParam(), {"--ptt=rts"});
  {
    // Once the program has read the radio (an FT-990's first poll is
    // seconds after the start, beyond what the backend waits when it opens).
    FarEnd first(link());
    first.send("IF;");
    ASSERT_EQ(first.read_until(";").size(), 38u);
  }
  std::string errors;
  testing_support::BinaryResult r =
      rigctl("F 14250000 f M CW 0 m V VFOB F 7050000 f v V VFOA f S 1 VFOB s S 0 VFOA s", errors);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(errors, "");
  std::vector<std::string> got = lines_of(r.output);
  // The passband after the mode is the backend's own.
  ASSERT_EQ(got.size(), 10u) << r.output;
  got.erase(got.begin() + 2);
  const std::vector<std::string> expected = {"14250000", "CW", "7050000", "VFOB", "14250000", "1", "VFOB", "0", "VFOA"};
  EXPECT_EQ(got, expected) << r.output;
  // A second program sees what the first left, read from the radio.
  r = rigctl("f m v", errors);
  EXPECT_EQ(lines_of(r.output).at(0), "14250000") << r.output;
  EXPECT_EQ(lines_of(r.output).at(1), "CW");
  EXPECT_EQ(lines_of(r.output).at(3), "VFOA");
  EXPECT_EQ(errors, "");
  EXPECT_EQ(program_->stop(), 128 + SIGTERM);
  EXPECT_FALSE(is_link(link())) << "the link goes with the program";
}

INSTANTIATE_TEST_SUITE_P(Models, CatPortRigctl, testing::Values("IC-271", "TS-440", "FT-757", "FT-990"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

// ---- a program that comes and goes

// The requests the program put on the radio's line, from its trace.
std::vector<std::string> sent_to_radio(const std::filesystem::path& trace) {
  std::vector<std::string> sent;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.find(" COM1 TX ") == std::string::npos) continue;
    size_t bar = line.find('|');
    sent.push_back(line.substr(bar + 1, line.rfind('|') - bar - 1));
  }
  return sent;
}

TEST_F(CatPortBinaryTest, AProgramThatOpensAndClosesThePortTenTimesIsServedEachTime) {
  const std::filesystem::path trace = dir() / "trace";
  start("TS-440", {"--trace=" + trace.string()});
  for (int i = 0; i < 10; ++i) {
    FarEnd far(link());
    ASSERT_TRUE(far.ok()) << "round " << i;
    far.send("ID;FA;");
    EXPECT_EQ(far.read_until("FA00014250000;"), "ID019;FA00014250000;") << "round " << i;
    // It goes with an answer it never read.
    far.send("IF;");
    far.wait_for_input();
  }
  FarEnd last(link());
  last.send("ID;");
  EXPECT_EQ(last.read_until("ID019;"), "ID019;") << "nothing left over from the others";
  EXPECT_EQ(program_->stop(), 128 + SIGTERM);
  // The radio's line carried the status poll and nothing else: every read
  // was answered from it.
  std::vector<std::string> sent = sent_to_radio(trace);
  EXPECT_FALSE(sent.empty());
  for (const std::string& s : sent) EXPECT_EQ(s, "IF;");
}

// ---- auto-information of another client's set

TEST_F(CatPortBinaryTest, WithAutoInformationANetworkSetArrivesUnasked) {
  const int port = testing_support::free_tcp_port();
  ASSERT_GT(port, 0);
  start("IC-271", {"--listen=127.0.0.1:" + std::to_string(port)});
  FarEnd far(link());
  ASSERT_TRUE(far.ok());
  far.send("AI2;AI;");
  EXPECT_EQ(far.read_until("AI2;"), "AI2;");
  testing_support::TcpClient client(port, 60000);
  ASSERT_TRUE(client.connected());
  client.send("F 7070000\n");
  EXPECT_EQ(client.read(7), "RPRT 0\n");
  std::string told = far.read_until("IF00007070000");
  EXPECT_NE(told.find("IF00007070000"), std::string::npos) << told;
  EXPECT_EQ(program_->stop(), 128 + SIGTERM);
}

// ---- what may stand at the path

TEST_F(CatPortBinaryTest, OnlyALinkLeftBehindIsReplaced) {
  testing_support::Pty live;
  ASSERT_TRUE(live.ok());
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* why;
  };
  const Case refused[] = {
      {"a file", [](const std::filesystem::path& p) { std::ofstream(p) << "keep me"; }, "something else is there"},
      {"a link to a terminal in use",
       [&](const std::filesystem::path& p) { std::filesystem::create_symlink(live.slave(), p); }, "a terminal in use"},
      {"a link elsewhere", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/etc/hostname", p); },
       "not to a pseudo-terminal"},
  };
  for (const Case& c : refused) {
    std::filesystem::remove(link());
    c.make(link());
    BackgroundTovril refusing({"--cat-port=" + link().string()}, dir(), {{"TOVRIL_COM1", "sim"}});
    ASSERT_TRUE(wait_for([&] { return !refusing.running(); })) << c.what;
    EXPECT_EQ(refusing.stop(), 1) << c.what;
    EXPECT_NE(refusing.errors().find("tovril: cannot make the CAT port " + link().string() + ": "), std::string::npos)
        << refusing.errors();
    EXPECT_NE(refusing.errors().find(c.why), std::string::npos) << refusing.errors();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(link()))) << c.what << " stays";
  }
  // A link to a pseudo-terminal that is gone is replaced; one that a killed
  // program left is replaced by the next start.
  std::filesystem::remove(link());
  std::filesystem::create_symlink("/dev/pts/999999", link());
  start("IC-271");
  ASSERT_TRUE(wait_for([this] { return std::filesystem::read_symlink(link()) != "/dev/pts/999999"; }));
  const ino_t made = link_inode();
  kill(program_->pid(), SIGKILL);
  program_->stop();
  ASSERT_TRUE(is_link(link())) << "a SIGKILL leaves the link";
  // The next start replaces it, even where another pseudo-terminal of the
  // same number has come since (the link is older than that one): a
  // program opens it once it is there.
  testing_support::Pty newcomer;
  start("IC-271");
  ASSERT_TRUE(wait_for([&] { return link_inode() != made; }));
  FarEnd far(link());
  far.send("ID;");
  EXPECT_EQ(far.read_until("ID019;"), "ID019;");
  EXPECT_EQ(program_->stop(), 128 + SIGTERM);
  EXPECT_FALSE(is_link(link()));
}

}  // namespace
