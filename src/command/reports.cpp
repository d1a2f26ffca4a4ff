/*
 * Sends each error or unknown command down one of two paths, chosen by operator_reads_reports: the
 * operator_reports hooks, or a line on standard output with a bell. flash_error and
 * show_unknown_command fit those hooks' signatures; both draw, beep, delay, then blank what they
 * drew.
 */
#include "command/reports.h"

#include "state/audience.h"
#include "state/settings.h"
#include "pc/delay.h"
#include "pc/machine.h"
#include "screen/message_bar.h"
#include "screen/screen.h"
#include "state/station.h"

namespace {

constexpr int kErrorMs = 500;
constexpr int kUnknownCommandRow = 20;

}  // namespace

OperatorReports operator_reports;

void show_unknown_command(Station& station, const char* text) {
  // The row has room for 80 columns: a longer line is cut there.
  std::string line = text;
  if (line.size() > 80) line.resize(80);
  // Centres the line: 30 characters start at column 25, while 79 or 80 give 0, raised to 1 because
  // columns count from 1.
  int column = (80 - static_cast<int>(line.size())) / 2;
  if (column < 1) column = 1;
  if (line.size() > static_cast<size_t>(81 - column)) line.resize(81 - column);
  put_string(station, kUnknownCommandRow, column, station.settings.text_color, line.c_str());
  beep(station, 1);
  delay_ms(station.machine(), 3000);
  fill_cells(station, kUnknownCommandRow, 1, station.settings.text_color, ' ', 80);
}

void report_unknown_command(Station& station, const char* text) {
  std::string line = std::string(kUnknownCommandPrefix) + text;
  if (operator_reads_reports(station)) {
    operator_reports.unknown_command(station, line.c_str());
  } else {
    print_line(station, line);
    note_command_skipped(station);
  }
}

void flash_message(Station& station, const char* text, int ms, BarPart part) {
  show_message(station, text, part);
  beep(station, 1);
  // The delay is narrowed to 16 bits, so `ms` must not exceed 32767.
  delay_ms(station.machine(), static_cast<int16_t>(ms));
  blank_message_bar(station, part);
}

void print_line(Station& station, const std::string& line) {
  station.machine().dos().print(line + "\n");
  beep(station, 1);
}

void flash_error(Station& station, const char* message) {
  flash_message(station, message, audience_open(station, Audience::macro) ? kMacroMessageMs : kErrorMs);
}

void report_error(Station& station, const char* message) {
  if (operator_reads_reports(station)) {
    operator_reports.error(station, message);
  } else {
    print_line(station, std::string("ERROR! - ") + message);
  }
  // Tested last, so the message is out before the exit. When the program goes on, this returns,
  // and callers must themselves stop the failed command.
  if (error_ends_program(station)) station.machine().dos().exit(1);
}
