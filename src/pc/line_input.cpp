/*
 * Holds waiting input lines in arrival order, bounded in number and length.
 */
#include "pc/line_input.h"

namespace pc {

bool LineInput::push(std::string line) {
  if (lines_.size() >= kCapacity) return false;
  if (line.size() > kLineLimit) line.resize(kLineLimit);
  lines_.push_back(std::move(line));
  // Comes after the queueing, so the listener can already pop this line.
  if (listener_) listener_();
  return true;
}

std::string LineInput::pop() {
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

}  // namespace pc
