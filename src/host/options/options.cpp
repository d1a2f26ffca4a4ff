/*
 * Reads the command line in two passes: parse_command_line first checks the form of every argument
 * and collects the options, then adds those given by environment variables, and only then runs the
 * actions. Each action checks its own value, stores it in HostOptions and returns kGoOn, or
 * returns an exit status that ends the run. The rows of kOptions drive the parsing, the help text
 * and the completion words alike, so a new option is one new row, plus a field where it keeps
 * something.
 */
#include "host/options/options.h"

#include <cstdio>
#include <cstdlib>

#include "host/network/flrig_server.h"
#include "host/network/network.h"
#include "host/network/radio_info.h"
#include "host/network/tcp_listen.h"
#include "host/network/web_front.h"
#include "host/options/completion.h"
#include "host/options/model_list.h"
#include "host/serial/port_list.h"

namespace host {

namespace {

// The 0 returned here is not kGoOn, so it ends the run as a success and later options are not
// acted on. An unknown option anywhere on the line still wins, since the form of all arguments is
// checked before any action runs.
int show_usage(HostOptions&, const std::string&, const std::string&) {
  std::fputs(usage_text().c_str(), stdout);
  return 0;
}

int show_version(HostOptions&, const std::string&, const std::string&) {
  std::printf("tovril %s\n", TOVRIL_VERSION);
  return 0;
}

// Says what is wrong on standard error; the status of a bad option.
int usage_error(const std::string& message);

constexpr unsigned kUartClock = 115200;

// 115200 / N must be a whole divisor for the UART to make the rate.
int take_baud(HostOptions& o, const std::string& value, const std::string& as) {
  char* end = nullptr;
  unsigned long rate = std::strtoul(value.c_str(), &end, 10);
  // The test for rates below 50 stands before the remainder, so a rate of 0 is turned away before
  // it could divide. 9600 passes, as 115200 / 9600 is 12 with nothing left over; 10000 leaves 5200
  // and is refused.
  if (value.empty() || *end != '\0' || rate < 50 || rate > kUartClock || kUartClock % rate != 0) {
    std::fprintf(stderr,
                 "tovril: %s=%s: not a rate the serial port makes (115200 divided by a whole number,\n"
                 "        50 or more: 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 ...)\n",
                 as.c_str(), value.c_str());
    return 2;
  }
  // The lowest rate, 50, gives the largest divisor, 2304, so the result fits in 16 bits. It is
  // also never 0, which HostOptions keeps for "the model's own rate".
  o.baud_divisor = static_cast<uint16_t>(kUartClock / rate);
  return kGoOn;
}

// "58", "58h" or "0x58": a radio's address on the bus, 01h to DFh (E0h is
// the controller's own).
int take_civ_address(HostOptions& o, const std::string& value, const std::string& as) {
  std::string digits = value;
  // The prefix goes only when something follows it. A bare "0x" stays whole, and the conversion
  // then stops at the "x", so it is refused.
  if (digits.size() > 2 && (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0)) digits.erase(0, 2);
  if (!digits.empty() && (digits.back() == 'h' || digits.back() == 'H')) digits.pop_back();
  char* end = nullptr;
  unsigned long address = std::strtoul(digits.c_str(), &end, 16);
  // The length is checked after prefix and suffix are gone: "0x58" and "58h" both come down to
  // "58", which is 88 in decimal, while "058" is too long. The empty test catches a lone "h",
  // which has lost its only character.
  if (digits.empty() || digits.size() > 2 || *end != '\0' || address < 0x01 || address > 0xDF) {
    std::fprintf(stderr, "tovril: %s=%s: not a CI-V address (hexadecimal, 01 to DF, such as 58)\n", as.c_str(),
                 value.c_str());
    return 2;
  }
  o.civ_address = static_cast<int>(address);
  return kGoOn;
}

// An address and port to serve at or send to (--listen, --flrig,
// --radio-info): checked here, kept as the operator wrote it.
int take_address(const std::string& value, const std::string& as, const ListenAddress& defaults, bool& given,
                 std::string& kept) {
  // The parsed address is used only for this check. The defaults are handed to the parser and also
  // supply the example in the error message, so each option shows an address of its own kind.
  if (!parse_listen_address(value, defaults)) {
    std::fprintf(stderr, "tovril: %s=%s: not an address and port such as %s\n", as.c_str(), value.c_str(),
                 shown_address(defaults.host, defaults.port).c_str());
    return 2;
  }
  // Both outputs are written only after the check, so a refused value leaves the options
  // untouched. A bare option that is accepted sets the flag and keeps an empty text, which is how
  // "use the default address" is told apart from "not asked for".
  given = true;
  kept = value;
  return kGoOn;
}

// The list goes to standard output and the complaint to standard error, so the shell's completion
// never reads an error as a word. The kind may also be an option's name, such as "--lines", which
// the message does not list.
int print_completion_words(HostOptions&, const std::string& kind, const std::string&) {
  std::vector<std::string> words;
  if (!completion_words(kind, words)) {
    std::fprintf(stderr, "tovril: --completion-words=%s: options, commands, models, modes, ports, colours or lines\n",
                 kind.c_str());
    return 2;
  }
  for (const std::string& w : words) std::printf("%s\n", w.c_str());
  return 0;
}

// One row per option; --help lists them in this order.
// clang-format off
const HostOption kOptions[] = {
    {"--help", "-h", nullptr, nullptr, "show this help and exit", &show_usage},
    {"--version", nullptr, nullptr, nullptr, "show the version and exit", &show_version},
    {"--list-models", nullptr, nullptr, nullptr,
     "list the radio models: family, CI-V address, line, frequencies",
     [](HostOptions&, const std::string&, const std::string&) { return print_model_list(stdout); }},
    {"--list-ports", nullptr, nullptr, nullptr,
     "list the serial devices and who holds them",
     [](HostOptions&, const std::string&, const std::string&) { return print_port_list(stdout); }},
    {"--completion-words", nullptr, "KIND", nullptr,
     "list the words the shell completes, one a line: options,\n"
     "                         commands, models, modes, ports, colours or lines",
     &print_completion_words},
    {"--mono", nullptr, nullptr, nullptr, "monochrome display (video mode 7)",
     [](HostOptions& o, const std::string&, const std::string&) {
       o.mono = true;
       return kGoOn;
     }},
    {"--trace", nullptr, "FILE", "TOVRIL_TRACE",
     "add every serial byte, both ways, to FILE",
     [](HostOptions& o, const std::string& value, const std::string&) {
       // "--trace=" has its equals sign and so passes the parser's check for a missing value; the
       // empty text is caught here. An empty variable never gets this far, because
       // parse_command_line skips it.
       if (value.empty()) return usage_error("--trace needs a file: --trace=FILE");
       o.trace_path = value;
       return kGoOn;
     }},
    {"--no-verify", nullptr, nullptr, nullptr,
     "end a batch run without asking the radio whether it is there",
     [](HostOptions& o, const std::string&, const std::string&) {
       o.confirm = false;
       return kGoOn;
     }},
    {"--status", nullptr, nullptr, nullptr,
     "after the commands, print what the radio reports",
     [](HostOptions& o, const std::string&, const std::string&) {
       o.report_status = true;
       return kGoOn;
     }},
    {"--baud", nullptr, "N", "TOVRIL_BAUD",
     "the radio's line speed in bit/s, as set in its menu\n"
     "                         (the model's own unless told); the setup menu saves it",
     &take_baud},
    {"--civ-address", nullptr, "HEX", "TOVRIL_CIV_ADDRESS",
     "the CI-V radio's bus address, as set in its menu\n"
     "                         (e.g. 58; the model's own unless told); the setup\n"
     "                         menu saves it",
     &take_civ_address},
    {"--verbose", "-v", nullptr, nullptr,
     "with --status, first name the device behind the port",
     [](HostOptions& o, const std::string&, const std::string&) {
       o.verbose = true;
       return kGoOn;
     }},
    {"--listen", nullptr, "ADDR:PORT", nullptr,
     "share the radio on TCP with loggers (rig model\n"
     "                         \"NET rigctl\"), at 127.0.0.1:4532 unless told; the\n"
     "                         protocol has no authentication",
     [](HostOptions& o, const std::string& value, const std::string& as) {
       return take_address(value, as, ListenAddress{}, o.listen, o.listen_address);
     },
     true},
    {"--flrig", nullptr, "ADDR:PORT", nullptr,
     "share the radio on XML-RPC as flrig does (fldigi,\n"
     "                         WSJT-X's rig \"FLRig\"), at 127.0.0.1:12345 unless\n"
     "                         told; the protocol has no authentication",
     [](HostOptions& o, const std::string& value, const std::string& as) {
       return take_address(value, as, kFlrigAddress, o.flrig, o.flrig_address);
     },
     true},
    {"--radio-info", nullptr, "ADDR:PORT", nullptr,
     "send the radio's frequency and mode as the UDP\n"
     "                         RadioInfo of contest loggers, to 127.0.0.1:12060\n"
     "                         unless told (a broadcast address too)",
     [](HostOptions& o, const std::string& value, const std::string& as) {
       return take_address(value, as, kRadioInfoAddress, o.radio_info, o.radio_info_address);
     },
     true},
    {"--cat-port", nullptr, "PATH", nullptr,
     "serve the radio as a TS-2000 on a serial port of its own:\n"
     "                         a pseudo-terminal linked at PATH (again for more)",
     [](HostOptions& o, const std::string& value, const std::string&) {
       // As with --trace, "--cat-port=" reaches the action with an empty value.
       if (value.empty()) return usage_error("--cat-port needs a path: --cat-port=PATH");
       // This option may be repeated and adds to a list, where a repeated --baud or --trace
       // overwrites the earlier value. The same path twice is an error, and paths are compared as
       // text.
       for (const std::string& p : o.cat_ports) {
         if (p == value) return usage_error("--cat-port=" + value + " is given twice");
       }
       o.cat_ports.push_back(value);
       return kGoOn;
     }},
    {"--http", nullptr, "ADDR:PORT", nullptr,
     "show the radio on a browser page, at 127.0.0.1:8744\n"
     "                         unless told; beyond the loopback with a token\n"
     "                         (TOVRIL_HTTP_TOKEN, or one made and printed)",
     [](HostOptions& o, const std::string& value, const std::string& as) {
       // Port 0 too (the system's choice): the address told at start names it.
       if (!web::parse_http_address(value)) return take_address(value, as, web::kHttpAddress, o.http, o.http_address);
       // Reached when the page's own parser accepts the value. Anything else has gone to
       // take_address, which either stores it under the general rules or prints the error with the
       // page's default as the example.
       o.http = true;
       o.http_address = value;
       return kGoOn;
     },
     true},
    {"--lines", nullptr, "terse|normal|all", nullptr,
     "plain lines for a screen reader or braille display\n"
     "                         instead of the full-screen display",
     [](HostOptions& o, const std::string& value, const std::string&) {
       // The first row is for a bare --lines, which arrives as an empty value and means normal.
       const struct {
         const char* name;
         LineVerbosity verbosity;
       } levels[] = {{"", LineVerbosity::normal},
                     {"normal", LineVerbosity::normal},
                     {"terse", LineVerbosity::terse},
                     {"all", LineVerbosity::all}};
       for (const auto& level : levels) {
         if (value == level.name) {
           // The field is an optional, so setting it also records that plain lines were asked for;
           // without --lines it stays empty, which is not the same as normal.
           o.lines = level.verbosity;
           return kGoOn;
         }
       }
       std::fprintf(stderr, "tovril: --lines=%s: say terse, normal or all\n", value.c_str());
       return 2;
     },
     true},
    {"--ptt", nullptr, "LINE", nullptr,
     "key the transmitter on the radio port's RTS or DTR\n"
     "                         line (LINE rts or dtr) for the network port's T",
     [](HostOptions& o, const std::string& value, const std::string&) {
       // Only these two lower-case spellings pass, so code that reads ptt_line can compare it
       // exactly, with the empty string meaning no line was named.
       if (value != "rts" && value != "dtr") {
         std::fprintf(stderr, "tovril: --ptt=%s: the line is rts or dtr\n", value.c_str());
         return 2;
       }
       o.ptt_line = value;
       return kGoOn;
     }},
    {"--ptt-timeout", nullptr, "SECONDS", nullptr,
     "unkey the transmitter after SECONDS keyed (180)",
     [](HostOptions& o, const std::string& value, const std::string&) {
       char* end = nullptr;
       long seconds = std::strtol(value.c_str(), &end, 10);
       // A number too large for a long comes back from strtol as the largest long, so the upper
       // bound refuses it too. Text after the digits, as in "60s", leaves the end pointer short of
       // the terminator and is refused as well.
       if (value.empty() || *end != '\0' || seconds < 1 || seconds > 3600) {
         std::fprintf(stderr, "tovril: --ptt-timeout=%s: seconds from 1 to 3600\n", value.c_str());
         return 2;
       }
       o.ptt_timeout_s = static_cast<int>(seconds);
       return kGoOn;
     }},
};
// clang-format on

const HostOption* find_option(const std::string& name) {
  // Names must match in full: there are no abbreviations, and joined short options such as "-vh"
  // are unknown. The pointer returned leads into the static table, so it stays valid and also
  // serves as the option's identity.
  for (const HostOption& o : kOptions) {
    if (name == o.name || (o.alias != nullptr && name == o.alias)) return &o;
  }
  return nullptr;
}

// Defined below the table because the table's actions need only the declaration above it.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "tovril: %s (try --help)\n", message.c_str());
  return 2;
}

}  // namespace

std::span<const HostOption> host_options() { return kOptions; }

// A variable that is set but empty comes back as an empty string, not as nullopt; the caller
// decides what that means. The text is copied because the storage behind getenv can change with
// the environment.
std::optional<std::string> host_environment(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

int parse_command_line(int argc, const char* const* argv, HostOptions& options, const Lookup& lookup) {
  // An option that has been recognised but not yet carried out. Collecting these first means a
  // misspelt option late on the line stops the run before any earlier one has acted.
  struct Given {
    const HostOption* option;
    std::string value;
    std::string as;  // the spelling on the line, or the variable
  };
  std::vector<Given> given;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Values are never taken from the next argument: in "--trace FILE" the option is refused for
    // want of a value. An argument without a leading dash, the empty one included, goes to the
    // commands in its order on the line.
    if (arg.empty() || arg[0] != '-') {
      options.commands.push_back(arg);
      continue;
    }
    // Only the first equals sign divides, so "--trace=a=b" has the value "a=b". Without one, find
    // gives npos, and substr(0, npos) is the whole argument.
    std::string::size_type eq = arg.find('=');
    std::string name = arg.substr(0, eq);
    const HostOption* option = find_option(name);
    if (option == nullptr) return usage_error("unknown option " + name);
    // The message opens with the spelling the operator typed and then shows the full form with its
    // placeholder.
    if (option->value != nullptr && eq == std::string::npos && !option->value_optional) {
      return usage_error(name + " needs a value: " + option->name + "=" + option->value);
    }
    if (option->value == nullptr && eq != std::string::npos) {
      return usage_error(name + " takes no value");
    }
    given.push_back({option, eq == std::string::npos ? std::string() : arg.substr(eq + 1), name});
  }
  // Variables are looked up only for options missing from the line, so the line overrides the
  // environment.
  for (const HostOption& o : kOptions) {
    if (o.variable == nullptr) continue;
    bool on_line = false;
    // Comparing row addresses rather than names makes an alias on the line count as the option
    // itself.
    for (const Given& g : given) on_line = on_line || g.option == &o;
    if (on_line) continue;
    std::optional<std::string> value = lookup(o.variable);
    // An empty variable counts as unset. Those with a value join the end of the list, so their
    // actions run after those of the line: with --help given, a bad TOVRIL_BAUD is never judged.
    // The variable's name goes along as the spelling for the error message.
    if (value.has_value() && !value->empty()) given.push_back({&o, *value, o.variable});
  }
  for (const Given& g : given) {
    // The first status other than kGoOn ends the loop. What earlier actions stored remains in
    // options, so a caller that gets an exit status should end rather than use them.
    int status = g.option->action(options, g.value, g.as);
    if (status != kGoOn) return status;
  }
  return kGoOn;
}

std::string usage_text() {
  std::string text =
      "Usage: tovril [OPTION]... [COMMAND]...\n"
      "Station controller for amateur radio transceivers.\n"
      "\n"
      "Each COMMAND is KEYWORD=VALUE and runs in order. With a radio command\n"
      "(FREQ, MODE, MEMO, VFO=A, VFO=B, SCAN) the program sets the radio and\n"
      "ends; otherwise it opens the full-screen operating display (with --lines,\n"
      "or on a terminal that cannot place the cursor, plain lines instead).\n"
      "\n"
      "Commands:\n"
      "  FREQ=MHz.kHz.Hz        tune, e.g. FREQ=14.250.00 or FREQ=144.250.0\n"
      "  MODE=AM|FM|CW|LSB|USB  operating mode\n"
      "  MEMO=n                 memory channel\n"
      "  VFO=A, VFO=B           select a VFO\n"
      "  SCAN=ON, SCAN=OFF      start or stop scanning\n"
      "  RADIO=model            e.g. RADIO=IC-735, \"RADIO=Delta II\", RADIO=TS-440\n"
      "  PORT=COM1..COM4        serial port\n"
      "  TIME_ZONE=name,offset  clock label and hour offset, e.g. TIME_ZONE=EST,-5\n"
      "  CALLSIGN=call          station callsign\n"
      "  TEXT_COLOR=fg,bg       also FREQ_COLOR, BORDER_COLOR, HILITE_COLOR;\n"
      "                         colours BLACK BLUE GREEN CYAN RED PURPLE BROWN WHITE\n"
      "                         GRAY LT.BLUE LT.GREEN LT.CYAN LT.RED LT.PURPLE YELLOW\n"
      "                         LT.WHITE\n"
      "  EXEC=command line      run a command through the shell\n"
      "\n"
      "Options:\n";
  // The fixed text above and below is kept by hand, while the options are listed from the table in
  // row order, so a new row appears here by itself.
  for (const HostOption& o : kOptions) {
    std::string left = "  ";
    if (o.alias != nullptr) left += std::string(o.alias) + ", ";
    left += o.name;
    if (o.value != nullptr) left += o.value_optional ? std::string("[=") + o.value + "]" : std::string("=") + o.value;
    // Help starts at column 25. "  --baud=N" has 10 characters and is padded, whereas "
    // --lines[=terse|normal|all]" has 28, so its help begins on the next line. A left part of
    // exactly 25 also moves down, since no space would remain before the help. Further lines of a
    // help text carry their own indentation in the table.
    if (left.size() < 25) left.resize(25, ' ');
    else left += "\n" + std::string(25, ' ');
    text += left + o.help + "\n";
  }
  text +=
      "\n"
      "Files (current directory, names found without regard to case):\n"
      "  tovril.cfg             settings, written by the setup menu (F8)\n"
      "  NAME.TVX               macro file: one command per line; F6 on the main\n"
      "                         screen lists them and runs the one chosen\n"
      "  tovril.sch             schedule, one entry per line: weekday (0 every day,\n"
      "                         1 Sunday .. 7 Saturday), hour:minute of station\n"
      "                         time, name, run flag (1 runs NAME.TVX), e.g.\n"
      "                         \"1 20:00 NET 1\"\n"
      "\n"
      "While the main screen is open, the station identification (every ten\n"
      "minutes), the WWV report warning (15, 16, 17 past the hour; both switched\n"
      "on in the setup menu) and the schedule's entries show a banner and are\n"
      "sent in Morse at second 0 of their minute.\n"
      "\n"
      "Environment:\n"
      "  TOVRIL_COM1..TOVRIL_COM4  what each serial port is: a device path\n"
      "                            (default /dev/ttyS0../dev/ttyS3), \"sim\" for a\n"
      "                            simulated radio of the selected model, or \"none\"\n"
      "  TOVRIL_BAUD               the radio's line speed, as --baud=N\n"
      "  TOVRIL_CIV_ADDRESS        the CI-V radio's bus address, as --civ-address=HEX\n"
      "  TOVRIL_TRACE              a file for the serial trace, as --trace=FILE\n"
      "  TOVRIL_AUDIO              what the speaker is: \"sdl\" for the sound card\n"
      "                            (default for the display), \"wav:PATH\" to\n"
      "                            record it into a WAV file, or \"none\"\n"
      "  COMSPEC                   shell for EXEC and Alt-Z (default: $SHELL, /bin/sh)\n"
      "\n"
      "Exit status: 0; 1 after an error in a batch run, or when --status gets no\n"
      "reply; 2 for a bad option. See tovril(1).\n";
  return text;
}

}  // namespace host
