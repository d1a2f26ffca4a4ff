// Standard input a line at a time, as DOS's buffered input reads it from a
// console in its cooked mode: the host's terminal edits the line and hands
// it over whole once Enter is pressed; a pipe or file gives its lines the
// same way. The host puts them here; the plain-line front end takes them.
#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace pc {

class LineInput {
 public:
  // DOS's buffered input takes at most 255 characters a line; what a host
  // line holds beyond that is dropped.
  static constexpr size_t kLineLimit = 255;
  // Lines typed ahead while the program is busy; further ones are dropped.
  static constexpr size_t kCapacity = 64;

  bool empty() const { return lines_.empty(); }
  size_t size() const { return lines_.size(); }
  const std::string& front() const { return lines_.front(); }  // precondition: !empty()
  // The line without its line end, cut to kLineLimit; false when full.
  bool push(std::string line);
  std::string pop();  // precondition: !empty()
  // The end of the input (end of file, the terminal hung up): nothing more
  // will come once the waiting lines are taken.
  void close() { closed_ = true; }
  bool ended() const { return closed_ && lines_.empty(); }
  // Called after each line put here, inside whatever wait the host
  // delivered it in (the plain lines answer a line that only reads at
  // once); empty for none.
  void set_listener(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  std::deque<std::string> lines_;
  bool closed_ = false;
  std::function<void()> listener_;
};

}  // namespace pc
