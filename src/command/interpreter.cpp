#include "command/interpreter.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "command/radio_commands.h"
#include "state/catalogue.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/machine.h"
#include "radio/radio.h"
#include "screen/screen.h"
#include "serial/serial.h"
#include "state/station.h"

const char* const color_names[16] = {
    "BLACK", "BLUE",    "GREEN",    "CYAN",    "RED",    "PURPLE",    "BROWN",  "WHITE",
    "GRAY",  "LT.BLUE", "LT.GREEN", "LT.CYAN", "LT.RED", "LT.PURPLE", "YELLOW", "LT.WHITE",
};

const char* const port_names[4] = {"COM1", "COM2", "COM3", "COM4"};

namespace {

constexpr int kQueueSize = 2048;

void skip_blanks(const char*& p) {
  while (*p == ' ' || *p == '\t') ++p;
}

void command_port(Station& station, const char* argument) {
  if (!find_port_name(station, argument)) report_error(station, "Invalid port address");
  reopen_serial_port(station);
}

void command_radio(Station& station, const char* argument) {
  const RadioModel* before = current_model(station);
  if (find_radio_model(station, argument) < 0) {
    report_error(station, "Unknown radio");
    return;
  }
  // The model in use chosen again (the serial port window does so) keeps
  // the speed and bus address its owner set the radio to.
  const RadioModel* model = find_model_named(station.settings.radio_name);
  set_line_settings(station, *model, model == before);
  station.radio.radio_changed = 1;
  reopen_serial_port(station);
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

void command_time_zone(Station& station, const char* argument) {
  // "%3s,%d": a part that cannot be read leaves its field unchanged.
  const char* p = argument;
  char name[4];
  if (scan_word(p, 3, name) == 0) return;
  set_text(station.settings.zone_name, name);
  if (*p != ',') return;
  ++p;
  char* end = nullptr;
  long offset = std::strtol(p, &end, 10);
  if (end == p) return;
  station.settings.hour_offset = static_cast<int16_t>(offset);
}

void command_callsign(Station& station, const char* argument) {
  const char* p = argument;
  char call[7];
  if (scan_word(p, 6, call) == 0) return;  // nothing to read: the callsign stays
  set_text(station.settings.callsign, call);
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
void command_exec(Station& station, const char* command_line) {
  if (*command_line == '\0') return;
  pc::Dos& dos = station.machine().dos();
  ScreenCopy before;
  copy_screen(station, before);
  fill_cells(station, 1, 1, station.settings.text_color, ' ', 2000);
  set_cursor(station, 1, 1);
  dos.run_command_processor({"/c", command_line});
  restore_screen(station, before);
  station.radio.program_ran = 1;
}

// A command as its keyword's action gets it.
struct CommandText {
  const char* text;        // upper-cased, cut at a newline
  const char* argument;    // after the first '=' ("" without one)
  const char* as_written;  // the argument in the letter case it came in
};

// The radio commands' text parsed into their values.
void run_freq(Station& station, const CommandText& c) { set_frequency(station, parse_frequency(c.argument)); }

// SCAN starts the scan when its text holds "=ON" anywhere, else stops it.
void run_scan(Station& station, const CommandText& c) { set_scan(station, std::strstr(c.text, "=ON") != nullptr); }

void run_radio(Station& station, const CommandText& c) { command_radio(station, c.argument); }

// One row per keyword: what a command beginning with it runs, and whether
// it is a radio command (a command line holding one is a batch run).
struct KeywordRow {
  const char* text;
  bool radio;
  void (*run)(Station& station, const CommandText& command);
};

const KeywordRow kKeywords[] = {
    {"PORT", false, [](Station& station, const CommandText& c) { command_port(station, c.argument); }},
    {"RADIO", false, run_radio},
    {"FREQ", true, run_freq},
    {"MODE", true, [](Station& station, const CommandText& c) { set_mode(station, parse_mode(c.argument)); }},
    {"MEMO", true,
     [](Station& station, const CommandText& c) { select_memory(station, parse_memory_channel(c.argument)); }},
    {"VFO=A", true, [](Station& station, const CommandText&) { select_vfo(station, Vfo::a); }},
    {"VFO=B", true, [](Station& station, const CommandText&) { select_vfo(station, Vfo::b); }},
    {"TIME_ZONE", false, [](Station& station, const CommandText& c) { command_time_zone(station, c.argument); }},
    {"CALLSIGN", false, [](Station& station, const CommandText& c) { command_callsign(station, c.argument); }},
    {"FREQ_COLOR", false,
     [](Station& station, const CommandText& c) { command_color(c.argument, station.settings.freq_color); }},
    {"TEXT_COLOR", false,
     [](Station& station, const CommandText& c) { command_color(c.argument, station.settings.text_color); }},
    {"BORDER_COLOR", false,
     [](Station& station, const CommandText& c) { command_color(c.argument, station.settings.border_color); }},
    {"HILITE_COLOR", false,
     [](Station& station, const CommandText& c) { command_color(c.argument, station.settings.hilite_color); }},
    {"SCAN", true, run_scan},
    // The program's command line as the operator wrote it: the host's file
    // names and commands are case-sensitive.
    {"EXEC", false, [](Station& station, const CommandText& c) { command_exec(station, c.as_written); }},
};

// The keyword a command begins with (letter case aside); of two that
// match (FREQ, FREQ_COLOR) the longer.
const KeywordRow* find_keyword(const char* text) {
  const KeywordRow* best = nullptr;
  size_t best_length = 0;
  for (const KeywordRow& k : kKeywords) {
    size_t n = std::strlen(k.text);
    if (strncasecmp(text, k.text, n) == 0 && n > best_length) {
      best = &k;
      best_length = n;
    }
  }
  return best;
}

}  // namespace

std::vector<const char*> command_keywords() {
  std::vector<const char*> words;
  for (const KeywordRow& k : kKeywords) words.push_back(k.text);
  return words;
}

int find_color_name(const char* name) {
  for (int i = 0; i < 16; ++i) {
    if (strncasecmp(name, color_names[i], std::strlen(color_names[i])) == 0) return i;
  }
  return 0;
}

bool find_port_name(Station& station, const char* argument) {
  for (int i = 0; i < 4; ++i) {
    if (strncasecmp(argument, port_names[i], 4) == 0) {
      station.settings.port_address = station.settings.com_address[i];
      station.settings.port_irq = station.settings.com_irq[i];
      set_text(station.settings.port_name, port_names[i]);
      return true;
    }
  }
  return false;
}

void reopen_serial_port(Station& station) {
  if (station.radio.port != nullptr) serial_close(station, station.radio.port);
  station.radio.port = serial_open(station, station.settings.port_address, station.settings.port_irq,
                                   station.settings.baud_divisor, station.settings.serial_options, kQueueSize);
  if (station.radio.port == nullptr) report_error(station, "Can't open com_port");
}

bool is_radio_command(const char* text) {
  const KeywordRow* k = find_keyword(text);
  return k != nullptr && k->radio;
}

std::string radio_named_by(const std::string& command) {
  std::string text = command.substr(0, command.find('\n'));
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const KeywordRow* k = find_keyword(text.c_str());
  size_t equals = text.find('=');
  if (k == nullptr || k->run != run_radio || equals == std::string::npos) return {};
  return text.substr(equals + 1);
}

void execute_command(Station& station, char* text) {
  if (char* newline = std::strchr(text, '\n')) *newline = '\0';
  std::string as_written = text;
  for (char* p = text; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  station.radio.radio_changed = 0;
  const KeywordRow* k = find_keyword(text);
  if (k == nullptr) {
    report_unknown_command(station, text);
    return;
  }
  const char* equals = std::strchr(text, '=');
  const char* argument = equals != nullptr ? equals + 1 : text + std::strlen(text);
  k->run(station, {text, argument, as_written.c_str() + (argument - text)});
}
