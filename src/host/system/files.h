// The DOS file services that replace a file, bound to the host's POSIX file
// system: a new file beside the old one, written, synced to the disk and
// renamed over it, so that the old file or the new one is there whatever
// moment the power goes; or, where no rename can be used (a directory that
// takes no new file, a file of several hard links), the file itself
// rewritten as editors do.
#pragma once
#include <cstdio>
#include <string>

#include "pc/dos.h"

namespace host {

// Opens `path` for what the program writes out as it runs (the serial
// trace, a recording): appended to, or from empty. It never waits (a FIFO
// with no reader, a device that blocks) and takes only a regular file or a
// terminal; anything else is refused. The stream, or nullptr with `error`
// set to why.
std::FILE* open_output_file(const std::string& path, bool append, std::string& error);

class HostFiles final : public pc::FileSystem {
 public:
  std::filesystem::path resolve(const std::filesystem::path& path) override;
  Replace how_to_replace(const std::filesystem::path& path) override;
  int open_existing(const std::filesystem::path& path) override;
  bool truncate(int handle) override;
  int create_unique(const std::filesystem::path& dir, const std::string& prefix, const std::filesystem::path& like,
                    std::filesystem::path& made) override;
  int write(int handle, const uint8_t* data, int count) override;
  bool commit(int handle) override;
  bool close(int handle) override;
  bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool remove(const std::filesystem::path& path) override;
};

}  // namespace host
