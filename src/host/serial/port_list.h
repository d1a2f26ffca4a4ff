// --list-ports: the serial devices this host has, found without opening
// any of them (opening a serial device raises DTR and RTS, which can key a
// transmitter): USB adapters by their stable /dev/serial/by-id names where
// the system gives them, /dev/ttyUSB*, /dev/ttyACM*, and the /dev/ttyS*
// behind which the kernel found a UART. Each with the TOVRIL_COMn setting
// that binds it and whoever holds it open.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/options/options.h"

namespace host {

// Where to look; tests point these into a folder of their own.
struct PortPlaces {
  std::string dev = "/dev";
  std::string sys = "/sys";
  std::string proc = "/proc";
  std::vector<std::string> lock_dirs{"/var/lock", "/run/lock"};
};

struct PortInfo {
  std::string name;    // the name to use: the by-id link, else the device
  std::string device;  // the device's own name (ttyUSB0)
  int com = 0;         // the COMn (1 to 4) that takes it, 0 when none is left
  bool bound = false;  // TOVRIL_COMn (or its default) names it already
  std::string holder;  // who holds it open ("minicom (pid 812)"), "" when free
};

// A process other than `except` that has the file of these device and inode
// numbers open, as "minicom (pid 812)"; "" when there is none. The open
// files of every process under `proc` are compared by the numbers of what
// they lead to, not by the text of their links, which names a device of
// another mount (a second devpts) the same. Unprivileged, only the user's
// own processes can be seen.
std::string process_holding(const std::string& proc, dev_t device, ino_t inode, pid_t except = 0);
// How many times process_holding has looked through the processes' open
// files in this process: a look costs a system call or more for every
// process and every open file on the host.
unsigned long holder_walks();

// The running process other than `skip` that holds a UUCP-style lock file
// (LCK..ttyUSB0 in places.lock_dirs) for the device of that file name, as
// "minicom (pid 812), lock file"; "" when there is none or its process has
// ended. A few files are read, whatever the host runs.
std::string lock_file_holder(const std::string& device_name, const PortPlaces& places, pid_t skip = 0);

std::vector<PortInfo> find_ports(const PortPlaces& places, const Lookup& lookup);

// Who holds the device `path` open, other than process `skip` (0: none
// skipped): "minicom (pid 812)", from the processes' open files (all of them
// to root, one's own otherwise), else "... , lock file" from a UUCP-style
// lock file (LCK..ttyUSB0, named by the last part of `path`) whose process
// still runs; "" when nobody does. An open file counts when it is the same
// file (device and inode numbers), whatever name it was opened by: the
// text of a /proc link names a file in its process's own mounts (another
// devpts has its own /dev/pts/3). Nothing is opened to find out.
std::string device_holder(const std::string& path, const PortPlaces& places = {}, pid_t skip = 0);
std::string port_line(const PortInfo& port);
// Prints the host's serial devices; returns the exit status (0).
int print_port_list(std::FILE* out, const PortPlaces& places = {}, const Lookup& lookup = host_environment);

}  // namespace host
