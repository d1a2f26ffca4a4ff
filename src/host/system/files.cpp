#include "host/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace host {

namespace {

constexpr int kNameTries = 100;
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

std::string random_suffix() {
  static std::mt19937 generator{std::random_device{}()};
  char text[16];
  std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(generator() & 0xFFFFFF));
  return text;
}

// The old file's owner and permission bits go to the new one (ownership only
// where the host lets this process give it: as the superuser).
bool take_over(int fd, const struct stat& old) {
  if (old.st_uid != geteuid() || old.st_gid != getegid()) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) return false;
  }
  return fchmod(fd, old.st_mode & kPermissionBits) == 0;
}

}  // namespace

std::filesystem::path HostFiles::resolve(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : real;
}

int HostFiles::create_unique(const std::filesystem::path& dir, const std::string& prefix,
                             const std::filesystem::path& like, std::filesystem::path& made) {
  struct stat old {};
  bool replacing = ::stat(like.c_str(), &old) == 0;
  // A file nobody may write is read-only, also to the superuser, for whom
  // access() says yes to everything.
  if (replacing && (access(like.c_str(), W_OK) != 0 || (old.st_mode & kAnyWrite) == 0)) return -1;
  for (int i = 0; i < kNameTries; ++i) {
    std::filesystem::path candidate = dir / (prefix + random_suffix());
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (replacing && !take_over(fd, old)) {
      ::close(fd);
      ::unlink(candidate.c_str());
      return -1;
    }
    made = candidate;
    return fd;
  }
  return -1;
}

int HostFiles::write(int handle, const uint8_t* data, int count) {
  int done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, data + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? done : -1;
    done += static_cast<int>(n);
  }
  return done;
}

bool HostFiles::commit(int handle) { return ::fsync(handle) == 0; }

bool HostFiles::close(int handle) { return ::close(handle) == 0; }

bool HostFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  // The new directory entry reaches the disk too; the file is in place
  // whether or not this last sync succeeds.
  std::filesystem::path where = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
  int dir = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool HostFiles::remove(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace host
