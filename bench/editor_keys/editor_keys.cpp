// Keys through the whole editor: the program is started (App::StartUp) and
// the editor loop runs on scripted keys, one key at a time as a user types
// them (each key is read, processed and presented before the next comes).
// Times are wall-clock (the pseudo-terminal's reader included), per batch
// of 1000 keys.
//
// Two backends:
// - headless: the terminal keeps the picture in memory; the figure is the
//   editor itself (keys, line store, drawing into the screen grid).
// - console: the real console writer (own ANSI writer, as on xterm) sends the
//   picture to a pseudo-terminal; the counter bytes_per_key is what the
//   terminal receives per key.
//
//   cmake -S . -B build-bench -DRAZODO_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target editor_keys && build-bench/bench/editor_keys/editor_keys
#include "../support/pty_sink.h"
#include "../support/sample_letter.h"
#include "editor/editor_keys.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/console_terminal.h"
#include "platform/headless_terminal.h"
#include "ui/keys.h"

namespace {

namespace k = platform::key;


// Input from the script, pictures to the real console writer.
class TeeTerminal : public platform::Terminal {
 public:
  TeeTerminal(platform::HeadlessTerminal& input, platform::Terminal& output)
      : input_(input), output_(output) {}
  int Rows() const override { return 25; }
  int Columns() const override { return 80; }
  bool HasColours() const override { return output_.HasColours(); }
  bool HasMouse() const override { return false; }
  void Present(platform::CellGrid& grid) override { output_.Present(grid); }
  bool WaitForInput(int timeoutMs) override { return input_.WaitForInput(timeoutMs); }
  std::optional<platform::InputEvent> NextEvent() override { return input_.NextEvent(); }
  void Bell() override {}
  platform::Clock& GetClock() override { return input_.GetClock(); }

 private:
  platform::HeadlessTerminal& input_;
  platform::Terminal& output_;
};

enum class Backend { Headless, Console };

// One program on one backend; Run feeds a batch of keys to the editor.
struct Session {
  explicit Session(Backend backend) {
    if (backend == Backend::Console) {
      pty = std::make_unique<Pty>();
      platform::ConsoleOptions options;
      options.inputFd = pty->slave;
      options.outputFd = pty->slave;
      options.termName = "xterm-256color";
      options.output = platform::ConsoleOutput::Direct;
      console = platform::OpenConsoleTerminal(options);
      tee = std::make_unique<TeeTerminal>(script, *console);
    }
    app = std::make_unique<app::App>(tee ? static_cast<platform::Terminal&>(*tee) : script,
                                     platform::MemoryBudget::kDefaultLimit);
    app->StartUp({});
    if (pty) pty->Drain(0);
  }

  // A letter of `lines` lines, the cursor at (line, column).
  void Document(int lines, int line, int column, bool overwrite) {
    auto& ed = app->editor;
    ed.ClearText();
    for (int n = 1; n <= lines; ++n) {
      std::string text = kSampleLetter[(n - 1) % kSampleLetterLines];
      if (!text.empty()) text = "         " + text + " (" + std::to_string(n) + ")";
      ed.store.Put(n, text);
    }
    ed.state.cursorLine = line;
    ed.state.cursorColumn = column;
    ed.state.topLine = 1;
    ed.state.overwrite = overwrite;
  }

  // The keys, each presented before the next is read; returns the bytes the
  // terminal received for them (the editor's first picture not counted).
  std::size_t Run(const std::vector<platform::InputEvent>& keys) {
    std::size_t bytes = 0;
    script.PushIdle(1);
    script.PushAction([&] {
      if (pty) pty->Drain(0);
    });
    for (const auto& e : keys) {
      script.PushEvent(e);
      script.PushIdle(1);
      if (pty) script.PushAction([&] { bytes += pty->Drain(0); });
    }
    try {
      editor::RunEditor(app->editor);
    } catch (const platform::InputExhausted&) {
    }
    return bytes;
  }

  platform::HeadlessTerminal script;
  std::unique_ptr<Pty> pty;
  std::unique_ptr<platform::Terminal> console;
  std::unique_ptr<TeeTerminal> tee;
  std::unique_ptr<app::App> app;
};

constexpr int kBatch = 1000;

std::vector<platform::InputEvent> TypedKeys() {
  const std::string text =
      "Wir bedanken uns fuer Ihre Anfrage und senden Ihnen gerne unser Angebot. ";
  std::vector<platform::InputEvent> keys;
  for (int i = 0; i < kBatch; ++i)
    keys.push_back(platform::InputEvent::Key(uint8_t(text[std::size_t(i) % text.size()]), true));
  return keys;
}

std::vector<platform::InputEvent> CursorKeys() {
  std::vector<platform::InputEvent> keys;
  const std::pair<uint8_t, int> pattern[] = {
      {k::kRight, 30}, {k::kDown, 15}, {k::kLeft, 30}, {k::kUp, 15}};
  while (int(keys.size()) < kBatch)
    for (auto [key, count] : pattern)
      for (int i = 0; i < count && int(keys.size()) < kBatch; ++i)
        keys.push_back(platform::InputEvent::Key(key, false));
  return keys;
}

// Enter at the end of a line in the middle of the window (insert mode): a new
// line opens and the text below moves down a row; Ctrl-Y takes the line out
// again and Up goes back, so every cycle of End, Enter, Ctrl-Y, Up meets
// the same text.
std::vector<platform::InputEvent> EnterKeys() {
  std::vector<platform::InputEvent> keys;
  while (int(keys.size()) < kBatch)
    for (uint8_t key : {k::kEnd, k::kEnter, k::Ctrl('Y'), k::kUp})
      keys.push_back(platform::InputEvent::Key(key, false));
  return keys;
}

// Typing goes into an empty document, or into line 10 of a 300-line letter
// (insert mode, in the middle of the line: the rest of the line moves on
// with every key).
enum class Script { Typing, TypingIntoText, CursorMoves, Enter };

// history: whether the undo history records the keys' changes (it does in
// the program); the figure without it shows what it costs a key.
void Keys(benchmark::State& state, Backend backend, Script which, bool history = true) {
  Session s(backend);
  s.app->editor.store.history.SetEnabled(history);
  const bool typing = which == Script::Typing || which == Script::TypingIntoText;
  const auto keys = typing                         ? TypedKeys()
                    : which == Script::CursorMoves ? CursorKeys()
                                                   : EnterKeys();
  std::size_t bytes = 0, counted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Typing starts on a fresh text, so that it does not grow without end.
    if (which == Script::Typing) s.Document(0, 1, 10, false);
    if (which == Script::TypingIntoText) s.Document(300, 10, 20, false);
    if (!typing && counted == 0) s.Document(300, 10, 20, which == Script::CursorMoves);
    state.ResumeTiming();
    bytes += s.Run(keys);
    counted += keys.size();
  }
  state.SetItemsProcessed(int64_t(counted));
  if (backend == Backend::Console)
    state.counters["bytes_per_key"] = double(bytes) / double(counted);
}

BENCHMARK_CAPTURE(Keys, typing_headless, Backend::Headless, Script::Typing)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Keys, typing_into_text_headless, Backend::Headless, Script::TypingIntoText)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Keys, cursor_headless, Backend::Headless, Script::CursorMoves)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Keys, enter_cycle_headless, Backend::Headless, Script::Enter)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Keys, typing_headless_no_history, Backend::Headless, Script::Typing, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Keys, enter_cycle_headless_no_history, Backend::Headless, Script::Enter, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Keys, typing_console, Backend::Console, Script::Typing)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Keys, typing_into_text_console, Backend::Console, Script::TypingIntoText)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Keys, cursor_console, Backend::Console, Script::CursorMoves)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Keys, enter_cycle_console, Backend::Console, Script::Enter)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
