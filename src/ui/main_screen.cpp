#include "ui/main_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "state/radio_state.h"
#include "state/settings.h"
#include "pc/machine.h"
#include "radio/ptt.h"
#include "radio/port_watch.h"
#include "radio/radio.h"
#include "radio/status_texts.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "serial/serial.h"
#include "state/station.h"
#include "timekeeping/alarms.h"

namespace {

// The first status rows after start name the device behind the port, for
// about three seconds from the first (55 BIOS ticks).
constexpr uint32_t kNameDeviceTicks = 55;

// What the fixed parts showed when they were last drawn.
struct FixedParts {
  char callsign[sizeof SettingsRecord::callsign];
  uint16_t text_color, hilite_color, border_color;
};

// What the main screen last drew.
struct MainScreen {
  // The frequency text as the big digits last showed it.
  ShownFrequency last_drawn = "         ";
  // The radio port's notice stands on the status row.
  bool notice_shown = false;
  // TX stands on the status box's line.
  bool transmit_shown = false;
  // The BIOS tick of the first status row, once there has been one.
  bool naming_started = false;
  uint32_t naming_since = 0;
  // The fixed parts.
  FixedParts drawn{};
};

FixedParts fixed_parts_now(Station& station) {
  FixedParts p{};
  std::memcpy(p.callsign, station.settings.callsign, sizeof p.callsign);
  p.text_color = station.settings.text_color;
  p.hilite_color = station.settings.hilite_color;
  p.border_color = station.settings.border_color;
  return p;
}

constexpr int kDigitRow = 10;
constexpr int kDigitColumn = 23;
constexpr int kStatusRow = 16;
constexpr int kClockColumn = 47;
// The time of day counts hundredths of a second.
constexpr uint64_t kHundredthUs = 10000;
constexpr int kHundredthsPerSecond = 100;
// Columns 23 to 46: model, mode and channel.
constexpr int kNoticeWidth = 24;
// The callsign box's field and the clock's zone label.
constexpr int kCallsignWidth = 6, kModelWidth = 8, kZoneWidth = 3;
// Columns 45 and 46, free between the channel and the clock: the network
// port's clients in column 45, one digit ("+" for ten and more), and a
// blank in 46, so that neither the count nor TX ever runs into the clock.
constexpr int kClientsColumn = 45;
constexpr int kMostClientsShown = 9;
// TX stands on the status box's top line, above the count, so that the
// count stays while the transmitter is keyed; the line is drawn again once
// it goes.
constexpr int kTransmitRow = 15, kTransmitColumn = 45;
constexpr uint8_t kBoxLine = 0xC4;

// " F1 Help | F2 Freq | ... | F8 Setup ", 80 cells, the separators the
// single vertical line B3h.
constexpr char kMenuBar[] =
    " F1 Help \xB3 F2 Freq \xB3 F3 Mode \xB3 F4 VFO \xB3 F5 Memo \xB3 F6 Macro \xB3 F7 Scan \xB3 F8 Setup ";
static_assert(sizeof kMenuBar - 1 == 80);

// The big-digit font: 4 rows of 3 cells per glyph. DBh full block, DCh lower
// half block, DFh upper half block.
constexpr uint8_t B = 0xDB, L = 0xDC, U = 0xDF, _ = 0x20;
constexpr uint8_t kGlyphs[13][12] = {
    {L, L, L, B, _, B, B, _, B, B, L, B},  // 0
    {_, _, L, _, _, B, _, _, B, _, _, B},  // 1
    {L, L, L, _, _, B, B, U, U, B, L, L},  // 2
    {L, L, L, _, _, B, U, U, B, L, L, B},  // 3
    {L, _, L, B, _, B, U, U, B, _, _, B},  // 4
    {L, L, L, B, _, _, U, U, B, L, L, B},  // 5
    {L, L, L, B, _, _, B, U, B, B, L, B},  // 6
    {L, L, L, B, _, B, _, _, B, _, _, B},  // 7
    {L, L, L, B, _, B, B, U, B, B, L, B},  // 8
    {L, L, L, B, _, B, U, U, B, L, L, B},  // 9
    {_, _, _, _, _, _, _, _, _, _, _, _},  // blank and F
    {_, _, _, _, _, _, _, _, _, _, L, _},  // point
    {_, _, _, _, L, _, _, L, _, _, _, _},  // colon
};
constexpr int kBlankGlyph = 10, kPointGlyph = 11, kColonGlyph = 12;

// Glyph of a character the font draws, or -1.
int glyph_of(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  switch (c) {
    case ' ':
    case 'F': return kBlankGlyph;
    case '.': return kPointGlyph;
    case ':': return kColonGlyph;
    default: return -1;
  }
}

// "COM1: ttyUSB0" while the first status rows name the device, else "".
std::string device_notice(Station& station) {
  MainScreen& shown = station.part<MainScreen>();
  uint32_t now = station.machine().bios_ticks();
  if (!shown.naming_started) {
    shown.naming_started = true;
    shown.naming_since = now;
  }
  if (now - shown.naming_since >= kNameDeviceTicks) return "";
  std::string device = serial_binding(station, station.settings.port_address).short_name;
  if (device.empty()) return "";
  return std::string(station.settings.port_name) + ": " + device;
}

// The station time on the status row; the PC's time of day it shows.
pc::TimeOfDay draw_clock(Station& station) {
  pc::TimeOfDay now = station.machine().dos().time_of_day();
  int hour = ((now.hour + station.settings.hour_offset) % 24 + 24) % 24;
  char field[16];
  std::snprintf(field, sizeof field, "%02d:%02d:%02d", hour, now.minute, now.second);
  put_string(station, kStatusRow, kClockColumn, station.settings.text_color, field);
  return now;
}

}  // namespace

Hook<int(Station&)> network_clients_hook{"network_clients_hook"};

void draw_title_bar(Station& station, const char* screen_name) {
  char line[80 + 1];
  std::snprintf(line, sizeof line, "%-80s", " Tovril v" TOVRIL_VERSION);
  put_string(station, 1, 1, station.settings.hilite_color, line);
  int length = static_cast<int>(strnlen(screen_name, 79));
  char name[80];
  std::memcpy(name, screen_name, static_cast<size_t>(length));
  name[length] = '\0';
  put_string(station, 1, 80 - length, station.settings.hilite_color, name);
}

void draw_main_screen(Station& station) {
  station.part<MainScreen>().drawn = fixed_parts_now(station);
  draw_frame(station, 2, 1, 24, 80, station.settings.border_color, FrameStyle::single_line, Shadow::none);
  draw_title_bar(station, "MAIN MENU");
  put_string(station, 25, 1, station.settings.hilite_color, kMenuBar);
  draw_frame(station, 4, 31, 6, 49, station.settings.border_color, FrameStyle::double_line, Shadow::none);
  put_string(station, 5, 33, station.settings.text_color, "Callsign");
  char callsign[16];
  std::snprintf(callsign, sizeof callsign, "%6s", station.settings.callsign);
  fit_field(callsign, kCallsignWidth);
  put_string(station, 5, 42, station.settings.text_color, callsign);
  draw_frame(station, 8, 20, 18, 61, station.settings.border_color, FrameStyle::double_line, Shadow::none);
  draw_frame(station, 9, 22, 14, 59, station.settings.border_color, FrameStyle::single_line, Shadow::none);
  draw_frame(station, 15, 22, 17, 59, station.settings.border_color, FrameStyle::single_line, Shadow::none);
}

bool main_screen_outdated(Station& station) {
  FixedParts now = fixed_parts_now(station);
  const FixedParts& drawn = station.part<MainScreen>().drawn;
  return std::memcmp(now.callsign, drawn.callsign, sizeof now.callsign) != 0 ||
         now.text_color != drawn.text_color || now.hilite_color != drawn.hilite_color ||
         now.border_color != drawn.border_color;
}

void draw_big_digits(Station& station, int row, int column, int attribute, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (glyph_of(*p) < 0) return;
  }
  follow_frequency_text(station, text, station.part<MainScreen>().last_drawn);
  for (int r = 0; r < 4; ++r) {
    int c = column;
    // Each character takes 4 columns; nothing is drawn past the screen's edge.
    for (const char* p = text; *p != '\0' && c + 3 <= 80; ++p, c += 4) {
      const uint8_t* glyph = kGlyphs[glyph_of(*p)] + r * 3;
      put_cell(station, row + r, c, attribute, glyph[0]);
      put_cell(station, row + r, c + 1, attribute, glyph[1]);
      put_cell(station, row + r, c + 2, attribute, glyph[2]);
      put_cell(station, row + r, c + 3, attribute, ' ');
    }
  }
}

namespace {

// The status row: model, mode, channel, the port's notice, the clients,
// the clock and its zone.
void draw_status_row(Station& station) {
  MainScreen& shown = station.part<MainScreen>();
  char field[16];
  std::snprintf(field, sizeof field, "%-8s", station.settings.radio_name);
  fit_field(field, kModelWidth);
  put_string(station, kStatusRow, 23, station.settings.text_color, field);
  std::snprintf(field, sizeof field, "%.4s", station.radio.mode_text);
  put_string(station, kStatusRow, 32, station.settings.text_color, field);
  if (!channel_shows_vfo(station)) station.radio.vfo_letter = 0;
  std::snprintf(field, sizeof field, "%-8.8s", station.radio.channel_text);
  put_string(station, kStatusRow, 37, station.settings.text_color, field);
  // While the radio's port is not working, or the radio has stopped
  // answering, the notice stands where the model, mode and channel are
  // (the texts the poll blanks), and in the first seconds after start the
  // port's device does; the clock goes on beside it.
  std::string named = device_notice(station);
  const char* notice = radio_port_notice(station);
  if (*notice == '\0') notice = radio_silent(station) ? "No reply from radio" : named.c_str();
  if (*notice != '\0' || shown.notice_shown) {
    // Once the notice goes, the columns between the status items that it
    // covered are blanked with it.
    char line[kNoticeWidth + 1];
    std::snprintf(line, sizeof line, "%-*.*s", kNoticeWidth, kNoticeWidth, notice);
    if (*notice == '\0') {
      fill_cells(station, kStatusRow, 31, station.settings.text_color, ' ', 1);
      fill_cells(station, kStatusRow, 36, station.settings.text_color, ' ', 1);
      fill_cells(station, kStatusRow, 45, station.settings.text_color, ' ', 2);
    } else {
      put_string(station, kStatusRow, 23, station.settings.text_color, line);
    }
    shown.notice_shown = *notice != '\0';
  }
  // The two free cells before the clock: while the port listens, how many
  // clients it has, in the highlight colour over the end of a notice (the
  // port's state is worth the cell), then a blank.
  int clients = network_clients_hook(station);
  if (clients >= 0) {
    if (clients > kMostClientsShown) {
      std::snprintf(field, sizeof field, "+");
    } else {
      std::snprintf(field, sizeof field, "%d", clients);
    }
    put_string(station, kStatusRow, kClientsColumn, station.settings.hilite_color, field);
    fill_cells(station, kStatusRow, kClientsColumn + 1, station.settings.text_color, ' ', 1);
  }
  draw_clock(station);
  std::snprintf(field, sizeof field, "%s", station.settings.zone_name);
  fit_field(field, kZoneWidth);
  put_string(station, kStatusRow, 56, station.settings.text_color, field);
}

}  // namespace

void update_status(Station& station) {
  MainScreen& shown = station.part<MainScreen>();
  draw_big_digits(station, kDigitRow, kDigitColumn, station.settings.freq_color, station.radio.freq_text);
  // The banner of an identification or WWV warning covers the whole row
  // while its Morse sounds; the row comes back at the first update after.
  if (!alarm_banner_shown(station)) draw_status_row(station);
  // TX while a client of the network port keys the transmitter through the
  // PTT line.
  if (transmitting(station)) {
    put_string(station, kTransmitRow, kTransmitColumn, station.settings.hilite_color, "TX");
    shown.transmit_shown = true;
  } else if (shown.transmit_shown) {
    fill_cells(station, kTransmitRow, kTransmitColumn, station.settings.border_color, kBoxLine, 2);
    shown.transmit_shown = false;
  }
}

uint64_t update_clock(Station& station) {
  pc::TimeOfDay now = alarm_banner_shown(station) ? station.machine().dos().time_of_day() : draw_clock(station);
  // The next second begins when the hundredths roll over: it is drawn
  // within a hundredth of its start.
  return static_cast<uint64_t>(kHundredthsPerSecond - now.hundredths) * kHundredthUs;
}
