#include "timekeeping/macros.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "command/interpreter.h"
#include "command/reports.h"
#include "pc/machine.h"
#include "screen/keyboard.h"
#include "state/audience.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "timekeeping/alarms.h"
#include "timekeeping/morse.h"
#include "state/station.h"

namespace {

constexpr size_t kNameWidth = 8;
constexpr const char* kPattern = "*.tvx";

// The characters a DOS file name may hold besides letters and digits.
constexpr const char* kDosNameMarks = "!#$%&'()-@^_`{}~";

bool dos_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr(kDosNameMarks, c) != nullptr);
}

// DOS finds short names only, and reports them in capitals: 1 to 8
// characters that a DOS name can hold (no blank, '+', point, control or
// non-ASCII character among them), then the extension.
bool short_name(const std::string& name, size_t& base) {
  base = name.find('.');
  if (base < 1 || base > kNameWidth || name.find('.', base + 1) != std::string::npos) return false;
  return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(base), dos_name_character);
}

// A line is taken in pieces of at most 39 characters, its line end
// included; each piece is a command of its own.
constexpr int kPieceSize = 40;
// DOS text mode ends a file at its first Ctrl-Z.
constexpr int kEndOfText = 0x1A;
constexpr const char* kStoppedMessage = "Macro stopped";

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

void run_macro_file(Station& station, const char* file_name) {
  // A command may end the program (an error in batch operation): the file
  // is closed on that way out too.
  std::unique_ptr<FILE, int (*)(FILE*)> file(station.machine().dos().open_file(file_name, "r"), &std::fclose);
  if (file == nullptr) return;
  AudienceScope run(station, Audience::macro);
  char piece[kPieceSize];
  while (read_piece(file.get(), piece)) {
    // A piece of one character is an empty line's line end; one that begins
    // with a NUL byte holds no text either. An error stops the macro: the
    // lines after it were written to follow from it.
    if (piece[0] != '\0' && piece[1] != '\0') execute_command(station, piece);
    if (run.ended()) return;
    // ESC pressed meanwhile stops the run and is used up by it; other keys
    // wait for the screen the run returns to.
    if (take_key(station, key::kEsc)) {
      // Beside the mode: the status row keeps it in view.
      flash_message(station, kStoppedMessage, kMacroMessageMs, BarPart::beside_mode);
      return;
    }
  }
}

void show_macro_name(Station& station, const char* name) {
  if (station.radio.radio_changed) {
    set_text(station.radio.channel_text, "        ");
    station.radio.radio_changed = 0;
  } else {
    set_text(station.radio.channel_text, name);
  }
  station.radio.channel_hold = 1;
}

void run_listed_macro(Station& station, const char* name) {
  // The name sounds while the macro runs.
  if (station.settings.morse_feedback != 0) feedback_morse(station, name, kMorseSpeed);
  char file_name[kNameWidth + 4 + 1];
  std::snprintf(file_name, sizeof file_name, "%.*s.tvx", static_cast<int>(std::strcspn(name, " ")), name);
  run_macro_file(station, file_name);
  if (station.radio.program_ran) {
    // An EXEC left the screen as it is: the channel text stays.
    station.radio.program_ran = 0;
    station.radio.channel_hold = 1;
  } else {
    show_macro_name(station, name);
  }
}

std::vector<std::string> macro_names(Station& station) {
  std::vector<std::string> names;
  for (const std::string& file : station.machine().dos().find_files(kPattern)) {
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
  // Names that differ only in letter case are one DOS name: listed once.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}
