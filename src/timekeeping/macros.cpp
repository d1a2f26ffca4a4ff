#include "timekeeping/macros.h"

#include <cstdio>
#include <memory>

#include "command/interpreter.h"
#include "pc/machine.h"
#include "screen/keyboard.h"

namespace {

// A line is taken in pieces of at most 39 characters, its line end
// included; each piece is a command of its own.
constexpr int kPieceSize = 40;
// DOS text mode ends a file at its first Ctrl-Z.
constexpr int kEndOfText = 0x1A;
constexpr const char* kStoppedMessage = "Macro stopped";
constexpr int kStoppedMs = 3000;

// The next piece of the file into `piece` (terminated); false at the end of
// the file. The file is read as DOS reads text: a carriage return before a
// line feed is not part of the line, and a Ctrl-Z ends the file (it is put
// back, so every later read ends there too).
bool read_piece(FILE* file, char (&piece)[kPieceSize]) {
  int n = 0;
  while (n < kPieceSize - 1) {
    int c = std::getc(file);
    if (c == EOF) break;
    if (c == kEndOfText) {
      std::ungetc(c, file);
      break;
    }
    if (c == '\r') {
      int next = std::getc(file);
      if (next == '\n') {
        c = next;
      } else if (next != EOF) {
        std::ungetc(next, file);
      }
    }
    piece[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  piece[n] = '\0';
  return n > 0;
}

}  // namespace

void run_macro_file(const char* file_name) {
  // A command may end the program (an error in batch operation): the file
  // is closed on that way out too.
  std::unique_ptr<FILE, int (*)(FILE*)> file(pc::machine().dos().open_file(file_name, "r"), &std::fclose);
  if (file == nullptr) return;
  char piece[kPieceSize];
  while (read_piece(file.get(), piece)) {
    // A piece of one character is an empty line's line end; one that begins
    // with a NUL byte holds no text either.
    if (piece[0] != '\0' && piece[1] != '\0') execute_command(piece);
    // ESC pressed meanwhile stops the run and is used up by it; other keys
    // wait for the screen the run returns to.
    if (take_key(key::kEsc)) {
      flash_message(kStoppedMessage, kStoppedMs);
      return;
    }
  }
}
