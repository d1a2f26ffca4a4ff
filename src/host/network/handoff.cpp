#include "host/network/handoff.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "control/control_port.h"
#include "core/startup.h"
#include "host/network/handoff_place.h"
#include "host/network/network.h"
#include "host/operator/tell_operator.h"
#include "host/serial/serial_binding.h"
#include "host/serial/serial_device.h"
#include "host/serial/serial_trace.h"
#include "serial/serial.h"
#include "state/catalogue.h"
#include "state/settings.h"
#include "state/station.h"

namespace host {

namespace {

// A batch run waits this long for the running Tovril to take its commands
// and answer (it may be showing a dialog meanwhile).
constexpr int kAnswerTimeoutMs = 120000;
// How often a serving Tovril looks whether its socket still names the
// device it holds: the port watch opens a lost device again once a second.
constexpr uint64_t kFollowUs = 250000;

// The station this program serves, set by its Handoff: the hand-over's
// hooks and its timed look at the device are plain functions.
Station* g_station = nullptr;
const SerialBindings* g_serial = nullptr;
SerialTrace* g_trace = nullptr;
bool g_name_device = false;

// The socket a serving Tovril listens on, and the device it is named after.
struct Serving {
  std::unique_ptr<ControlListener> listener;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;
  ino_t socket_inode = 0;  // of the socket's own file, to tell it is still there
  std::string told;        // the problem last told, told once
  pc::EventId follow_event = 0;
};
Serving g_serving;

// The serial device behind the COM port the settings select, if that port
// is bound to one.
const SerialDevice* selected_device(Station& station) {
  if (g_serial == nullptr) return nullptr;
  for (int i = 0; i < pc::Machine::kComPorts; ++i) {
    std::string name = "COM" + std::to_string(i + 1);
    if (strncasecmp(station.settings.port_name, name.c_str(), 4) == 0) {
      return dynamic_cast<const SerialDevice*>(g_serial->backend(i));
    }
  }
  return nullptr;
}

void tell_not_handed_over(const std::string& device, const std::string& problems) {
  tell_operator("tovril: batch runs for " + device + " cannot be handed over (" + problems + ")\n");
}

// A socket file a tmp cleaner took away is no socket to be found by.
bool socket_still_there() {
  struct stat st {};
  return ::lstat(g_serving.path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == g_serving.socket_inode;
}

void listen_for(const SerialDevice& device, const struct stat& held) {
  const std::string name = handoff_socket_name(held);
  std::string problems;
  for (const std::string& dir : handoff_directories()) {
    std::string why;
    std::string place = dir;
    if (private_directory(dir, why)) {
      place = dir + "/" + name;
      g_serving.listener = ControlListener::open_local(*g_station, place, why);
      if (g_serving.listener != nullptr) {
        struct stat socket_file {};
        g_serving.device = held.st_dev;
        g_serving.inode = held.st_ino;
        g_serving.path = place;
        g_serving.socket_inode = ::lstat(place.c_str(), &socket_file) == 0 ? socket_file.st_ino : 0;
        g_serving.told.clear();
        return;
      }
    }
    problems += (problems.empty() ? "" : "; ") + place + ": " + why;
  }
  if (problems != g_serving.told) tell_not_handed_over(device.path(), problems);
  g_serving.told = problems;
}

// The socket follows the device held now: none while the device is lost
// (another device may come to have its numbers: a pseudo-terminal of the
// same number, an adapter plugged in again), one for the device opened
// again, or for another port chosen.
void follow_device() {
  const SerialDevice* device = selected_device(*g_station);
  struct stat held {};
  if (device == nullptr || !device->opened_file(held)) {
    g_serving.listener.reset();
    return;
  }
  if (g_serving.listener != nullptr && held.st_dev == g_serving.device && held.st_ino == g_serving.inode &&
      socket_still_there()) {
    return;
  }
  g_serving.listener.reset();
  listen_for(*device, held);
}

void follow_from_now_on() {
  follow_device();
  g_serving.follow_event = g_station->machine().schedule_in(kFollowUs, [] {
    g_serving.follow_event = 0;
    follow_from_now_on();
  });
}

// The parent of a process, from /proc (its fourth field, after the name in
// brackets, which may hold blanks and brackets itself); 0 when unknown.
pid_t parent_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream rest(stat.substr(name_end + 1));
  std::string state;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

// The Tovril `holder` started this run (an EXEC of one of its macros, a
// command typed in its Alt-Z shell) and waits for it to end: it takes no
// commands until then, so handing them over would wait for ever.
bool holder_waits_for_this_run(pid_t holder) {
  for (pid_t p = ::getppid(); p > 1; p = parent_of(p)) {
    if (p == holder) return true;
  }
  return false;
}

// Whether process `pid` has this very device open. A Tovril lets go of a
// device it lost, so a socket of its that is still there (it takes it away
// at its next look) never takes a run for another device that came to have
// the same numbers.
bool holds_device(pid_t pid, const struct stat& device) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    // stat follows the link to the open file itself.
    struct stat open_file {};
    if (::stat(fd.path().c_str(), &open_file) == 0 && open_file.st_dev == device.st_dev &&
        open_file.st_ino == device.st_ino && open_file.st_rdev == device.st_rdev) {
      return true;
    }
  }
  return false;
}

// A connection to the Tovril of this user that listens at `path` and holds
// `device`, and its process; -1 when there is none.
int connect_to_holder(const std::string& path, const struct stat& device, pid_t& holder) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) return -1;
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  ucred peer{};
  socklen_t length = sizeof peer;
  // Nobody listening (no Tovril holds the device, or one ended): not ours.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0 || peer.uid != ::geteuid() ||
      !holds_device(peer.pid, device)) {
    ::close(fd);
    return -1;
  }
  holder = peer.pid;
  return fd;
}

bool send_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// What the run asks beyond its commands, as lines of the request: the
// end without the radio confirmed, the line as its owner set it for the
// run (the holder refuses a run for a radio at another speed or address),
// and -v's line as this run would print it.
std::vector<std::string> options_of_run(Station& station, bool confirm) {
  std::vector<std::string> lines;
  if (!confirm) lines.push_back(control::kNoVerify);
  if (line_override(station).baud_divisor != 0) {
    lines.push_back(control::kBaudDivisor + std::to_string(line_override(station).baud_divisor));
  }
  if (line_override(station).bus_address >= 0) {
    char address[16];
    std::snprintf(address, sizeof address, "%02X", static_cast<unsigned>(line_override(station).bus_address));
    lines.push_back(control::kBusAddress + std::string(address));
  }
  if (g_name_device) {
    lines.push_back(control::kDeviceLine + std::string(station.settings.port_name) + ": " +
                    serial_binding(station, station.settings.port_address).name);
  }
  return lines;
}

// The hand-over's request: each line, cut at a newline as the interpreter
// cuts a command, then an empty line; nullopt for one that a line cannot
// carry as it is (empty, a carriage return, too long): the run then goes on
// here.
std::optional<std::string> request_of(Station& station, const std::vector<std::string>& commands, bool confirm) {
  if (commands.size() > control::kMaxBatchCommands) return std::nullopt;
  std::vector<std::string> lines = options_of_run(station, confirm);
  lines.insert(lines.end(), commands.begin(), commands.end());
  std::string request;
  for (const std::string& c : lines) {
    std::string line = c.substr(0, c.find('\n'));
    if (line.empty() || line.find('\r') != std::string::npos || line.size() > control::kMaxLine) {
      return std::nullopt;
    }
    request += line + "\n";
  }
  return request + "\n";
}

// What the holder answered: the run's output, a NUL, its status on a line,
// then what it has to say on standard error. Printed as the run's own.
int print_answer(Station& station, int fd) {
  std::string answer;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (answer.size() < (1u << 20)) answer.append(buffer, static_cast<size_t>(n));
  }
  size_t end = answer.find('\0');
  if (end == std::string::npos) {
    station.machine().dos().print(answer + "ERROR! - No answer from the Tovril that holds the radio\n");
    return 1;
  }
  station.machine().dos().print(answer.substr(0, end));
  size_t status_end = answer.find('\n', end);
  if (status_end != std::string::npos && status_end + 1 < answer.size()) tell_operator(answer.substr(status_end + 1));
  return answer.compare(end + 1, 2, "0\n") == 0 ? 0 : 1;
}

// The run's bytes go on the wire in the holder: a trace asked for here
// says so, and so does the run.
void tell_trace(Station& station, const std::string& device, pid_t holder) {
  if (g_trace == nullptr) return;
  const std::string told = "handed over to the Tovril that holds " + device + " (process " + std::to_string(holder) +
                           "): its bytes are not in this trace";
  g_trace->line(station.machine().now_us(), station.settings.port_name, told);
  tell_operator("tovril: --trace: " + told + "\n");
}

std::optional<int> hand_over_to_holder(Station& station, const std::vector<std::string>& commands, bool confirm) {
  const SerialDevice* device = selected_device(station);
  struct stat named {};
  if (device == nullptr || ::stat(device->path().c_str(), &named) != 0) return std::nullopt;
  std::optional<std::string> request = request_of(station, commands, confirm);
  if (!request) return std::nullopt;
  const std::string name = handoff_socket_name(named);
  std::string refused;
  int fd = -1;
  pid_t holder = 0;
  for (const std::string& dir : handoff_directories()) {
    std::string why;
    if (!private_directory(dir, why)) {
      refused += (refused.empty() ? "" : "; ") + dir + ": " + why;
      continue;
    }
    fd = connect_to_holder(dir + "/" + name, named, holder);
    if (fd >= 0) break;
  }
  if (fd < 0) {
    // A place that could not be looked in may hide the Tovril that holds
    // the device: the run goes on here, and says why it was not handed over.
    if (!refused.empty()) tell_not_handed_over(device->path(), refused);
    return std::nullopt;
  }
  if (holder_waits_for_this_run(holder)) {
    ::close(fd);
    station.machine().dos().print("ERROR! - The Tovril that holds the radio is waiting for this run to end\n");
    return 1;
  }
  if (!send_all(fd, *request)) {
    ::close(fd);
    return std::nullopt;
  }
  tell_trace(station, device->path(), holder);
  int status = print_answer(station, fd);
  ::close(fd);
  return status;
}

}  // namespace

Handoff::Handoff(Station& station, const SerialBindings& serial, SerialTrace* trace, bool name_device) {
  g_station = &station;
  g_serial = &serial;
  g_trace = trace;
  g_name_device = name_device;
}

Handoff::~Handoff() {
  if (g_serving.follow_event != 0) g_station->machine().cancel(g_serving.follow_event);
  g_serving = Serving{};
  g_trace = nullptr;
  g_name_device = false;
  g_serial = nullptr;
  g_station = nullptr;
}

void Handoff::start_serving() {
  if (g_station != nullptr && g_serving.follow_event == 0) follow_from_now_on();
}

std::optional<int> Handoff::hand_over(Station& station, const std::vector<std::string>& commands, bool confirm) {
  return hand_over_to_holder(station, commands, confirm);
}

}  // namespace host
