/*
 * Checks that a ScopeExit runs its callable once, at Now() or else when the scope ends, even while
 * an exception unwinds.
 */
#include "ui/scope_exit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/program_exit.h"

namespace {

TEST(ScopeExit, UndoesOnceAtTheEndOrEarlier) {
  std::string log;
  {
    ui::ScopeExit undo([&] { log += "u"; });
    log += "a";
  }
  {
    ui::ScopeExit undo([&] { log += "v"; });
    undo.Now();
    log += "b";
  }
  EXPECT_EQ(log, "auvb");  // early undo before "b", and only once
}

TEST(ScopeExit, UndoesWhenProgramExitPassesAndKeepsItsCode) {
  std::string log;
  try {
    ui::ScopeExit undo([&] {
      log += "u";
      // Must not escape the destructor during unwinding: that would call std::terminate and lose
      // code 203.
      throw std::runtime_error("the undo fails too");
    });
    throw platform::ProgramExit(203);
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.Code(), 203);
  }
  EXPECT_EQ(log, "u");
}

TEST(ScopeExit, AFailingUndoOnTheNormalWayIsReported) {
  // No exception is in flight here, so the undo's own one has to come out.
  auto run = [] { ui::ScopeExit undo([] { throw platform::ProgramExit(203); }); };
  EXPECT_THROW(run(), platform::ProgramExit);
}

}  // namespace
