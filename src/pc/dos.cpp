/*
 * Gives the program DOS-like files, time, environment, child programs, output and exit on top of
 * the host. File names are looked up in one directory without regard to letter case, and a name
 * with a path in it is refused. A file is replaced in steps: create_temp_file, write_file,
 * commit_file, close_file, then rename_file, or delete_file to give up. Two lists guard those
 * steps: handles_ holds the handles opened here and not yet closed, temps_ the temporary names not
 * yet renamed or deleted.
 */
#include "pc/dos.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <system_error>

#include "pc/clock.h"

namespace pc {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool plain_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

// Matches the whole name, letter case aside, by recursion on what is left of both. For "*.cfg" and
// "tovril.cfg" the star tries taking 0, 1, 2 characters and so on, until at 6 the rest ".cfg"
// matches. A star may take nothing, but '?' needs one character, and a dot is a character like the
// others.
bool dos_match(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (size_t i = 0; i <= name.size(); ++i) {
      if (dos_match(pattern.substr(1), name.substr(i))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' &&
      std::toupper(static_cast<unsigned char>(pattern[0])) != std::toupper(static_cast<unsigned char>(name[0])))
    return false;
  return dos_match(pattern.substr(1), name.substr(1));
}

Dos::Dos(const Clock& clock) : clock_(clock) {}

// The exact spelling wins; only without it is the directory searched for a name differing in case,
// and the first one met is taken. A directory that cannot be read counts as not found.
std::optional<std::filesystem::path> Dos::find_file(std::string_view name) const {
  if (!plain_name(name)) return std::nullopt;
  std::error_code ec;
  std::filesystem::path exact = dir_ / std::string(name);
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    if (same_name(it->path().filename().string(), name) && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}

FILE* Dos::open_file(std::string_view name, const char* mode) const {
  if (!plain_name(name)) return nullptr;
  std::optional<std::filesystem::path> found = find_file(name);
  std::filesystem::path path = found ? *found : dir_ / std::string(name);
  // Modes starting with 'r', "r+" among them, need an existing file; the others may create one,
  // spelled as the caller gave it.
  if (!found && mode[0] == 'r') return nullptr;
  return std::fopen(path.c_str(), mode);
}

// Callers check files_ and plain_name first, as neither is checked here.
std::filesystem::path Dos::file_place(std::string_view name) const {
  // Any entry of that name counts, not only a regular file: a link to a
  // device or to a file not made yet is what the name stands for.
  std::error_code ec;
  std::filesystem::path place = dir_ / std::string(name);
  // symlink_status looks at the link itself, so a link whose target is missing still counts as
  // present; exists on the path alone would follow it and say no.
  if (!std::filesystem::exists(std::filesystem::symlink_status(place, ec))) {
    for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
      if (same_name(it->path().filename().string(), name)) {
        place = it->path();
        break;
      }
    }
  }
  return files_->resolve(place);
}

bool Dos::own_handle(int handle) const { return std::find(handles_.begin(), handles_.end(), handle) != handles_.end(); }

bool Dos::forget_temp(const std::string& temp_name) {
  auto it = std::find(temps_.begin(), temps_.end(), temp_name);
  if (it == temps_.end()) return false;
  temps_.erase(it);
  return true;
}

int Dos::create_temp_file(std::string_view name, std::string& temp_name) {
  if (files_ == nullptr || !plain_name(name)) return -1;
  std::filesystem::path target = file_place(name);
  std::filesystem::path made;
  // A leading dot keeps a temporary file left by a power cut out of the
  // operator's way; its name still says what it was for.
  std::string prefix = "." + target.filename().string() + ".";
  // The temporary file is made in the target's own directory, so the later rename does not have to
  // cross file systems. For tovril.cfg the prefix is ".tovril.cfg.".
  int handle = files_->create_unique(target.parent_path(), prefix, target, made);
  if (handle < 0) return -1;
  handles_.push_back(handle);
  temp_name = made.string();
  temps_.push_back(temp_name);
  return handle;
}

FileSystem::Replace Dos::replace_way(std::string_view name) {
  if (files_ == nullptr || !plain_name(name)) return FileSystem::Replace::not_at_all;
  return files_->how_to_replace(file_place(name));
}

int Dos::open_for_writing(std::string_view name) {
  if (files_ == nullptr || !plain_name(name)) return -1;
  int handle = files_->open_existing(file_place(name));
  if (handle >= 0) handles_.push_back(handle);
  return handle;
}

int Dos::write_file(int handle, const void* data, int count) {
  if (!own_handle(handle) || count < 0) return -1;
  // As in DOS, writing zero bytes truncates the file instead of doing nothing.
  if (count == 0) return files_->truncate(handle) ? 0 : -1;
  return files_->write(handle, static_cast<const uint8_t*>(data), count);
}

bool Dos::commit_file(int handle) { return own_handle(handle) && files_->commit(handle); }

bool Dos::close_file(int handle) {
  if (!own_handle(handle)) return false;
  // The handle is forgotten before the host closes it, so even after a failed close it cannot be
  // used or closed again through this class.
  handles_.erase(std::find(handles_.begin(), handles_.end(), handle));
  return files_->close(handle);
}

bool Dos::rename_file(const std::string& temp_name, std::string_view name) {
  if (files_ == nullptr || !plain_name(name)) return false;
  // Only names handed out by create_temp_file are accepted. A failed rename keeps the name in
  // temps_, so delete_file can still remove the file.
  if (std::find(temps_.begin(), temps_.end(), temp_name) == temps_.end()) return false;
  if (!files_->rename(temp_name, file_place(name))) return false;
  forget_temp(temp_name);
  return true;
}

bool Dos::delete_file(const std::string& temp_name) {
  // The name is forgotten before the removal, so a second call returns false even if the first
  // could not remove the file.
  if (files_ == nullptr || !forget_temp(temp_name)) return false;
  return files_->remove(temp_name);
}

std::vector<std::string> Dos::find_files(std::string_view pattern) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (it->is_regular_file(ec) && dos_match(pattern, n)) names.push_back(n);
  }
  // Directory order is unspecified; sorting by byte value makes the result repeatable, with
  // capitals before small letters.
  std::sort(names.begin(), names.end());
  return names;
}

// Stores the offset from the machine's clock, so the set time moves on with it. Set to 1000 s when
// the clock shows 2.5 s, the base is 998 and wall_us gives 1000.5 s: the clock's fraction stays.
void Dos::set_wall_clock(std::time_t at) { wall_base_ = at - static_cast<std::time_t>(clock_.now_us() / 1000000); }

int64_t Dos::wall_us() const {
  if (wall_base_) return static_cast<int64_t>(*wall_base_) * 1000000 + static_cast<int64_t>(clock_.now_us());
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::tm Dos::local_at(int64_t wall_us) const {
  std::tm tm{};
  std::time_t t = static_cast<std::time_t>(wall_us / 1000000);
  // A time that was set is broken down as UTC, so the host's time zone does not shift it; the
  // host's own time is shown as local time.
  if (wall_base_) {
    gmtime_r(&t, &tm);
  } else {
    localtime_r(&t, &tm);
  }
  return tm;
}

TimeOfDay Dos::time_of_day() const {
  // The hundredths are those of the same moment as the seconds: a second
  // begins when they roll over.
  int64_t us = wall_us();
  std::tm tm = local_at(us);
  // For 1234567 us, 123 whole hundredths have passed, and the remainder 23 is the part within the
  // second.
  int hundredths = static_cast<int>((us / 10000) % 100);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, hundredths};
}

Date Dos::date() const {
  std::tm tm = local_at(wall_us());
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}

std::optional<std::string> Dos::getenv(const std::string& name) const {
  auto it = env_.find(name);
  if (it == env_.end()) return std::nullopt;
  return it->second;
}

void Dos::setenv(const std::string& name, const std::string& value) { env_[name] = value; }

int Dos::run(const std::string& program, const std::vector<std::string>& args) {
  if (runner_ == nullptr) return -1;
  return runner_->run(program, args, env_);
}

int Dos::run_command_processor(const std::vector<std::string>& args) {
  static const std::string kFallback = "command.com";
  std::optional<std::string> comspec = getenv("COMSPEC");
  // A program that started and failed (status 127 included) is not run
  // again elsewhere: only one that could not start at all falls back.
  if (comspec && !comspec->empty() && *comspec != kFallback) {
    int status = run(*comspec, args);
    if (status >= 0) return status;
  }
  return run(kFallback, args);
}

void Dos::print(std::string_view text) {
  if (out_ != nullptr) out_->write(text);
}

void Dos::print_error(std::string_view text) {
  if (err_ != nullptr) err_->write(text);
}

void Dos::at_exit(std::function<void()> handler) { exit_handlers_.push_back(std::move(handler)); }

void Dos::exit(int status) {
  // Each handler runs once, the last registered first, as the C run-time does.
  while (!exit_handlers_.empty()) {
    std::function<void()> h = std::move(exit_handlers_.back());
    // Taken off the list before it is called, so a handler that itself calls exit is not run
    // again; one registered meanwhile still gets its turn.
    exit_handlers_.pop_back();
    h();
  }
  // Leaves by exception, so the callers' destructors run on the way out; a catch-all between here
  // and the top must pass it on.
  throw ProgramExit{status};
}

}  // namespace pc
