// The built program recording its speaker: the WAV file is complete on
// every way out.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;

class AudioBinaryTest : public ::testing::Test {
 protected:
  AudioBinaryTest() {
    dir_ = fs::temp_directory_path() / ("tovril-audio-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~AudioBinaryTest() override { fs::remove_all(dir_); }

  // The sizes in the header agree with the file: a WAV file closed properly.
  ::testing::AssertionResult complete_wav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le32 = [&](size_t at) {
      uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
      return v;
    };
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0)
      return ::testing::AssertionFailure() << "no WAV header in " << b.size() << " bytes";
    if (le32(4) != b.size() - 8 || le32(40) != b.size() - 44)
      return ::testing::AssertionFailure()
             << "header sizes " << le32(4) << ", " << le32(40) << " for " << b.size() << " bytes";
    return ::testing::AssertionSuccess();
  }

  fs::path dir_;
};

TEST_F(AudioBinaryTest, BatchRunEndingWithAnErrorLeavesACompleteFile) {
  // Nothing on COM1: "No echo from radio", exit status 1.
  testing_support::BinaryResult r =
      testing_support::run_tovril({"FREQ=14.250.00"}, dir_, {{"TOVRIL_COM1", "none"}, {"TOVRIL_AUDIO", "wav:rec.wav"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(complete_wav(dir_ / "rec.wav"));
}

TEST_F(AudioBinaryTest, SigtermEndsTheDisplayInOrderAndLeavesACompleteFile) {
  // The operating display on a terminal of its own, a pty whose far end
  // this test reads (and throws away) so that the display never blocks.
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    setenv("TOVRIL_COM1", "sim", 1);
    setenv("TOVRIL_AUDIO", "wav:rec.wav", 1);
    execl(TOVRIL_BINARY, TOVRIL_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  auto drain = [master] {
    char buf[4096];
    while (read(master, buf, sizeof buf) > 0) {
    }
  };
  // The file is made once the program runs; the display then waits for
  // keys until the signal comes.
  const fs::path wav = dir_ / "rec.wav";
  auto started = std::chrono::steady_clock::now();
  while (!(fs::exists(wav) && fs::file_size(wav) >= 44) &&
         std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
    drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (int i = 0; i < 20; ++i) {
    drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGTERM);
  int ws = 0;
  while (waitpid(pid, &ws, WNOHANG) == 0) {
    drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(master);
  ASSERT_TRUE(WIFEXITED(ws));
  EXPECT_EQ(WEXITSTATUS(ws), 128 + SIGTERM);
  EXPECT_TRUE(complete_wav(wav));
  EXPECT_GE(fs::file_size(wav), 44u + 2 * 48000 / 10) << "the silence up to the signal is recorded";
}

}  // namespace
