// A UART's far end on the host: a serial device (a USB adapter, /dev/ttyS*,
// a pty) through POSIX termios. The device is opened when the program raises
// the modem-control lines (the driver's open) and closed when it drops them
// again (the driver's close restores them); a device that cannot be opened
// or that vanishes while open (EIO, hang-up) behaves as a line with nothing
// behind it, and is tried again at the next open.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <string>

#include "host/serial/port_list.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/serial_line.h"
#include "state/station.h"

namespace host {

class SerialDevice final : public pc::SerialBackend, public pc::HostSource {
 public:
  // A port of `station`'s machine. `label` names the port in messages
  // (COM1); `places` are where another program's lock files and open files
  // are found.
  SerialDevice(Station& station, std::string path, std::string label, PortPlaces places = {});
  ~SerialDevice() override;
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // The device and inode numbers of the opened file into `st`; false while
  // it is not open.
  bool opened_file(struct stat& st) const;
  // Why the device is not open ("" while it is, or before the first try).
  const std::string& problem() const { return problem_; }

  // ---- SerialBackend
  void transmit(uint8_t byte) override;
  void set_format(const pc::LineFormat& format) override;
  void set_lines(bool dtr, bool rts) override;
  uint8_t modem_lines() const override;
  pc::LineStatus line_status() const override;
  bool supports_rate(uint32_t bit_rate) const override;

  // ---- HostSource
  // Not polled while the bytes read ahead wait for the UART.
  int fd() const override;
  void on_ready() override;

 private:
  void open_device();
  // Who claims the device by a lock file that names a running process;
  // "" when nobody does.
  std::string lock_file_claim() const;
  // The device is another program's: says so, with the holder named.
  void fail_in_use(const std::string& lock_holder);
  void close_device();
  // `why` for standard error, `reason` a few words for the status row;
  // `lost` when an open device went away.
  void fail(const std::string& why, const std::string& reason, bool lost);
  void apply_format();
  void apply_lines();
  void deliver_next();

  Station& station_;
  pc::Machine& machine_;
  std::string path_;
  std::string label_;
  PortPlaces places_;
  int fd_ = -1;
  std::string problem_;
  std::string told_problem_;
  std::string short_name_;
  std::string reason_;
  bool lost_ = false;
  // The path is the operator's own terminal: never opened.
  bool refused_ = false;
  // The device's output stayed full at the last byte.
  bool write_stalled_ = false;
  pc::LineFormat format_{};
  bool dtr_ = false, rts_ = false;
  // Bytes read from the device wait here and go to the UART's receiver one
  // at a time, so that the driver takes each before the next arrives (an
  // 8250 holds one received byte).
  std::deque<uint8_t> inbox_;
  uint64_t deliver_event_ = 0;
};

}  // namespace host
