#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
#include "state/station.h"

namespace {

using setup_testing::FaultyFiles;
using testing_support::ProgramTest;
namespace fs = std::filesystem;

class SettingsSaveTest : public ProgramTest {
 protected:
  SettingsSaveTest() {
    old_ = std::string(74, '\0');
    for (int i = 0; i < 74; ++i) old_[i] = static_cast<char>(0x80 + i);
    std::strcpy(station().settings.callsign, "N0CALL");
    station().settings.reserved[3] = 0x5A;  // kept as read
    station().settings.id_timer = 1;
    SettingsImage image = settings_to_image(station().settings);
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
  // Runs `body` in a child process as a user without privileges (the
  // superuser writes wherever it likes, so it cannot show what a shared
  // directory does); kNoUser when this process cannot become one.
  static constexpr int kNoUser = 77;
  static constexpr uid_t kTestUser = 65534;  // nobody
  static int as_unprivileged(const std::function<int()>& body) {
    return in_child([&] {
      if (geteuid() == 0 && (setgid(kTestUser) != 0 || setuid(kTestUser) != 0)) return kNoUser;
      return body();
    });
  }
  // Hands a file or folder to the user as_unprivileged runs as.
  static void give_away(const fs::path& path) {
    if (geteuid() == 0) {
      ASSERT_EQ(::chown(path.c_str(), kTestUser, kTestUser), 0) << path;
    }
  }
  static ino_t inode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  std::string old_, new_;
};

// A shared station directory, or a file of several hard links: no new file
// can be renamed over the old one, so the old one is written over in place
// (cut to the record's 74 bytes); it fails only where that cannot be done
// either.
TEST_F(SettingsSaveTest, WithoutARenameTheFileIsWrittenInPlace) {
  struct Case {
    const char* what;
    bool directory_writable;
    bool file_exists;
    fs::perms file_perms;
    bool second_link;
    bool saved;
  };
  const Case cases[] = {
      {"shared directory", false, true, fs::perms(0664), false, true},
      {"second hard link", true, true, fs::perms(0644), true, true},
      {"shared directory and a second link", false, true, fs::perms(0600), true, true},
      {"shared directory, no file yet", false, false, fs::perms(0644), false, false},
      {"shared directory, read-only file", false, true, fs::perms(0444), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(dir(), fs::perms(0755));
    for (const fs::directory_entry& e : fs::directory_iterator(dir())) fs::remove(e.path());
    give_away(dir());
    if (c.file_exists) {
      write_file("tovril.cfg", old_ + "and a longer tail than the record");
      give_away(cfg());
      fs::permissions(cfg(), c.file_perms);
    }
    if (c.second_link) fs::create_hard_link(cfg(), dir() / "station.cfg");
    ino_t before = inode(cfg());
    if (!c.directory_writable) fs::permissions(dir(), fs::perms(0555));
    int status = as_unprivileged([this] { return save_settings(station()) ? 0 : 1; });
    fs::permissions(dir(), fs::perms(0755));
    if (status == kNoUser) GTEST_SKIP() << "no unprivileged user to run the save as (setuid refused)";
    EXPECT_EQ(status, c.saved ? 0 : 1);
    if (!c.file_exists) {
      EXPECT_EQ(files_in(dir()), 0);
      continue;
    }
    EXPECT_EQ(read_file("tovril.cfg"), c.saved ? new_ : old_ + "and a longer tail than the record");
    EXPECT_EQ(inode(cfg()), before);
    EXPECT_EQ(fs::status(cfg()).permissions(), c.file_perms);
    if (c.second_link) {
      EXPECT_EQ(read_file("station.cfg"), read_file("tovril.cfg"));
    }
    EXPECT_EQ(files_in(dir()), c.second_link ? 2 : 1);
  }
}

// Only a regular file is replaced: a device node, a FIFO or a folder in the
// place of tovril.cfg, itself or behind a link, stays as it is and the save
// fails ("Can't save tovril.cfg").
TEST_F(SettingsSaveTest, WhatIsNoRegularFileIsNeverReplaced) {
  struct Case {
    const char* what;
    const char* node;  // what is made under this name
    bool linked;       // tovril.cfg is a link to it
  };
  const Case cases[] = {
      {"link to a character device", "device", true},
      {"link to a FIFO", "pipe", true},
      {"FIFO", "tovril.cfg", false},
      {"link to a folder", "folder", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::directory_entry& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
    fs::path node = dir() / c.node;
    std::string name = c.node;
    if (name == "device") {
      // As the superuser a node of the null device of its own, so that no
      // fault can touch the system's; otherwise the system's.
      if (geteuid() == 0) {
        ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
      } else {
        node = "/dev/null";
      }
    } else if (name == "folder") {
      fs::create_directory(node);
    } else {
      ASSERT_EQ(::mkfifo(node.c_str(), 0666), 0);
    }
    if (c.linked) fs::create_symlink(node, cfg());
    fs::file_type type = fs::status(node).type();
    int before = files_in(dir());
    EXPECT_FALSE(save_settings(station()));
    EXPECT_EQ(fs::status(node).type(), type);
    EXPECT_EQ(fs::is_symlink(cfg()), c.linked);
    EXPECT_EQ(files_in(dir()), before);
  }
}

// A link to a file not made yet makes that file and stays a link; where the
// target's folder is missing the save fails and the link stays too.
TEST_F(SettingsSaveTest, ALinkToAMissingFileMakesItsTarget) {
  struct Case {
    const char* what;
    const char* target;
    bool saved;
  };
  const Case cases[] = {
      {"relative", "conf/station.cfg", true},
      {"beside", "station.cfg", true},
      {"missing folder", "nowhere/station.cfg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::directory_entry& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
    fs::create_directory(dir() / "conf");
    fs::create_symlink(c.target, dir() / "Tovril.Cfg");
    EXPECT_EQ(save_settings(station()), c.saved);
    EXPECT_TRUE(fs::is_symlink(dir() / "Tovril.Cfg"));
    EXPECT_EQ(fs::exists(dir() / c.target), c.saved);
    if (c.saved) {
      EXPECT_EQ(read_file(c.target), new_);
    }
    EXPECT_EQ(files_in(dir() / "conf"), std::string(c.target).starts_with("conf/") ? 1 : 0);
  }
}

TEST_F(SettingsSaveTest, KilledAtAnyPointTheFileIsTheOldOrTheNewOneWhole) {
  int killed = 0;
  int point = 0;
  for (;; ++point) {
    write_file("tovril.cfg", old_);
    int status = in_child([&] {
      FaultyFiles files;
      files.kill_at = point;
      machine().dos().set_files(&files);
      return save_settings(station()) ? 0 : 1;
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
    EXPECT_FALSE(save_settings(station())) << c.what;
    EXPECT_EQ(read_file("tovril.cfg"), old_) << c.what;
    EXPECT_EQ(files_in(dir()), 1) << c.what;
  }
  machine().dos().set_files(nullptr);
  EXPECT_FALSE(save_settings(station()));
}

TEST_F(SettingsSaveTest, KeepsThePermissionBitsAndReplacesTheFileALinkPointsTo) {
  fs::create_directory(dir() / "conf");
  std::ofstream(dir() / "conf" / "station.cfg", std::ios::binary) << old_;
  fs::permissions(dir() / "conf" / "station.cfg", fs::perms(0640));
  fs::create_symlink("conf/station.cfg", dir() / "TOVRIL.CFG");  // any letter case
  ASSERT_TRUE(save_settings(station()));
  EXPECT_TRUE(fs::is_symlink(dir() / "TOVRIL.CFG"));
  EXPECT_EQ(read_file("conf/station.cfg"), new_);
  EXPECT_EQ(fs::status(dir() / "conf" / "station.cfg").permissions(), fs::perms(0640));
  EXPECT_EQ(files_in(dir()), 2);
  EXPECT_EQ(files_in(dir() / "conf"), 1);  // the temporary file was made beside the target
}

TEST_F(SettingsSaveTest, ANewFileGetsTheUsualPermissions) {
  mode_t mask = umask(022);
  EXPECT_TRUE(save_settings(station()));
  umask(mask);
  EXPECT_EQ(fs::status(cfg()).permissions(), fs::perms(0644));
  EXPECT_EQ(read_file("tovril.cfg"), new_);
}

TEST_F(SettingsSaveTest, AReadOnlyFileIsNotReplaced) {
  write_file("tovril.cfg", old_);
  fs::permissions(cfg(), fs::perms(0444));
  EXPECT_FALSE(save_settings(station()));
  EXPECT_EQ(read_file("tovril.cfg"), old_);
  EXPECT_EQ(files_in(dir()), 1);
}

TEST_F(SettingsSaveTest, AReadOnlyDirectoryGivesTheMessageAndKeepsTheOldFile) {
  write_file("tovril.cfg", old_);
  station().settings_changed = 1;
  fs::permissions(dir(), fs::perms(0555));
  int status = in_child([&] {
    // The superuser may write anywhere: the save runs as nobody.
    if (geteuid() == 0 && setuid(65534) != 0) return 10;
    bool shown = false;
    machine().schedule_in(1000000, [&] { shown = text_at(16, 30, 21) == kCantSaveMessage; });
    type("\x1b");
    run_setup_menu(station());
    if (!shown) return 11;
    return display_.bells == 1 ? 0 : 12;
  });
  fs::permissions(dir(), fs::perms(0755));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("tovril.cfg"), old_);
  EXPECT_EQ(files_in(dir()), 1);
}

TEST_F(SettingsSaveTest, AFreshStartReadsTheSavedRecordBack) {
  station().settings.hour_offset = -5;
  station().settings.com_address[2] = 0x2A8;
  station().settings.text_color = 0x1E;
  ASSERT_TRUE(save_settings(station()));
  ASSERT_EQ(fs::file_size(cfg()), 74u);
  restart_program();
  load_settings(station());
  SettingsImage image = settings_to_image(station().settings);
  EXPECT_EQ(std::string(image.begin(), image.end()), read_file("tovril.cfg"));
  EXPECT_EQ(station().settings.hour_offset, -5);
  EXPECT_EQ(station().settings.reserved[3], 0x5A);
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
