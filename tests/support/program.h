#pragma once
// The whole program on the headless terminal, in a temporary directory.
// Keys are scripted on `terminal`; Run returns when the program ends or when
// it waits for a key the script does not have — the App then stays for
// inspection.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/headless_terminal.h"
#include "support/temp_directory.h"

namespace test {

class ProgramRun {
 public:
  explicit ProgramRun(int rows = 25, std::size_t memory = platform::MemoryBudget::kDefaultLimit);

  // A new App each time: a second Run is the next start of the program in
  // the same directory.
  void Run(const std::vector<std::string>& arguments = {});

  // Script helpers.
  void Keys(std::initializer_list<int> codes);  // non-typed key codes
  void Type(const std::string& utf8);           // typed characters
  // The same as a person types: each key after a moment of idle time, so the
  // screen is shown before every key and nothing is typed ahead.
  void KeysOneByOne(std::initializer_list<int> codes);
  void TypeOneByOne(const std::string& utf8);
  // A card typed one by one into the card screen: its code, then its eleven
  // lines (address, phone, remarks), each ended by Enter.
  void TypeCard(const std::string& code, std::vector<std::string> lines);
  // The configured printer "LISTE" writes LISTE.ASC: no margin, every byte
  // as it is.
  void UseAscPrinter();
  // Runs f once the program has taken every key scripted before it and waits
  // for the next (the keyboard reads ahead, so a plain action would run early).
  void Then(std::function<void()> f);

  bool Ended() const { return ended_; }
  int ExitCode() const { return exitCode_; }
  // The line the program leaves after its end (CP437), "" when none.
  const std::string& ExitText() const { return exitText_; }
  std::string Row(int row) const;  // UTF-8, trailing blanks removed
  bool ScreenShows(const std::string& utf8) const;
  std::string Screen() const;  // all rows, for failure messages

  // Runs on every new App before it starts (scripted printer ports ...).
  std::function<void(app::App&)> prepare;

  TempDirectory dir;
  platform::HeadlessTerminal terminal;
  std::unique_ptr<app::App> app;

 private:
  std::size_t memory_;
  bool ended_ = false;
  int exitCode_ = -1;
  std::string exitText_;
};

}  // namespace test
