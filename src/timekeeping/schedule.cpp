#include "timekeeping/schedule.h"

#include <cstdio>
#include <cstring>

#include "pc/machine.h"
#include "state/station.h"

namespace {

// An entry is written "%d %d:%d %8s %d\n": the reader below keeps the C
// run-time's reading of that format, so a file that worked before still
// reads the same. Blanks and line ends before a number or the name are
// skipped, the colon must follow the hour at once, the name is at most 8
// characters and a longer word leaves the rest to the next field.
enum class Step { number, blanks, colon, name };

struct FormatStep {
  Step step;
  int16_t ScheduleEntry::*field;  // where a number goes
};

// clang-format off
constexpr FormatStep kEntryFormat[] = {
    {Step::number, &ScheduleEntry::day},    {Step::blanks, nullptr}, {Step::number, &ScheduleEntry::hour},
    {Step::colon, nullptr},                 {Step::number, &ScheduleEntry::minute},
    {Step::blanks, nullptr},                {Step::name, nullptr},   {Step::blanks, nullptr},
    {Step::number, &ScheduleEntry::run},    {Step::blanks, nullptr},
};
// clang-format on
constexpr int kEntryFields = 5;
constexpr int kEndOfFile = -1;
// A schedule of its 256 entries is a few kilobytes; what lies beyond the
// first 64 KiB (a junk file, a device) is not read.
constexpr long kReadLimit = 64 * 1024;

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

class EntryReader {
 public:
  explicit EntryReader(FILE* file) : file_(file) {}

  // Reads one entry into `entry`: the number of fields read (5 for a whole
  // entry), or kEndOfFile when the file ended before the first one.
  int read(ScheduleEntry& entry) {
    int fields = 0;
    for (const FormatStep& s : kEntryFormat) {
      switch (s.step) {
        case Step::blanks: skip_blanks(); break;
        case Step::colon: {
          int c = get();
          if (c != ':') {
            unget(c);
            return fields;
          }
          break;
        }
        case Step::number: {
          if (!skip_blanks()) return fields == 0 ? kEndOfFile : fields;
          if (!read_number(entry.*s.field)) return fields;
          ++fields;
          break;
        }
        case Step::name: {
          if (!skip_blanks()) return fields;
          read_name(entry.name);
          ++fields;
          break;
        }
      }
    }
    return fields;
  }

  // After an incomplete entry: on to the start of the next line.
  void skip_line() {
    for (int c = get(); c != EOF && c != '\n'; c = get()) {
    }
  }

 private:
  int get() {
    if (taken_ >= kReadLimit) return EOF;
    ++taken_;
    return std::getc(file_);
  }
  void unget(int c) {
    if (c == EOF) return;
    --taken_;
    std::ungetc(c, file_);
  }

  // False when the file ends first.
  bool skip_blanks() {
    int c = get();
    while (is_blank(c)) c = get();
    unget(c);
    return c != EOF;
  }

  // An optional sign and at least one digit. A number beyond the field's
  // range is held at its limit.
  bool read_number(int16_t& out) {
    int c = get();
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      c = get();
    }
    if (!is_digit(c)) {
      unget(c);
      return false;
    }
    long value = 0;
    for (; is_digit(c); c = get()) {
      if (value <= 32768) value = value * 10 + (c - '0');
    }
    unget(c);
    if (negative) value = -value;
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    out = static_cast<int16_t>(value);
    return true;
  }

  void read_name(char (&name)[8 + 1]) {
    int n = 0;
    int c = get();
    for (; n < 8 && c != EOF && !is_blank(c); c = get()) name[n++] = static_cast<char>(c);
    unget(c);
    name[n] = '\0';
  }

  FILE* file_;
  long taken_ = 0;  // bytes read and not put back
};

}  // namespace

const Schedule& schedule(Station& station) { return station.part<Schedule>(); }

void load_schedule(Station& station) {
  Schedule& schedule = station.part<Schedule>();
  schedule.count = 0;
  FILE* file = station.machine().dos().open_file(kScheduleFileName, "r");
  if (file == nullptr) return;
  EntryReader reader(file);
  while (schedule.count < kScheduleSize) {
    ScheduleEntry& slot = schedule.entries[schedule.count];
    slot = ScheduleEntry{};
    int fields = reader.read(slot);
    if (fields == kEndOfFile) break;
    // NET.TVX names the macro NET.
    if (char* point = std::strchr(slot.name, '.')) *point = '\0';
    if (fields == kEntryFields) {
      ++schedule.count;
    } else {
      reader.skip_line();
    }
  }
  std::fclose(file);
}
