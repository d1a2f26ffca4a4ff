#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>

#include "state/settings.h"
#include "state/state_reset.h"
#include "ui/setup.h"
#include "faulty_files.h"
#include "support/program_fixture.h"

namespace {

using setup_testing::FaultyFiles;
using testing_support::ProgramTest;
namespace fs = std::filesystem;

class SettingsSaveTest : public ProgramTest {
 protected:
  SettingsSaveTest() {
    old_ = std::string(74, '\0');
    for (int i = 0; i < 74; ++i) old_[i] = static_cast<char>(0x80 + i);
    std::strcpy(settings.callsign, "N0CALL");
    settings.reserved[3] = 0x5A;  // kept as read
    settings.id_timer = 1;
    SettingsImage image = settings_to_image(settings);
    new_ = std::string(image.begin(), image.end());
  }
  fs::path cfg() const { return dir() / "tovril.cfg"; }
  // The names in the directory, which should be tovril.cfg alone.
  int files_in(const fs::path& where) const {
    return static_cast<int>(std::distance(fs::directory_iterator(where), fs::directory_iterator()));
  }
  // Runs `body` in a child process; its exit status, or -signal when killed.
  static int in_child(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
  }
  std::string old_, new_;
};

TEST_F(SettingsSaveTest, KilledAtAnyPointTheFileIsTheOldOrTheNewOneWhole) {
  int killed = 0;
  int point = 0;
  for (;; ++point) {
    write_file("tovril.cfg", old_);
    int status = in_child([&] {
      FaultyFiles files;
      files.kill_at = point;
      machine().dos().set_files(&files);
      return save_settings() ? 0 : 1;
    });
    std::string now = read_file("tovril.cfg");
    EXPECT_TRUE(now == old_ || now == new_) << "killed at point " << point << ": " << now.size() << " bytes";
    if (status != -SIGKILL) {
      EXPECT_EQ(status, 0) << point;
      EXPECT_EQ(now, new_);
      break;
    }
    ++killed;
    for (const fs::directory_entry& e : fs::directory_iterator(dir())) {
      if (e.path() != cfg()) fs::remove(e.path());  // what a kill left behind
    }
  }
  EXPECT_GE(killed, 12);  // every step of a save, and a torn write
}

TEST_F(SettingsSaveTest, AFailedStepKeepsTheOldFileAndLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::optional<FaultyFiles::Op> fail;
    int short_write;
  };
  const Case cases[] = {
      {"no new file", FaultyFiles::Op::create, -1},
      {"write error", FaultyFiles::Op::write, -1},
      {"disk full", std::nullopt, 73},
      {"sync error", FaultyFiles::Op::commit, -1},
      {"close error", FaultyFiles::Op::close, -1},
      {"rename refused", FaultyFiles::Op::rename, -1},
  };
  for (const Case& c : cases) {
    write_file("tovril.cfg", old_);
    FaultyFiles files;
    files.fail = c.fail;
    files.short_write = c.short_write;
    machine().dos().set_files(&files);
    EXPECT_FALSE(save_settings()) << c.what;
    EXPECT_EQ(read_file("tovril.cfg"), old_) << c.what;
    EXPECT_EQ(files_in(dir()), 1) << c.what;
  }
  machine().dos().set_files(nullptr);
  EXPECT_FALSE(save_settings());
}

TEST_F(SettingsSaveTest, KeepsThePermissionBitsAndReplacesTheFileALinkPointsTo) {
  fs::create_directory(dir() / "conf");
  std::ofstream(dir() / "conf" / "station.cfg", std::ios::binary) << old_;
  fs::permissions(dir() / "conf" / "station.cfg", fs::perms(0640));
  fs::create_symlink("conf/station.cfg", dir() / "TOVRIL.CFG");  // any letter case
  ASSERT_TRUE(save_settings());
  EXPECT_TRUE(fs::is_symlink(dir() / "TOVRIL.CFG"));
  EXPECT_EQ(read_file("conf/station.cfg"), new_);
  EXPECT_EQ(fs::status(dir() / "conf" / "station.cfg").permissions(), fs::perms(0640));
  EXPECT_EQ(files_in(dir()), 2);
  EXPECT_EQ(files_in(dir() / "conf"), 1);  // the temporary file was made beside the target
}

TEST_F(SettingsSaveTest, ANewFileGetsTheUsualPermissions) {
  mode_t mask = umask(022);
  EXPECT_TRUE(save_settings());
  umask(mask);
  EXPECT_EQ(fs::status(cfg()).permissions(), fs::perms(0644));
  EXPECT_EQ(read_file("tovril.cfg"), new_);
}

TEST_F(SettingsSaveTest, AReadOnlyFileIsNotReplaced) {
  write_file("tovril.cfg", old_);
  fs::permissions(cfg(), fs::perms(0444));
  EXPECT_FALSE(save_settings());
  EXPECT_EQ(read_file("tovril.cfg"), old_);
  EXPECT_EQ(files_in(dir()), 1);
}

TEST_F(SettingsSaveTest, AReadOnlyDirectoryGivesTheMessageAndKeepsTheOldFile) {
  write_file("tovril.cfg", old_);
  settings_changed = 1;
  fs::permissions(dir(), fs::perms(0555));
  int status = in_child([&] {
    // The superuser may write anywhere: the save runs as nobody.
    if (geteuid() == 0 && setuid(65534) != 0) return 10;
    bool shown = false;
    machine().schedule_in(1000000, [&] { shown = text_at(16, 30, 21) == kCantSaveMessage; });
    type("\x1b");
    run_setup_menu();
    if (!shown) return 11;
    return display_.bells == 1 ? 0 : 12;
  });
  fs::permissions(dir(), fs::perms(0755));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("tovril.cfg"), old_);
  EXPECT_EQ(files_in(dir()), 1);
}

TEST_F(SettingsSaveTest, AFreshStartReadsTheSavedRecordBack) {
  settings.hour_offset = -5;
  settings.com_address[2] = 0x2A8;
  settings.text_color = 0x1E;
  ASSERT_TRUE(save_settings());
  ASSERT_EQ(fs::file_size(cfg()), 74u);
  state::reset_program_state();
  load_settings();
  SettingsImage image = settings_to_image(settings);
  EXPECT_EQ(std::string(image.begin(), image.end()), read_file("tovril.cfg"));
  EXPECT_EQ(settings.hour_offset, -5);
  EXPECT_EQ(settings.reserved[3], 0x5A);
}

TEST_F(SettingsSaveTest, DosRenamesAndDeletesOnlyItsOwnTemporaryFiles) {
  pc::Dos& dos = machine().dos();
  write_file("tovril.cfg", old_);
  write_file("other.txt", "keep");
  std::string temp;
  EXPECT_LT(dos.create_temp_file("../tovril.cfg", temp), 0);
  EXPECT_FALSE(dos.rename_file((dir() / "other.txt").string(), "tovril.cfg"));
  EXPECT_FALSE(dos.delete_file((dir() / "other.txt").string()));
  EXPECT_LT(dos.write_file(0, "x", 1), 0);  // a handle it did not open
  int handle = dos.create_temp_file("tovril.cfg", temp);
  ASSERT_GE(handle, 0);
  EXPECT_TRUE(dos.close_file(handle));
  EXPECT_FALSE(dos.rename_file(temp, "sub/tovril.cfg"));
  EXPECT_TRUE(dos.delete_file(temp));
  EXPECT_FALSE(dos.rename_file(temp, "tovril.cfg"));  // gone
  EXPECT_EQ(read_file("tovril.cfg"), old_);
  EXPECT_EQ(read_file("other.txt"), "keep");
  EXPECT_EQ(files_in(dir()), 2);
}

TEST_F(SettingsSaveTest, ABatchRunNeverWritesTheFile) {
  run_program({"CALLSIGN=W1AW", "TIME_ZONE=UTC,8", "MEMO=3"});
  EXPECT_FALSE(fs::exists(cfg()));
}

}  // namespace
