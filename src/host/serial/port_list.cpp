#include "host/serial/port_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr int kComPorts = 4;

// The entries of a folder; none when it cannot be read. A folder of /proc
// can vanish while it is read: that ends the list, it throws nothing.
std::vector<fs::path> entries(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) out.push_back(it->path());
  return out;
}

std::string canonical_or_empty(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? std::string() : c.string();
}

// First line of a small text file, or "" when it cannot be read.
std::string first_line(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  if (in) std::getline(in, line);
  if (line.size() > 256) line.resize(256);
  return line;
}

// ttyUSB2 sorts before ttyUSB10.
bool natural_less(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    size_t i = s.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
    unsigned long n = 0;
    for (size_t k = i; k < s.size() && k < i + 9; ++k) n = n * 10 + static_cast<unsigned long>(s[k] - '0');
    return std::make_pair(s.substr(0, i), n);
  };
  return split(a) < split(b);
}

struct Found {
  std::string device_path;  // canonical
  std::string device;       // file name under dev
  std::string by_id;        // by-id link, or ""
  std::string found_as;     // the path it was found by (its lock file's name)
};

void add_device(std::vector<Found>& found, const fs::path& path) {
  std::string canonical = canonical_or_empty(path);
  if (canonical.empty()) return;
  for (const Found& f : found) {
    if (f.device_path == canonical) return;
  }
  found.push_back({canonical, path.filename().string(), "", path.string()});
}

// /dev/ttyS0 to ttyS31 always exist; the kernel's port type in sysfs says
// whether a UART answered at the address (0: none).
bool uart_present(const PortPlaces& places, const std::string& device) {
  std::string type = first_line(fs::path(places.sys) / "class/tty" / device / "type");
  return !type.empty() && type != "0";
}

std::string process_name(const PortPlaces& places, const std::string& pid) {
  std::string name = first_line(fs::path(places.proc) / pid / "comm");
  return name.empty() ? "pid " + pid : name + " (pid " + pid + ")";
}

bool all_digits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

unsigned long g_holder_walks = 0;

}  // namespace

unsigned long holder_walks() { return g_holder_walks; }

std::string process_holding(const std::string& proc, dev_t device, ino_t inode, pid_t except) {
  ++g_holder_walks;
  PortPlaces places;
  places.proc = proc;
  const std::string own = std::to_string(except);
  for (const fs::path& process : entries(proc)) {
    std::string pid = process.filename().string();
    if (!all_digits(pid) || pid == own) continue;
    for (const fs::path& fd : entries(process / "fd")) {
      // stat follows the link to the open file itself.
      struct stat open_file {};
      if (::stat(fd.c_str(), &open_file) == 0 && open_file.st_dev == device && open_file.st_ino == inode) {
        return process_name(places, pid);
      }
    }
  }
  return "";
}

std::string lock_file_holder(const std::string& device_name, const PortPlaces& places, pid_t skip) {
  std::error_code ec;
  for (const std::string& dir : places.lock_dirs) {
    std::string text = first_line(fs::path(dir) / ("LCK.." + device_name));
    std::string pid;
    for (char c : text) {
      if (std::isdigit(static_cast<unsigned char>(c))) pid += c;
      else if (!pid.empty() || !std::isspace(static_cast<unsigned char>(c))) break;
    }
    if (!pid.empty() && pid.size() < 10 && pid != std::to_string(skip) && fs::exists(fs::path(places.proc) / pid, ec)) {
      return process_name(places, pid) + ", lock file";
    }
  }
  return "";
}

std::string device_holder(const std::string& path, const PortPlaces& places, pid_t skip) {
  struct stat device {};
  if (::stat(path.c_str(), &device) != 0) return "";
  std::string holder = process_holding(places.proc, device.st_dev, device.st_ino, skip);
  if (!holder.empty()) return holder;
  return lock_file_holder(fs::path(path).filename().string(), places, skip);
}

std::vector<PortInfo> find_ports(const PortPlaces& places, const Lookup& lookup) {
  std::vector<Found> found;
  fs::path dev(places.dev);
  std::vector<fs::path> by_id = entries(dev / "serial/by-id");
  std::sort(by_id.begin(), by_id.end());
  std::vector<fs::path> ttys;
  for (const fs::path& e : entries(dev)) {
    std::string n = e.filename().string();
    if (n.rfind("ttyUSB", 0) == 0 || n.rfind("ttyACM", 0) == 0 ||
        (n.rfind("ttyS", 0) == 0 && uart_present(places, n))) {
      ttys.push_back(e);
    }
  }
  std::sort(ttys.begin(), ttys.end(), [](const fs::path& a, const fs::path& b) {
    return natural_less(a.filename().string(), b.filename().string());
  });
  for (const fs::path& p : ttys) add_device(found, p);
  // Each device by its by-id link where it has one (a re-plugged adapter
  // keeps that name), and a by-id device of another name as well.
  for (const fs::path& link : by_id) {
    std::string canonical = canonical_or_empty(link);
    if (canonical.empty()) continue;
    auto it = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.device_path == canonical; });
    if (it == found.end()) {
      found.push_back({canonical, fs::path(canonical).filename().string(), link.string(), canonical});
    } else if (it->by_id.empty()) {
      it->by_id = link.string();
    }
  }

  // What each COMn names now: TOVRIL_COMn, else its default /dev/ttyS(n-1).
  std::array<std::string, kComPorts> bound_to;
  for (int i = 0; i < kComPorts; ++i) {
    std::optional<std::string> v = lookup("TOVRIL_COM" + std::to_string(i + 1));
    std::string what = v.has_value() && !v->empty() ? *v : (dev / ("ttyS" + std::to_string(i))).string();
    if (what != "sim" && what != "none") bound_to[i] = canonical_or_empty(what);
  }
  std::vector<PortInfo> ports;
  std::set<int> taken;
  for (const Found& f : found) {
    PortInfo info{f.by_id.empty() ? (dev / f.device).string() : f.by_id, f.device, 0, false,
                  device_holder(f.found_as, places)};
    for (int i = 0; i < kComPorts; ++i) {
      if (!bound_to[i].empty() && bound_to[i] == f.device_path) {
        info.com = i + 1;
        info.bound = true;
        taken.insert(i + 1);
        break;
      }
    }
    ports.push_back(info);
  }
  // Each device not yet bound gets the first COMn that names no device here.
  for (PortInfo& p : ports) {
    if (p.bound) continue;
    for (int n = 1; n <= kComPorts; ++n) {
      if (taken.count(n) == 0) {
        p.com = n;
        taken.insert(n);
        break;
      }
    }
  }
  return ports;
}

std::string port_line(const PortInfo& port) {
  std::string line = port.com == 0 ? "(no COMn left)" : "TOVRIL_COM" + std::to_string(port.com) + "=" + port.name;
  line += "  " + port.device;
  line += port.holder.empty() ? "  free" : "  in use by " + port.holder;
  if (port.bound) line += "  (COM" + std::to_string(port.com) + " now)";
  return line;
}

int print_port_list(std::FILE* out, const PortPlaces& places, const Lookup& lookup) {
  std::vector<PortInfo> ports = find_ports(places, lookup);
  if (ports.empty()) {
    std::fprintf(
        out,
        "No serial devices found (looked for %s/serial/by-id/*, %s/ttyUSB*, %s/ttyACM*, and %s/ttyS* with a UART).\n",
        places.dev.c_str(), places.dev.c_str(), places.dev.c_str(), places.dev.c_str());
    return 0;
  }
  for (const PortInfo& p : ports) std::fprintf(out, "%s\n", port_line(p).c_str());
  return 0;
}

}  // namespace host
