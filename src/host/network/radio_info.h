// The RadioInfo datagram of contest loggers (--radio-info): the radio's
// frequency, mode and transmitter as XML on UDP, to 127.0.0.1:12060 (the
// port the loggers and the programs that follow them use) or the address
// given, a broadcast address too. Sent after the pass in which any of them
// changed, and every few seconds while nothing does, so that a listener
// started late, or a datagram lost, is caught up.
#pragma once
#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "control/radio_info.h"
#include "host/network/network.h"
#include "host/network/pass_watch.h"

class Station;

namespace host {

inline const ListenAddress kRadioInfoAddress{"127.0.0.1", 12060};

// The datagram: the fields of the loggers' RadioInfo, the frequencies in
// tens of hertz.
std::string radio_info_datagram(const control::RadioInfo& info, const std::string& station_name);

class RadioInfoSender final : public PassWatcher {
 public:
  // While nothing changes, a datagram this often.
  static constexpr uint64_t kRepeatUs = 5'000'000;

  static std::unique_ptr<RadioInfoSender> open(Station& station, const ListenAddress& to, std::string& problem);
  ~RadioInfoSender() override;
  RadioInfoSender(const RadioInfoSender&) = delete;
  RadioInfoSender& operator=(const RadioInfoSender&) = delete;

  // Sends when the radio changed, or when the last datagram is old.
  void after_pass(bool between_passes) override;

 private:
  RadioInfoSender(Station& station, int fd, const sockaddr_storage& to, socklen_t to_length);
  Station& station_;
  int fd_;
  sockaddr_storage to_;
  socklen_t to_length_;
  std::string station_name_;
  std::optional<control::RadioInfo> last_;
  uint64_t last_sent_us_ = 0;
};

// Opens the sender for the program; a problem is told to the operator
// (nullptr).
std::unique_ptr<RadioInfoSender> start_radio_info(Station& station, const ListenAddress& to);

}  // namespace host
