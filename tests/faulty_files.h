// The host's file system with faults on demand: one operation fails, or a
// write comes out short, or the process is killed at a given point.
#pragma once
#include <signal.h>

#include <functional>

#include "host/system/files.h"

namespace setup_testing {

class FaultyFiles final : public pc::FileSystem {
 public:
  enum class Op { resolve, create, open, truncate, write, commit, close, rename, remove };

  // The operation that fails (none when unset).
  std::optional<Op> fail;
  // A write that puts only this many bytes down, as on a full disk.
  int short_write = -1;
  // Kill point k: before (k even) or after (k odd) the k/2-th call; a kill
  // before a write comes after half of it is written. -1: none.
  int kill_at = -1;

  std::filesystem::path resolve(const std::filesystem::path& path) override {
    step();
    if (fail == Op::resolve) return "/nonexistent/dir/file";
    std::filesystem::path p = real_.resolve(path);
    stepped();
    return p;
  }
  Replace how_to_replace(const std::filesystem::path& path) override {
    step();
    Replace way = real_.how_to_replace(path);
    stepped();
    return way;
  }
  int open_existing(const std::filesystem::path& path) override {
    step();
    if (fail == Op::open) return -1;
    int h = real_.open_existing(path);
    stepped();
    return h;
  }
  bool truncate(int handle) override {
    return simple(Op::truncate, [&] { return real_.truncate(handle); });
  }
  int create_unique(const std::filesystem::path& dir, const std::string& prefix, const std::filesystem::path& like,
                    std::filesystem::path& made) override {
    step();
    if (fail == Op::create) return -1;
    int h = real_.create_unique(dir, prefix, like, made);
    stepped();
    return h;
  }
  int write(int handle, const uint8_t* data, int count) override {
    if (kill_at == 2 * calls_) {
      real_.write(handle, data, count / 2);
      ::raise(SIGKILL);
    }
    ++calls_;
    if (fail == Op::write) return -1;
    int n = real_.write(handle, data, short_write >= 0 && short_write < count ? short_write : count);
    stepped();
    return n;
  }
  bool commit(int handle) override {
    return simple(Op::commit, [&] { return real_.commit(handle); });
  }
  bool close(int handle) override {
    return simple(Op::close, [&] { return real_.close(handle); });
  }
  bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return simple(Op::rename, [&] { return real_.rename(from, to); });
  }
  bool remove(const std::filesystem::path& path) override {
    return simple(Op::remove, [&] { return real_.remove(path); });
  }

 private:
  void step() {
    if (kill_at == 2 * calls_) ::raise(SIGKILL);
    ++calls_;
  }
  void stepped() {
    if (kill_at == 2 * calls_ - 1) ::raise(SIGKILL);
  }
  bool simple(Op op, const std::function<bool()>& call) {
    step();
    if (fail == op) {
      // A failed close still lets the handle go, as the host's does.
      if (op == Op::close) call();
      return false;
    }
    bool ok = call();
    stepped();
    return ok;
  }

  host::HostFiles real_;
  int calls_ = 0;
};

}  // namespace setup_testing
