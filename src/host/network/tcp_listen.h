// Listening TCP sockets of the host's front ends: the address as the
// operator gave it, bound non-blocking, and what is said about it.
#pragma once
#include <string>

namespace host {

// A non-blocking listening socket at `host`:`port` (port 0: the system
// chooses), or -1 with the reason in `problem`. `bound_port` is the port
// the socket has.
int open_tcp_listener(const std::string& host, int port, int& bound_port, std::string& problem);

// Whether a host name or numeric address is the machine's own loopback
// (127.0.0.0/8, ::1, "localhost").
bool is_loopback_host(const std::string& host);

// "127.0.0.1:4532", "[::1]:4532": the address as the operator reads it.
std::string shown_address(const std::string& host, int port);

// Tells the operator of a port the program listens on for a protocol
// without authentication: why it cannot listen (false), or that it listens
// beyond loopback. `prefix` names the port in the lines ("--flrig: ").
bool tell_listening(bool listening, const std::string& prefix, const std::string& host, int port,
                    const std::string& problem);

}  // namespace host
