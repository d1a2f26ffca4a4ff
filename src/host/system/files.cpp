#include "host/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace host {

namespace {

constexpr int kNameTries = 100;
// As many links as the kernel follows in one path (ELOOP beyond).
constexpr int kLinkHops = 40;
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

// A file nobody may write is read-only, also to the superuser, for whom
// access() says yes to everything.
bool writable(const std::filesystem::path& path, const struct stat& st) {
  return access(path.c_str(), W_OK) == 0 && (st.st_mode & kAnyWrite) != 0;
}

}  // namespace

std::FILE* open_output_file(const std::string& path, bool append, std::string& error) {
  if (path.empty()) {
    error = "no file named";
    return nullptr;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC),
                  0666);
  if (fd < 0) {
    // A FIFO that nobody reads (ENXIO) would have held the start for ever.
    error = errno == ENXIO ? "a FIFO with no reader" : std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || isatty(fd)) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = "not a regular file or a terminal";
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, append ? "a" : "w");
  if (file == nullptr) {
    error = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

std::filesystem::path HostFiles::resolve(const std::filesystem::path& path) {
  // A link whose target is missing is followed by hand: the target is the
  // file to make, and the link stays.
  std::error_code ec;
  std::filesystem::path place = path;
  for (int hop = 0; hop < kLinkHops && std::filesystem::is_symlink(place, ec); ++hop) {
    std::filesystem::path target = std::filesystem::read_symlink(place, ec);
    if (ec) break;
    place = target.is_absolute() ? target : place.parent_path() / target;
  }
  std::filesystem::path real = std::filesystem::weakly_canonical(place, ec);
  return ec ? place : real;
}

pc::FileSystem::Replace HostFiles::how_to_replace(const std::filesystem::path& path) {
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Replace::not_at_all;
  if (exists && (!S_ISREG(st.st_mode) || !writable(path, st))) return Replace::not_at_all;
  std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // A rename would give a file of several names a new file under this one
  // name only, and needs a directory that takes a new entry.
  bool renamable = access(dir.c_str(), W_OK | X_OK) == 0 && (!exists || st.st_nlink == 1);
  if (renamable) return Replace::by_rename;
  return exists ? Replace::in_place : Replace::not_at_all;
}

int HostFiles::open_existing(const std::filesystem::path& path) {
  // O_NONBLOCK: a FIFO put in the file's place meanwhile does not hold the
  // program until a reader comes; it is refused below.
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !writable(path, st) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool HostFiles::truncate(int handle) {
  off_t here = ::lseek(handle, 0, SEEK_CUR);
  return here >= 0 && ::ftruncate(handle, here) == 0;
}

int HostFiles::create_unique(const std::filesystem::path& dir, const std::string& prefix,
                             const std::filesystem::path& like, std::filesystem::path& made) {
  struct stat old {};
  bool replacing = ::stat(like.c_str(), &old) == 0;
  if (replacing && !writable(like, old)) return -1;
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
