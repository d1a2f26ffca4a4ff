#include "host/network/handoff_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// A directory of this user's that nobody else may enter; `why` otherwise.
bool users_own(const struct stat& st, std::string& why) {
  if (S_ISLNK(st.st_mode)) {
    why = "a link, not a directory";
  } else if (!S_ISDIR(st.st_mode)) {
    why = "not a directory";
  } else if (st.st_uid != ::geteuid()) {
    why = "owned by user " + std::to_string(st.st_uid) + ", not by this user";
  } else if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    why = std::string("open to other users (mode ") + mode + ")";
  } else {
    return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> handoff_directories(const char* override, const std::string& user_runtime,
                                             const std::string& fallback) {
  if (override != nullptr && override[0] == '/') return {override};
  std::vector<std::string> dirs;
  // The system makes the runtime directory at the user's first login and
  // removes it at the last logout: used while it is there and the user's.
  struct stat st {};
  std::string ignored;
  if (::lstat(user_runtime.c_str(), &st) == 0 && users_own(st, ignored)) dirs.push_back(user_runtime + "/tovril");
  dirs.push_back(fallback);
  return dirs;
}

std::vector<std::string> handoff_directories() {
  const std::string uid = std::to_string(::geteuid());
  return handoff_directories(std::getenv("TOVRIL_HANDOFF_DIR"), "/run/user/" + uid, "/tmp/tovril-" + uid);
}

bool private_directory(const std::string& dir, std::string& why) {
  // In a shared /tmp another user may have made it first: mkdir then fails,
  // and what is there is looked at, never followed.
  ::mkdir(dir.c_str(), 0700);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return users_own(st, why);
}

std::string handoff_socket_name(const struct stat& device) {
  char name[64];
  std::snprintf(name, sizeof name, "dev-%llx-%llx.sock", static_cast<unsigned long long>(device.st_dev),
                static_cast<unsigned long long>(device.st_ino));
  return name;
}

}  // namespace host
