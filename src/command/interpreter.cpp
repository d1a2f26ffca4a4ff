#include "command/interpreter.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "state/catalogue.h"
#include "state/family_table.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/machine.h"
#include "radio/family.h"
#include "radio/modes.h"
#include "radio/radio.h"
#include "radio/status_texts.h"
#include "screen/screen.h"
#include "serial/serial.h"

const char* const color_names[16] = {
    "BLACK", "BLUE",    "GREEN",    "CYAN",    "RED",    "PURPLE",    "BROWN",  "WHITE",
    "GRAY",  "LT.BLUE", "LT.GREEN", "LT.CYAN", "LT.RED", "LT.PURPLE", "YELLOW", "LT.WHITE",
};

const char* const port_names[4] = {"COM1", "COM2", "COM3", "COM4"};

namespace {

constexpr int kQueueSize = 2048;
// Above any channel a memory frame carries: a longer run of digits stops
// counting here.
constexpr unsigned kChannelLimit = 9999;

enum class Keyword {
  port,
  radio,
  freq,
  mode,
  memo,
  vfo_a,
  vfo_b,
  time_zone,
  callsign,
  freq_color,
  text_color,
  border_color,
  hilite_color,
  scan,
  exec,
};

struct KeywordEntry {
  const char* text;
  Keyword keyword;
};

const KeywordEntry kKeywords[] = {
    {"PORT", Keyword::port},
    {"RADIO", Keyword::radio},
    {"FREQ", Keyword::freq},
    {"MODE", Keyword::mode},
    {"MEMO", Keyword::memo},
    {"VFO=A", Keyword::vfo_a},
    {"VFO=B", Keyword::vfo_b},
    {"TIME_ZONE", Keyword::time_zone},
    {"CALLSIGN", Keyword::callsign},
    {"FREQ_COLOR", Keyword::freq_color},
    {"TEXT_COLOR", Keyword::text_color},
    {"BORDER_COLOR", Keyword::border_color},
    {"HILITE_COLOR", Keyword::hilite_color},
    {"SCAN", Keyword::scan},
    {"EXEC", Keyword::exec},
};

const KeywordEntry* find_keyword(const char* text) {
  const KeywordEntry* best = nullptr;
  size_t best_length = 0;
  for (const KeywordEntry& k : kKeywords) {
    size_t n = std::strlen(k.text);
    if (strncasecmp(text, k.text, n) == 0 && n > best_length) {
      best = &k;
      best_length = n;
    }
  }
  return best;
}

void skip_blanks(const char*& p) {
  while (*p == ' ' || *p == '\t') ++p;
}

// One field of decimal digits after optional blanks, at least `min` and at
// most `max` of them, each digit a nibble of `value` (so that 250 reads as
// 0x250). Returns false (value untouched) when fewer than `min` are there.
bool scan_digit_field(const char*& p, int min, int max, uint16_t& value) {
  skip_blanks(p);
  unsigned v = 0;
  int n = 0;
  while (n < max && std::isdigit(static_cast<unsigned char>(*p))) {
    v = v * 16 + static_cast<unsigned>(*p - '0');
    ++p;
    ++n;
  }
  if (n < min) return false;
  value = static_cast<uint16_t>(v);
  return true;
}

void command_freq(const char* text, const char* argument) {
  radio_state.interactive = 0;
  size_t length = std::strlen(text);
  if (length < 13 || length > 15) {
    report_error("Incomplete or invalid frequency");
    return;
  }
  // MHz.kHz.Hz: one to three MHz digits, exactly three kHz digits (every
  // form the step keys and the dialogs write has three: 14.25.00 is a
  // typing error, not 14.025.00) and one or two Hz digits, each field's
  // digits the nibbles of its number. A field may start with blanks (the
  // step keys write the Hz field two wide); any other character, a missing
  // field or anything after the third is a typing error, and tuning the
  // part that reads would set a wrong frequency.
  uint16_t fields[3] = {};
  const int widths[3][2] = {{1, 3}, {3, 3}, {1, 2}};
  bool bad = false;
  const char* p = argument;
  for (int i = 0; i < 3 && !bad; ++i) {
    if (i > 0) {
      if (*p != '.') {
        bad = true;
        break;
      }
      ++p;
    }
    if (!scan_digit_field(p, widths[i][0], widths[i][1], fields[i])) bad = true;
  }
  skip_blanks(p);
  if (*p != '\0') bad = true;
  if (bad) {
    report_error("Incomplete or invalid frequency");
    return;
  }
  radio_state.freq_mhz = fields[0];
  radio_state.freq_khz = fields[1];
  radio_state.freq_hz = fields[2];
  if (radio_state.freq_mhz + radio_state.freq_khz + radio_state.freq_hz == 0) {
    report_error("What frequency?");
    return;
  }
  family_ops(settings.radio_code).freq();
  show_frequency_sent();
}

void command_mode(const char* argument) {
  radio_state.interactive = 0;
  int index = find_mode(argument);
  if (index < 0) {
    report_error("Unknown mode");
    return;
  }
  radio_state.mode_index = static_cast<uint16_t>(index);
  family_ops(settings.radio_code).mode();
  show_mode_sent();
}

// MEMO's argument is a channel number in decimal, blanks around it
// allowed, that the family's memory frame carries. Anything else would
// select some other channel (a letter taken as a hexadecimal digit, a third
// digit cut off by the frame), so it is refused whole.
void command_memo(const char* argument) {
  radio_state.interactive = 0;
  const char* p = argument;
  skip_blanks(p);
  unsigned channel = 0;
  int digits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits) {
    if (channel <= kChannelLimit) channel = channel * 10 + static_cast<unsigned>(*p - '0');
  }
  skip_blanks(p);
  if (digits == 0 || *p != '\0' || channel > family_traits(settings.radio_code).highest_channel) {
    report_error("Invalid memory channel");
    return;
  }
  // Its decimal digits as nibbles: channel 12 is 0x12.
  uint16_t nibbles = 0;
  for (unsigned shift = 0; channel != 0; channel /= 10, shift += 4) {
    nibbles = static_cast<uint16_t>(nibbles | (channel % 10) << shift);
  }
  radio_state.memory_channel = nibbles;
  family_ops(settings.radio_code).memo();
  texts_need_poll();
}

void command_vfo(char letter) {
  radio_state.interactive = 0;
  family_ops(settings.radio_code).vfo(letter);
  texts_need_poll();
}

void command_scan(const char* text) {
  radio_state.interactive = 0;
  family_ops(settings.radio_code).scan(std::strstr(text, "=ON") != nullptr);
}

void command_port(const char* argument) {
  if (!find_port_name(argument)) report_error("Invalid port address");
  reopen_serial_port();
}

void command_radio(const char* argument) {
  const RadioModel* before = current_model();
  if (find_radio_model(argument) < 0) {
    report_error("Unknown radio");
    return;
  }
  // The model in use chosen again (the serial port window does so) keeps
  // the speed and bus address its owner set the radio to.
  const RadioModel* model = find_model_named(settings.radio_name);
  set_line_settings(*model, model == before);
  radio_state.radio_changed = 1;
  reopen_serial_port();
}

// "%Ns": blanks skipped, then a run of up to `max` non-blank characters
// into `word` (room for max + 1). Returns how many were read.
int scan_word(const char*& p, int max, char* word) {
  skip_blanks(p);
  int n = 0;
  while (n < max && *p != '\0' && *p != ' ' && *p != '\t') word[n++] = *p++;
  word[n] = '\0';
  return n;
}

void command_time_zone(const char* argument) {
  // "%3s,%d": a part that cannot be read leaves its field unchanged.
  const char* p = argument;
  char name[4];
  if (scan_word(p, 3, name) == 0) return;
  set_text(settings.zone_name, name);
  if (*p != ',') return;
  ++p;
  char* end = nullptr;
  long offset = std::strtol(p, &end, 10);
  if (end == p) return;
  settings.hour_offset = static_cast<int16_t>(offset);
}

void command_callsign(const char* argument) {
  const char* p = argument;
  char call[7];
  if (scan_word(p, 6, call) == 0) return;  // nothing to read: the callsign stays
  set_text(settings.callsign, call);
}

void command_color(const char* argument, uint16_t& field) {
  const char* comma = std::strchr(argument, ',');
  if (comma == nullptr || comma == argument) return;  // no foreground name
  char foreground[64];
  size_t fg_length = static_cast<size_t>(comma - argument);
  if (fg_length >= sizeof foreground) fg_length = sizeof foreground - 1;
  std::memcpy(foreground, argument, fg_length);
  foreground[fg_length] = '\0';
  const char* p = comma + 1;
  char background[64];
  if (scan_word(p, sizeof background - 1, background) == 0) return;  // no background name
  field = static_cast<uint16_t>((find_color_name(background) % 8) * 16 + find_color_name(foreground));
}

// The program gets a blank screen; when it returns, what was on the screen
// comes back as it was: the main screen, or the dialog a scheduled macro's
// EXEC ran over, which goes on taking keys.
void command_exec(const char* command_line) {
  if (*command_line == '\0') return;
  pc::Dos& dos = pc::machine().dos();
  ScreenCopy before;
  copy_screen(before);
  fill_cells(1, 1, settings.text_color, ' ', 2000);
  set_cursor(1, 1);
  dos.run_command_processor({"/c", command_line});
  restore_screen(before);
  radio_state.program_ran = 1;
}

}  // namespace

std::vector<const char*> command_keywords() {
  std::vector<const char*> words;
  for (const KeywordEntry& k : kKeywords) words.push_back(k.text);
  return words;
}

int find_color_name(const char* name) {
  for (int i = 0; i < 16; ++i) {
    if (strncasecmp(name, color_names[i], std::strlen(color_names[i])) == 0) return i;
  }
  return 0;
}

bool find_port_name(const char* argument) {
  for (int i = 0; i < 4; ++i) {
    if (strncasecmp(argument, port_names[i], 4) == 0) {
      settings.port_address = settings.com_address[i];
      settings.port_irq = settings.com_irq[i];
      set_text(settings.port_name, port_names[i]);
      return true;
    }
  }
  return false;
}

void reopen_serial_port() {
  if (radio_state.port != nullptr) serial_close(radio_state.port);
  radio_state.port =
      serial_open(settings.port_address, settings.port_irq, settings.baud_divisor, settings.serial_options, kQueueSize);
  if (radio_state.port == nullptr) report_error("Can't open com_port");
}

bool is_radio_command(const char* text) {
  std::string upper = text;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const KeywordEntry* k = find_keyword(upper.c_str());
  if (k == nullptr) return false;
  switch (k->keyword) {
    case Keyword::freq:
    case Keyword::mode:
    case Keyword::memo:
    case Keyword::vfo_a:
    case Keyword::vfo_b:
    case Keyword::scan: return true;
    default: return false;
  }
}

std::string radio_named_by(const std::string& command) {
  std::string text = command.substr(0, command.find('\n'));
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const KeywordEntry* k = find_keyword(text.c_str());
  size_t equals = text.find('=');
  if (k == nullptr || k->keyword != Keyword::radio || equals == std::string::npos) return {};
  return text.substr(equals + 1);
}

void execute_command(char* text) {
  if (char* newline = std::strchr(text, '\n')) *newline = '\0';
  // EXEC runs its command line as the operator wrote it: the host's file
  // names and commands are case-sensitive.
  std::string as_written = text;
  for (char* p = text; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  radio_state.radio_changed = 0;
  const KeywordEntry* k = find_keyword(text);
  if (k == nullptr) {
    report_unknown_command(text);
    return;
  }
  const char* equals = std::strchr(text, '=');
  const char* argument = equals != nullptr ? equals + 1 : text + std::strlen(text);
  switch (k->keyword) {
    case Keyword::port: command_port(argument); break;
    case Keyword::radio: command_radio(argument); break;
    case Keyword::freq: command_freq(text, argument); break;
    case Keyword::mode: command_mode(argument); break;
    case Keyword::memo: command_memo(argument); break;
    case Keyword::vfo_a: command_vfo('A'); break;
    case Keyword::vfo_b: command_vfo('B'); break;
    case Keyword::time_zone: command_time_zone(argument); break;
    case Keyword::callsign: command_callsign(argument); break;
    case Keyword::freq_color: command_color(argument, settings.freq_color); break;
    case Keyword::text_color: command_color(argument, settings.text_color); break;
    case Keyword::border_color: command_color(argument, settings.border_color); break;
    case Keyword::hilite_color: command_color(argument, settings.hilite_color); break;
    case Keyword::scan: command_scan(text); break;
    case Keyword::exec: command_exec(as_written.c_str() + (argument - text)); break;
  }
}
