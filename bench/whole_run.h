// A whole run of the built program, as a script starts it: in its own
// session, in `dir`, COM1 the simulated radio, its output dropped. Returns
// its wall time.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline double run_ms(const std::string& binary, const std::filesystem::path& dir,
                     const std::vector<std::string>& args) {
  std::fflush(stdout);  // or the child would write what is buffered again
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (chdir(dir.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) _exit(126);
    setenv("TOVRIL_COM1", "sim", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(ws) || WEXITSTATUS(ws) != 0) std::fprintf(stderr, "tovril exited with %d\n", ws);
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}
