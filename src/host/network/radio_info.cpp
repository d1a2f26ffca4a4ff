/*
 * Builds an XML datagram of the radio's state and sends it over UDP, driven by the pass hook.
 * start_radio_info has open resolve the destination once, and the constructor registers the sender
 * as a pass watcher. From then on after_pass takes a snapshot, compares it with the one last sent,
 * and sends when they differ or the repeat time is up. The last snapshot and its time are the only
 * state that changes between passes.
 */
#include "host/network/radio_info.h"

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "host/network/tcp_listen.h"
#include "host/operator/tell_operator.h"
#include "state/station.h"

namespace host {

namespace {

const char* yes_no(bool b) { return b ? "True" : "False"; }

// The computer's name, which the loggers give as the station's.
std::string host_name() {
  char name[256] = "";
  // One byte less than the buffer is offered and the buffer starts zeroed, so the name stays
  // terminated even when it fills the space.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace

std::string radio_info_datagram(const control::RadioInfo& info, const std::string& station_name) {
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  pugi::xml_node radio = doc.append_child("RadioInfo");
  // pugixml escapes the text when it saves, so a value holding & or < still gives well-formed XML.
  auto field = [&](const char* name, const std::string& value) { radio.append_child(name).text().set(value.c_str()); };
  // One radio, the one in focus and transmitting; nothing of a contest
  // logger's own (entry window, function keys, antennas, rotors) to tell.
  field("app", "Tovril");
  field("StationName", station_name);
  field("RadioNr", "1");
  // Integer division drops the last digit: 14074005 Hz goes out as 1407400.
  field("Freq", std::to_string(info.rx_hz / 10));
  field("TXFreq", std::to_string(info.tx_hz / 10));
  field("Mode", info.mode);
  field("OpCall", info.operator_call);
  field("IsRunning", yes_no(false));
  field("FocusEntry", "0");
  field("EntryWindowHwnd", "0");
  field("Antenna", "-1");
  field("Rotors", "");
  field("FocusRadioNr", "1");
  field("IsStereo", yes_no(false));
  field("IsSplit", yes_no(info.split));
  field("ActiveRadioNr", "1");
  field("IsTransmitting", yes_no(info.transmitting));
  field("FunctionKeyCaption", "");
  field("RadioName", info.radio_name);
  field("AuxAntSelected", "-1");
  field("AuxAntSelectedName", "");
  field("IsConnected", yes_no(info.connected));
  std::ostringstream text;
  // Without this flag an empty field would be written as one self-closing tag; with it, Rotors
  // gets a start tag and an end tag.
  doc.save(text, "\t", pugi::format_indent | pugi::format_no_empty_element_tags);
  return text.str();
}

std::unique_ptr<RadioInfoSender> RadioInfoSender::open(Station& station, const ListenAddress& to,
                                                       std::string& problem) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(to.port);
  int rc = ::getaddrinfo(to.host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) {
    // getaddrinfo reports through its return value, so the text comes from gai_strerror and not
    // from errno.
    problem = to.host + ": " + gai_strerror(rc);
    return nullptr;
  }
  // The socket takes the family of the first address found, the same one copied below as the
  // destination.
  int fd = ::socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    problem = std::strerror(errno);
    ::freeaddrinfo(found);
    return nullptr;
  }
  // A broadcast address (the subnet's .255, 255.255.255.255) is sent to only
  // with this; any other address is the same with it.
  int on = 1;
  if (found->ai_family == AF_INET) ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  // Copied out because the resolver's list is freed next; the storage type holds either family,
  // and the length kept beside it tells sendto how much of it counts.
  sockaddr_storage address{};
  std::memcpy(&address, found->ai_addr, found->ai_addrlen);
  socklen_t length = found->ai_addrlen;
  ::freeaddrinfo(found);
  return std::unique_ptr<RadioInfoSender>(new RadioInfoSender(station, fd, address, length));
}

RadioInfoSender::RadioInfoSender(Station& station, int fd, const sockaddr_storage& to, socklen_t to_length)
    : station_(station), fd_(fd), to_(to), to_length_(to_length), station_name_(host_name()) {
  // Comes after the members are set, since a pass may call this object from here on.
  start_watching_passes(this);
}

RadioInfoSender::~RadioInfoSender() {
  // Taken off the list before the socket closes, so no pass can send on a closed descriptor.
  stop_watching_passes(this);
  ::close(fd_);
}

void RadioInfoSender::after_pass(bool) {
  control::RadioInfo now = control::radio_info(station_);
  uint64_t now_us = station_.machine().now_us();
  // With nothing sent yet last_ is empty, so the first pass sends. After that an unchanged radio
  // is skipped at 4,999,999 microseconds and sent again at 5,000,000.
  if (last_ && *last_ == now && now_us - last_sent_us_ < kRepeatUs) return;
  std::string datagram = radio_info_datagram(now, station_name_);
  // A datagram the network has no room for now is dropped: the next change,
  // or the next repeat, tells the same.
  ::sendto(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to_),
           to_length_);
  // Recorded whether or not sendto took the datagram, so a failing network is not tried again on
  // every pass.
  last_ = std::move(now);
  last_sent_us_ = now_us;
}

std::unique_ptr<RadioInfoSender> start_radio_info(Station& station, const ListenAddress& to) {
  std::string problem;
  std::unique_ptr<RadioInfoSender> sender = RadioInfoSender::open(station, to, problem);
  if (sender == nullptr) {
    tell_operator("tovril: --radio-info: cannot send to " + shown_address(to.host, to.port) + ": " + problem + "\n");
  }
  return sender;
}

}  // namespace host
