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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "control/control_port.h"
#include "core/startup.h"
#include "host/network/network.h"
#include "host/operator/tell_operator.h"
#include "host/serial/serial_binding.h"
#include "host/serial/serial_device.h"
#include "state/settings.h"
#include "state/station.h"

namespace host {

namespace {

// A batch run waits this long for the running Tovril to take its commands
// and answer (it may be showing a dialog meanwhile).
constexpr int kAnswerTimeoutMs = 120000;

pc::Machine* g_machine = nullptr;
const SerialBindings* g_serial = nullptr;
std::unique_ptr<ControlListener> g_listener;

// A directory of this user's alone: made if missing, refused if it is
// anything else (a link, another user's, open to others).
bool private_directory(const std::string& dir) {
  ::mkdir(dir.c_str(), 0700);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The serial device behind the COM port the settings select, if that port
// is bound to one.
const SerialDevice* selected_device() {
  if (g_serial == nullptr) return nullptr;
  for (int i = 0; i < pc::Machine::kComPorts; ++i) {
    std::string name = "COM" + std::to_string(i + 1);
    if (strncasecmp(station().settings.port_name, name.c_str(), 4) == 0) {
      return dynamic_cast<const SerialDevice*>(g_serial->backend(i));
    }
  }
  return nullptr;
}

void open_handoff_socket() {
  const SerialDevice* device = selected_device();
  struct stat opened {};
  if (device == nullptr || !device->opened_file(opened)) return;
  std::optional<std::string> path = handoff_socket_path(opened);
  if (!path) return;
  std::string problem;
  g_listener = ControlListener::open_local(*g_machine, *path, problem);
  if (g_listener == nullptr) {
    tell_operator("tovril: batch runs for " + device->path() + " cannot be handed over (" + *path + ": " + problem +
                  ")\n");
  }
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

// The Tovril listening on `fd`'s far end started this run (an EXEC of one of
// its macros, a command typed in its Alt-Z shell) and waits for it to end:
// it takes no commands until then, so handing them over would wait for ever.
bool holder_waits_for_this_run(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0) return false;
  for (pid_t p = ::getppid(); p > 1; p = parent_of(p)) {
    if (p == peer.pid) return true;
  }
  return false;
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

std::optional<int> hand_over_to_holder(const std::vector<std::string>& commands, bool confirm) {
  const SerialDevice* device = selected_device();
  struct stat named {};
  if (device == nullptr || commands.size() > control::kMaxBatchCommands ||
      ::stat(device->path().c_str(), &named) != 0) {
    return std::nullopt;
  }
  std::optional<std::string> path = handoff_socket_path(named);
  if (!path) return std::nullopt;
  // Each command is one line, cut at a newline as the interpreter cuts it;
  // one that a line cannot carry as it is (empty, a carriage return, too
  // long) is not handed over: the run goes on here.
  std::string request = confirm ? "" : std::string(control::kNoVerify) + "\n";
  for (const std::string& c : commands) {
    std::string line = c.substr(0, c.find('\n'));
    if (line.empty() || line.find('\r') != std::string::npos || line.size() > control::kMaxLine) {
      return std::nullopt;
    }
    request += line + "\n";
  }
  request += "\n";

  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (path->size() >= sizeof a.sun_path) return std::nullopt;
  std::memcpy(a.sun_path, path->c_str(), path->size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  // Nobody listening (no Tovril holds the device, or one ended): not ours.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  if (holder_waits_for_this_run(fd)) {
    ::close(fd);
    g_machine->dos().print("ERROR! - The Tovril that holds the radio is waiting for this run to end\n");
    return 1;
  }
  if (!send_all(fd, request)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string answer;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
  bool ended = false;
  while (!ended) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
    } else if (answer.size() < (1u << 20)) {
      answer.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  size_t end = answer.find('\0');
  if (end == std::string::npos) {
    g_machine->dos().print(answer + "ERROR! - No answer from the Tovril that holds the radio\n");
    return 1;
  }
  g_machine->dos().print(answer.substr(0, end));
  // After the status line, what the run has to say on standard error.
  size_t status_end = answer.find('\n', end);
  if (status_end != std::string::npos && status_end + 1 < answer.size()) tell_operator(answer.substr(status_end + 1));
  return answer.compare(end + 1, 2, "0\n") == 0 ? 0 : 1;
}

}  // namespace

std::optional<std::string> handoff_socket_path(const struct stat& device) {
  std::string dir;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    dir = std::string(runtime) + "/tovril";
  } else {
    dir = "/tmp/tovril-" + std::to_string(::geteuid());
  }
  if (!private_directory(dir)) return std::nullopt;
  char name[64];
  std::snprintf(name, sizeof name, "dev-%llx-%llx.sock", static_cast<unsigned long long>(device.st_dev),
                static_cast<unsigned long long>(device.st_ino));
  return dir + "/" + name;
}

Handoff::Handoff(pc::Machine& machine, const SerialBindings& serial) {
  g_machine = &machine;
  g_serial = &serial;
}

Handoff::~Handoff() {
  g_listener.reset();
  g_serial = nullptr;
  g_machine = nullptr;
}

void Handoff::start_serving() { open_handoff_socket(); }

std::optional<int> Handoff::hand_over(const std::vector<std::string>& commands, bool confirm) {
  return hand_over_to_holder(commands, confirm);
}

}  // namespace host
