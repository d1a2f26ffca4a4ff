// The wiring: start-up sets every hook of the program, and a hook called
// unset is a fault a debug build does not let pass.
#include <gtest/gtest.h>

#include "core/startup.h"
#include "state/hook.h"
#include "state/state_reset.h"
#include "support/program_fixture.h"

namespace {

using testing_support::ProgramTest;

using HooksTest = ProgramTest;

TEST_F(HooksTest, StartUpSetsEveryHookOfTheProgram) {
  for (bool line_front_end : {false, true}) {
    restart_program();
    install_program_hooks({}, line_front_end);
    ASSERT_FALSE(HookBase::all().empty());
    for (const HookBase* hook : HookBase::all()) EXPECT_TRUE(hook->is_set()) << hook->name() << " " << line_front_end;
  }
}

#ifndef NDEBUG
TEST(HookDeathTest, OneCalledUnsetStopsADebugBuildNamingIt) {
  Hook<void()> forgotten{"forgotten_hook"};
  EXPECT_DEATH(forgotten(), "forgotten_hook called before install_program_hooks set it");
}
#endif

}  // namespace
