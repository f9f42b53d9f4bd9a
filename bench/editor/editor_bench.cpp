// Editor commands over large documents, on the headless terminal.
//   cmake -S . -B build-bench -DRAZODO_BENCH=ON -DRAZODO_TESTS=OFF
//   cmake --build build-bench --target bench_editor && build-bench/bench/editor/bench_editor
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "editor/blocks.h"
#include "editor/editor.h"
#include "editor/search.h"
#include "editor/text_files.h"
#include "platform/headless_terminal.h"
#include "platform/memory_budget.h"
#include "ui/ui.h"

namespace {

struct Session {
  Session() : ui(terminal, budget), ed(ui, budget) {
    ed.store.Create();
    ed.store.Clear();
  }
  platform::HeadlessTerminal terminal;
  platform::MemoryBudget budget;
  ui::Ui ui;
  editor::Editor ed;
};

std::string NumberedLine(int n, const char* word) {
  return "         Zeile " + std::to_string(n) + " mit dem Wort " + word +
         " in der Mitte und etwas Text.";
}

// Replaces a word on every line of a full 9999-line text without asking;
// the iterations swap the word back and forth, so the text stays as large.
void BM_ReplaceWordOnEveryLine(benchmark::State& state) {
  Session s;
  for (int n = 1; n <= editor::kMaxLines; ++n) s.ed.store.Put(n, NumberedLine(n, "Haus"));
  auto& search = s.ed.search;
  search.replaceOptions = "GN";
  bool forth = true;
  for (auto _ : state) {
    search.replaceWord = forth ? "Haus" : "Heim";
    search.replacement = forth ? "Heim" : "Haus";
    editor::ReplaceWords(s.ed);
    forth = !forth;
  }
  if (s.ed.store.Stored(editor::kMaxLines).find(forth ? "Haus" : "Heim") == std::string::npos)
    state.SkipWithError("the word was not replaced");
  state.SetItemsProcessed(state.iterations() * editor::kMaxLines);
}
BENCHMARK(BM_ReplaceWordOnEveryLine)->Unit(benchmark::kMillisecond);

// Undo and redo of that "replace all" (one step of 9999 lines), taking turns:
// each iteration is one undo or one redo.
void BM_UndoRedoReplaceAll(benchmark::State& state) {
  Session s;
  for (int n = 1; n <= editor::kMaxLines; ++n) s.ed.store.Put(n, NumberedLine(n, "Haus"));
  auto& search = s.ed.search;
  search.replaceOptions = "GN";
  search.replaceWord = "Haus";
  search.replacement = "Heim";
  {
    auto command = s.ed.HistoryCommand();
    editor::ReplaceWords(s.ed);
  }
  auto& history = s.ed.store.history;
  if (history.UndoSteps() != 1) state.SkipWithError("the replacement is not one step");
  bool undo = true;
  for (auto _ : state) {
    if (!(undo ? history.Undo() : history.Redo())) state.SkipWithError("nothing to undo or redo");
    undo = !undo;
  }
  if (s.ed.store.Stored(editor::kMaxLines).find(undo ? "Heim" : "Haus") == std::string::npos)
    state.SkipWithError("the text is not the one of the step");
  state.counters["history_kb"] = double(history.Bytes()) / 1024;
}
BENCHMARK(BM_UndoRedoReplaceAll)->Unit(benchmark::kMillisecond);

// Finds a word that only the last line holds, from line 1.
void BM_FindOnTheLastLine(benchmark::State& state) {
  Session s;
  for (int n = 1; n < editor::kMaxLines; ++n) s.ed.store.Put(n, NumberedLine(n, "Haus"));
  s.ed.store.Put(editor::kMaxLines, NumberedLine(editor::kMaxLines, "Boot"));
  s.ed.search.findWord = "boot";
  for (auto _ : state) {
    s.ed.search.findOptions = "GU";
    editor::Find(s.ed, false);
  }
  if (s.ed.state.cursorLine != editor::kMaxLines) state.SkipWithError("not found");
}
BENCHMARK(BM_FindOnTheLastLine)->Unit(benchmark::kMicrosecond);

// ^K F over a block: state.range(0) source lines of `width` characters
// between the margins lm and rm. 85 lines of 128 at margins 10/70 fill ~185 of
// the 200 work lines (the most a format can produce); 199 lines at margins
// 1/140 are the longest block the capacity estimate lets through.
void FormatBlockBench(benchmark::State& state, int lm, int rm, int width) {
  Session s;
  const int lines = int(state.range(0));
  std::string text;
  while (int(text.size()) < width) text += "wort" + std::to_string(text.size() % 7) + " ";
  text.resize(std::size_t(width));
  s.ed.state.leftMargin = lm;
  s.ed.state.rightMargin = rm;
  int produced = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.ed.store.Clear();
    for (int n = 1; n <= lines; ++n) s.ed.store.Put(n, text);
    s.ed.state.leftMargin = lm;
    s.ed.state.rightMargin = rm;
    s.ed.state.blockBeginLine = 1;
    s.ed.state.blockEndLine = lines;
    s.ed.state.blockBeginColumn = 1;
    s.ed.state.blockEndColumn = editor::kLineWidth;
    state.ResumeTiming();
    editor::BlockCommand(s.ed, 'F');
    produced = s.ed.state.blockEndLine;
  }
  if (s.ed.state.blockBeginColumn != lm) state.SkipWithError("the block was not formatted");
  state.counters["output_lines"] = produced;
}

void BM_FormatBlockFillingTheWorkLines(benchmark::State& state) {
  FormatBlockBench(state, 10, 70, 128);
}
BENCHMARK(BM_FormatBlockFillingTheWorkLines)->Arg(85)->Unit(benchmark::kMicrosecond);

void BM_FormatLongestBlock(benchmark::State& state) {
  FormatBlockBench(state, 1, 140, 60);
}
BENCHMARK(BM_FormatLongestBlock)->Arg(199)->Unit(benchmark::kMicrosecond);

// Loads a German letter of 9999 lines in the program's own form (688 KB)
// from a scratch directory: what the first screen of a large document waits
// for.
void BM_LoadDocument(benchmark::State& state) {
  char scratch[] = "/tmp/rz-bench-XXXXXX";
  if (!::mkdtemp(scratch) || ::chdir(scratch) != 0) {
    state.SkipWithError("no scratch directory");
    return;
  }
  std::string text;
  for (int n = 1; n <= editor::kMaxLines; ++n)
    text += "Zeile " + std::to_string(n) +
            ": Der schnelle braune Fuchs springt \x81" "ber den faulen Hund.\r\n";
  if (FILE* f = std::fopen("BRIEF.TXT", "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  Session s;
  for (auto _ : state) editor::LoadText(s.ed, "BRIEF.TXT");
  if (s.ed.store.Stored(editor::kMaxLines).empty()) state.SkipWithError("not loaded");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  s.ed.lock.Release();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

}  // namespace
