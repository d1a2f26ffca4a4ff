// The serial port window: COM1 to COM4 with the address and interrupt line
// the program uses for each. Enter edits them; ESC makes the highlighted
// port the one in use, through the PORT and RADIO commands.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "command/interpreter.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "serial/serial.h"
#include "state/radio_state.h"
#include "state/settings.h"
#include "ui/setup_windows.h"
#include "state/station.h"

namespace {

constexpr int kTop = 17, kLeft = 32, kBottom = 22, kRight = 48;
constexpr int kFirstRow = 18, kTextColumn = 34, kTextWidth = 14;
constexpr int kBarColumn = 33, kBarWidth = 15;
constexpr int kAddressColumn = 39, kAddressLength = 3;
constexpr int kIrqColumn = 46, kIrqLength = 1;
constexpr int kHighestIrq = 7;  // the master 8259's last line
constexpr int kPortCount = 4;
// Below the window, on the main frame's last free row, inside its sides:
// the device the host bound the highlighted port to (a stable
// /dev/serial/by-id name with the kernel's name after it fits).
constexpr int kDeviceRow = 23, kDeviceColumn = 2, kDeviceWidth = 78;
// Addresses in upper-case hexadecimal, at least three digits ("%.3X").

// The address and the interrupt line as their fields show them.
void address_text(Station& station, char (&text)[16], int port) {
  std::snprintf(text, sizeof text, "%.3X", station.settings.com_address[port]);
  fit_field(text, kAddressLength);
}
void irq_text(Station& station, char (&text)[16], int port) {
  std::snprintf(text, sizeof text, "%d", station.settings.com_irq[port]);
  fit_field(text, kIrqLength);
}

// The port the settings name (its first four characters, any letter case);
// a name of none of them opens the window on COM1.
int port_in_use(Station& station) {
  for (int i = 0; i < kPortCount; ++i) {
    if (strncasecmp(station.settings.port_name, port_names[i], 4) == 0) return i;
  }
  return 0;
}

// `refusal`, where an edit was refused, stands on the device row in place
// of the device until the next key.
void draw_ports(Station& station, int selected, const std::string& refusal) {
  draw_box(station, kTop, kLeft, kBottom, kRight);
  for (int i = 0; i < kPortCount; ++i) {
    char address[16], irq[16], text[40];
    address_text(station, address, i);
    irq_text(station, irq, i);
    std::snprintf(text, sizeof text, "%s %s IRQ%s ", port_names[i], address, irq);
    setup::put_clipped(station, kFirstRow + i, kTextColumn, station.settings.text_color, text, kTextWidth);
    set_attributes(station, kFirstRow + i, kBarColumn, i == selected ? station.settings.hilite_color : station.settings.text_color, kBarWidth);
  }
  fill_cells(station, kDeviceRow, kDeviceColumn, station.settings.text_color, ' ', kDeviceWidth);
  std::string device = serial_binding(station, station.settings.com_address[selected]).name;
  if (device.empty() && refusal.empty()) return;
  std::string text = refusal.empty() ? std::string(port_names[selected]) + ": " + device : refusal;
  setup::put_clipped(station, kDeviceRow, kDeviceColumn, station.settings.text_color, text.c_str(), kDeviceWidth);
}

// The address field, then the interrupt line field; ESC in the first only
// abandons the address. An interrupt line the driver cannot take is not
// kept: the returned text says why (else it is empty).
std::string edit_port(Station& station, int port) {
  int row = kFirstRow + port;
  set_attributes(station, row, kBarColumn, station.settings.text_color, kBarWidth);
  char buffer[16];
  address_text(station, buffer, port);
  if (edit_field(station, buffer, kAddressLength, is_hex_digit, row, kAddressColumn) > 0) {
    unsigned address = 0;
    std::sscanf(buffer, "%x", &address);
    station.settings.com_address[port] = static_cast<uint16_t>(address);
    station.settings_changed = 1;
  }
  address_text(station, buffer, port);
  put_string(station, row, kAddressColumn, station.settings.text_color, buffer);
  irq_text(station, buffer, port);
  if (edit_field(station, buffer, kIrqLength, is_digit, row, kIrqColumn) > 0) {
    int irq = 0;
    std::sscanf(buffer, "%d", &irq);
    // 8 and 9 are the second 8259's lines, which the driver does not serve
    // (0, the timer's, is kept as typed and refused when the port opens).
    if (irq > kHighestIrq) {
      char refusal[80];
      std::snprintf(refusal, sizeof refusal, "IRQ%d not kept: the serial driver takes IRQ1 to IRQ7 only", irq);
      return refusal;
    }
    station.settings.com_irq[port] = static_cast<uint16_t>(irq);
    station.settings_changed = 1;
  }
  return {};
}

// The port is opened anew: PORT copies the table entry into the port in
// use, RADIO sets the line for the model in use.
void apply_port(Station& station, int port) {
  if (station.radio.port != nullptr) {
    serial_close(station, station.radio.port);
    station.radio.port = nullptr;
  }
  char before[sizeof station.settings.port_name];
  std::memcpy(before, station.settings.port_name, sizeof before);
  char command[32];
  std::snprintf(command, sizeof command, "PORT=%s", port_names[port]);
  execute_command(station, command);
  std::snprintf(command, sizeof command, "RADIO=%s", station.settings.radio_name);
  execute_command(station, command);
  // An operator who picks another port here expects it there next time.
  if (strcasecmp(before, port_names[port]) != 0) station.settings_changed = 1;
}

}  // namespace

void serial_port_window(Station& station) {
  int selected = port_in_use(station);
  std::string refusal;
  for (bool open = true; open;) {
    draw_ports(station, selected, refusal);
    KeyCode key = wait_for_key(station, IdleWork::alarms);
    refusal.clear();
    switch (key) {
      case key::kUp:
        if (selected > 0) --selected;
        break;
      case key::kDown:
        if (selected < kPortCount - 1) ++selected;
        break;
      case key::kEnter: refusal = edit_port(station, selected); break;
      case key::kEsc: open = false; break;
      default: beep(station, 1); break;
    }
  }
  apply_port(station, selected);
  close_window(station, kTop, kLeft, kBottom, kRight);
  fill_cells(station, kDeviceRow, kDeviceColumn, station.settings.text_color, ' ', kDeviceWidth);
}
