#include <gtest/gtest.h>

#include "host/process.h"

namespace {

TEST(ShellPrompt, DosPromptCodesBecomeThePosixShellsOwn) {
  EXPECT_EQ(host::prompt_to_ps1("[TOVRIL] $P$G ", true), "[TOVRIL] \\w> ");
  EXPECT_EQ(host::prompt_to_ps1("[TOVRIL] $P$G ", false), "[TOVRIL] ${PWD}> ");
  EXPECT_EQ(host::prompt_to_ps1("$l$B$q$$ $x", false), "<|=$ ");
  EXPECT_EQ(host::prompt_to_ps1("end$", true), "end$");
}

TEST(ShellPrompt, MachineEnvironmentAlwaysHoldsComspec) {
  EXPECT_FALSE(host::machine_environment().at("COMSPEC").empty());
}

}  // namespace
