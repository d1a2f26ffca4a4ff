// Where the hand-over sockets live. A display and a batch run must find the
// same place whatever their environments (a run from cron has no
// XDG_RUNTIME_DIR, a display in a desktop session has one), and only for
// the same user. So the places come from the user id alone: the user's
// runtime directory that the system makes at login (/run/user/UID), while
// it is there and the user's own, then /tmp/tovril-UID, made private.
#pragma once
#include <sys/stat.h>

#include <string>
#include <vector>

namespace host {

// The directories a batch run looks in, in order; a display listens in the
// first of them it can use. TOVRIL_HANDOFF_DIR, when set to an absolute
// path, is the only one (for both sides: the tests give each of their
// processes a place of its own with it).
std::vector<std::string> handoff_directories();

// The same from the roots given: `override` (TOVRIL_HANDOFF_DIR, or
// nullptr), the user's runtime directory and the shared fallback.
std::vector<std::string> handoff_directories(const char* override, const std::string& user_runtime,
                                             const std::string& fallback);

// Makes `dir` (mode 0700) where it is missing. True when it is a directory
// of this user's alone; otherwise false with why in `why` (a link, another
// user's, open to others), for the line the operator is told.
bool private_directory(const std::string& dir, std::string& why);

// The socket's name for a serial device, after its identity (the device
// and inode numbers of the file), so that only what reaches the very same
// device finds it: a link that names another device now, or a name that a
// renumbered adapter took over, does not.
std::string handoff_socket_name(const struct stat& device);

}  // namespace host
