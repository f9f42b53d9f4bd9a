/*
 * Starts the program on a scripted headless terminal and records how it ended. The helpers queue
 * keys, idle moments and actions on the terminal, and Run uses them up. Row, Screen and
 * ScreenShows then read the App that Run leaves behind, so they need a Run first. Each Run
 * replaces the App, while terminal and directory carry over.
 */
#include "support/program.h"

#include "platform/cp437.h"
#include "platform/program_exit.h"
#include "print/driver.h"
#include "support/headless.h"
#include "ui/keys.h"

namespace test {

ProgramRun::ProgramRun(int rows, std::size_t memory) : terminal(rows, 80), memory_(memory) {}

void ProgramRun::Run(const std::vector<std::string>& arguments) {
  // Without this the assignment below would build the new App while the old one still existed on
  // the same terminal.
  app.reset();
  ended_ = false;
  exitCode_ = -1;
  exitText_.clear();
  app = std::make_unique<app::App>(terminal, memory_);
  if (prepare) prepare(*app);
  try {
    exitCode_ = app->Run(arguments);
    ended_ = true;
  } catch (const platform::ProgramExit& e) {
    exitCode_ = e.Code();
    exitText_ = e.Text();
    ended_ = true;
  } catch (const platform::InputExhausted&) {
  }
}

void ProgramRun::Keys(std::initializer_list<int> codes) {
  for (int c : codes) terminal.PushKey(uint8_t(c), false);
}

void ProgramRun::Type(const std::string& utf8) {
  // Codes below 32 go in with false, as the ones from Keys do.
  for (unsigned char c : platform::Utf8ToCp437(utf8)) terminal.PushKey(c, c >= 32);
}

void ProgramRun::KeysOneByOne(std::initializer_list<int> codes) {
  for (int c : codes) {
    terminal.PushIdle(1);
    terminal.PushKey(uint8_t(c), false);
  }
}

void ProgramRun::TypeOneByOne(const std::string& utf8) {
  for (unsigned char c : platform::Utf8ToCp437(utf8)) {
    terminal.PushIdle(1);
    terminal.PushKey(c, c >= 32);
  }
}

void ProgramRun::TypeCard(const std::string& code, std::vector<std::string> lines) {
  TypeOneByOne(code);
  KeysOneByOne({ui::key::kEnter});
  // Makes it eleven lines in any case: missing ones are entered empty, with Enter alone, and those
  // beyond the eleventh are dropped.
  lines.resize(11);
  for (const std::string& line : lines) {
    TypeOneByOne(line);
    KeysOneByOne({ui::key::kEnter});
  }
}

void ProgramRun::UseAscPrinter() {
  print::PrinterDriver d;
  print::ResetDriver(d);
  d.setName("LISTE");
  d.port() = print::kPortAsc;
  dir.Write("LISTE.PRN", std::string(d.record.begin(), d.record.end()));
  dir.Write("RA-ZODO.CFG", "LISTE\r\n");
}

void ProgramRun::Then(std::function<void()> f) {
  terminal.PushIdle(1);
  terminal.PushAction(std::move(f));
}

std::string ProgramRun::Row(int row) const { return test::Row(app->ui.screen, row); }

std::string ProgramRun::Screen() const {
  std::string all;
  for (int r = 1; r <= app->ui.screen.ScreenLines(); ++r) all += Row(r) + "\n";
  return all;
}

bool ProgramRun::ScreenShows(const std::string& utf8) const {
  return Screen().find(utf8) != std::string::npos;
}

}  // namespace test
