// The CAT port: a pseudo-terminal whose far end (named by a symbolic link,
// --cat-port=PATH) a program opens as the serial port of a TS-2000, served
// by the CAT dialect (control/cat_dialect.h) on this program's radio. A
// pseudo-terminal has no wire: any bit rate and framing the far end sets
// is taken. The program keeps the far end open itself, so that the port
// stays whole while no program holds it (an idle port waits on nothing
// but its descriptors), and it hears each program open and close it
// through inotify: one that closes it leaves no transmitter keyed, and the
// next one is served afresh.
#pragma once
#include <memory>
#include <string>

#include "control/cat_dialect.h"
#include "host/network/pass_watch.h"
#include "pc/machine.h"
#include "state/station.h"

namespace host {

class CatPort final : public pc::HostSource, public PassWatcher {
 public:
  // Makes the port and its link at `path`. Only a link this program left
  // behind (to a pseudo-terminal that is no longer there) is replaced; on
  // anything else at `path`, or a failure, says why in `problem` and
  // returns nullptr.
  static std::unique_ptr<CatPort> open(Station& station, const std::string& path, std::string& problem);
  ~CatPort() override;
  CatPort(const CatPort&) = delete;
  CatPort& operator=(const CatPort&) = delete;

  const std::string& path() const { return path_; }
  const std::string& device() const { return device_; }  // the far end: /dev/pts/N
  // Programs that hold the far end open now.
  int holders() const { return holders_; }

  void after_pass(bool between_passes) override;
  int fd() const override { return master_; }
  void on_ready() override;
  bool wants_input() const override { return dialect_.wants_input(); }
  bool wants_output() const override { return holders_ > 0 && !dialect_.output().empty(); }

 private:
  class Watch;
  CatPort(Station& station, int master, int slave, std::string device, std::string path);
  void take_events();
  void read_input();
  void flush();

  pc::Machine& machine_;
  int master_;
  int slave_;  // kept open: the master reads no hang-up while no program holds the port
  std::string device_;
  std::string path_;
  std::unique_ptr<Watch> watch_;
  int holders_ = 0;
  control::CatDialect dialect_;
};

// Makes the port for the program; a problem is told to the operator
// (nullptr).
std::unique_ptr<CatPort> start_cat_port(Station& station, const std::string& path);

}  // namespace host
