#include "timekeeping/macros.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "command/interpreter.h"
#include "pc/machine.h"

namespace {

constexpr size_t kNameWidth = 8;
constexpr const char* kPattern = "*.tvx";

// DOS finds short names only, and reports them in capitals: 1 to 8
// characters, no point or blank among them, then the extension.
bool short_name(const std::string& name, size_t& base) {
  base = name.find('.');
  return base >= 1 && base <= kNameWidth && name.find('.', base + 1) == std::string::npos &&
         name.find(' ') == std::string::npos;
}

// A line is taken in pieces of at most 39 characters, its line end
// included; each piece is a command of its own.
constexpr int kPieceSize = 40;

// The next piece of the file into `piece` (terminated); false at the end of
// the file. The file is read as DOS reads text: a carriage return before a
// line feed is not part of the line.
bool read_piece(FILE* file, char (&piece)[kPieceSize]) {
  int n = 0;
  while (n < kPieceSize - 1) {
    int c = std::getc(file);
    if (c == EOF) break;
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
    // A piece of one character is an empty line's line end.
    if (piece[1] != '\0') execute_command(piece);
  }
}

std::vector<std::string> macro_names() {
  std::vector<std::string> names;
  for (const std::string& file : pc::machine().dos().find_files(kPattern)) {
    size_t base = 0;
    if (!short_name(file, base)) continue;
    std::string name = file.substr(0, base);
    for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    names.push_back(name);
  }
  auto padded = [](const std::string& name) { return name + std::string(kNameWidth - name.size(), ' '); };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    std::string pa = padded(a), pb = padded(b);
    return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  return names;
}
