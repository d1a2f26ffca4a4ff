// A station: one radio on its serial line, with the machine the program
// drives it through (clock, UARTs, screen, keyboard, DOS), the operator's
// settings, and the radio state with what the status poll read. The
// program makes one; a test makes as many as it needs, each on a machine of
// its own, and nothing one of them holds is seen by another.
//
// What each layer remembers about its station (a poll under way, the serial
// port's receive slots, the alarms that fired) is a part of the station:
// a value of the layer's own type, made the first time that layer asks for
// it and gone with the station.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "pc/machine.h"
#include "state/radio_state.h"
#include "state/settings.h"

class Station {
 public:
  explicit Station(pc::Machine& machine);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  pc::Machine& machine() const { return machine_; }

  SettingsRecord settings = builtin_settings();
  // Set by a setup window that changed something; never cleared.
  uint16_t settings_changed = 0;
  RadioState radio{};

  // The layer's part of this station, made value-initialised on first use.
  template <typename Part>
  Part& part() {
    const size_t id = part_id<Part>();
    if (id >= parts_.size()) parts_.resize(id + 1);
    std::unique_ptr<PartBase>& slot = parts_[id];
    if (!slot) {
      slot = std::make_unique<Holder<Part>>();
      made_.push_back(id);
    }
    return static_cast<Holder<Part>&>(*slot).value;
  }

 private:
  struct PartBase {
    virtual ~PartBase() = default;
  };
  template <typename Part>
  struct Holder final : PartBase {
    Part value{};
  };
  static size_t next_part_id();
  template <typename Part>
  static size_t part_id() {
    static const size_t id = next_part_id();
    return id;
  }

  pc::Machine& machine_;
  std::vector<std::unique_ptr<PartBase>> parts_;
  std::vector<size_t> made_;  // in the order made: they go in reverse
};
