#include "editor/text_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "editor/pick_list.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "support/editor_fixture.h"

namespace {

const std::string M(1, editor::kParagraphMark);

editor::ReadResult ReadBytes(const std::string& bytes, int maxLines = 9999) {
  std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (bytes.empty()) f = std::tmpfile();
  auto r = editor::ReadTextFile(f, maxLines);
  std::fclose(f);
  return r;
}

TEST(TextFiles, ReadingLineEndsCtrlZAndLongLines) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"eins\r\nzwei\r\n", {"eins", "zwei"}},
      {"eins\nzwei", {"eins", "zwei"}},
      {"a\r\n\r\nb" + M + "\r\n", {"a", "", "b" + M}},
      {"vor\x1a" "nach\r\n", {"vor"}},
      {"tab\there\r\n", {"tab\there"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadBytes(c.bytes).lines, c.lines) << c.bytes;
  auto r = ReadBytes(std::string(200, 'x') + "\r\nkurz\r\n");
  EXPECT_EQ(r.lines[0], std::string(140, 'x'));
  EXPECT_EQ(r.lengths[0], 200);
  EXPECT_EQ(r.lines[1], "kurz");
  auto limited = ReadBytes("1\r\n2\r\n3\r\n", 2);
  EXPECT_EQ(limited.lines.size(), 2u);
  EXPECT_FALSE(limited.complete);
}

TEST(TextFiles, ExportJoinsAParagraphIntoOneLine) {
  std::string out = editor::ExportFileLine("  Die erste   Zeile  ", true) +
                    editor::ExportFileLine("zweite Zeile", true) + editor::ExportFileLine("Ende" + M, true);
  EXPECT_EQ(out, "Die erste Zeile zweite Zeile Ende" + M + "\r\n");
  EXPECT_EQ(editor::ExportFileLine("  a   b  ", false), "a   b ");
}

TEST(TextFiles, LoadCutsLongLinesAndLowersTheRightMargin) {
  test::EditorFixture f;
  f.dir.Write("LANG.TXT", std::string(200, 'y') + "\r\nkurz" + M + "\r\n");
  editor::LoadText(f.ed, "lang.txt");
  EXPECT_EQ(f.ed.store.Stored(1), std::string(140, 'y'));
  EXPECT_EQ(f.ed.store.Stored(2), "kurz" + M);
  EXPECT_EQ(f.ed.state.rightMargin, 139);
  EXPECT_TRUE(f.ed.store.unchanged);
  EXPECT_EQ(f.ed.state.documentName, platform::CurrentDirectory() + "/LANG.TXT");
}

TEST(TextFiles, LoadOfAnOverlongFileStopsAt9999Lines) {
  test::EditorFixture f;
  std::string bytes;
  for (int i = 1; i <= 10000; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
  f.dir.Write("LANG.TXT", bytes);
  f.hui.terminal.PushKey(13);  // confirms the message
  editor::LoadText(f.ed, "LANG.TXT");
  EXPECT_EQ(f.ed.store.highest, 9999);
  EXPECT_EQ(f.ed.store.Stored(9999), "Zeile 9999");
  EXPECT_EQ(f.ed.ui.dialogs.messageBox.Line(0), "LANG.TXT konnte nicht ganz geladen werden");
  EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);
}

TEST(TextFiles, LoadOfAMissingFileNamesTheDocument) {
  test::EditorFixture f;
  f.SetText({"bleibt"});
  editor::LoadText(f.ed, "neu.txt");
  EXPECT_EQ(f.ed.store.Stored(1), "bleibt");
  EXPECT_EQ(f.ed.state.documentName, platform::CurrentDirectory() + "/NEU.TXT");
}

TEST(TextFiles, SaveWritesCrLfWithMarksAndKeepsABackup) {
  test::EditorFixture f;
  f.SetText({"Sehr geehrte Damen", "und Herren," + M, "", "Text  "});
  f.ed.state.documentName = "BRIEF.TXT";
  f.hui.terminal.PushText("Brief");  // the identification text a new pick-list entry asks for
  f.hui.terminal.PushKey(13);
  ASSERT_TRUE(editor::SaveText(f.ed, false, 1, f.ed.store.highest, editor::FileFormat::Text));
  EXPECT_EQ(editor::ReadPickList()[0].identification, "Brief");
  EXPECT_EQ(f.dir.Read("BRIEF.TXT"), "Sehr geehrte Damen\r\nund Herren," + M + "\r\n\r\nText\r\n");
  EXPECT_TRUE(f.ed.store.unchanged);
  f.ed.store.Put(4, "Neu");
  ASSERT_TRUE(editor::SaveText(f.ed, false, 1, f.ed.store.highest, editor::FileFormat::Text));
  EXPECT_EQ(f.dir.Read("BRIEF.BAK"), "Sehr geehrte Damen\r\nund Herren," + M + "\r\n\r\nText\r\n");
  EXPECT_EQ(f.dir.Read("BRIEF.TXT").substr(f.dir.Read("BRIEF.TXT").size() - 5), "Neu\r\n");
  EXPECT_FALSE(f.dir.Exists("BRIEF.$$S"));
  auto list = editor::ReadPickList();
  EXPECT_EQ(platform::FileNamePart(list[0].name), "BRIEF.TXT");
}

TEST(TextFiles, AFailedBackupLeavesTheOldFileAndTheText) {
  test::EditorFixture f;
  f.dir.Write("BRIEF.TXT", "alt\r\n");
  std::filesystem::create_directories(f.dir.Path() / "BRIEF.BAK" / "voll");  // cannot be replaced
  f.SetText({"neu"});
  f.ed.state.documentName = "BRIEF.TXT";
  f.hui.terminal.PushKey(13);
  EXPECT_FALSE(editor::SaveText(f.ed, false, 1, 1, editor::FileFormat::Text));
  EXPECT_EQ(f.dir.Read("BRIEF.TXT"), "alt\r\n");
  EXPECT_EQ(f.ed.store.Stored(1), "neu");
  EXPECT_FALSE(f.ed.store.unchanged);
  EXPECT_FALSE(f.dir.Exists("BRIEF.$$S"));
  EXPECT_EQ(f.ed.ui.dialogs.messageBox.Line(0), "BRIEF.TXT konnte nicht gespeichert werden");
}

TEST(TextFiles, AFileThatCannotBeCreatedIsReported) {
  test::EditorFixture f;
  f.SetText({"text"});
  f.ed.state.documentName = "fehlt/BRIEF.TXT";
  f.hui.terminal.PushKey(13);
  EXPECT_FALSE(editor::SaveText(f.ed, false, 1, 1, editor::FileFormat::Text));
  EXPECT_EQ(f.ed.state.documentName, "fehlt/BRIEF.TXT");
  EXPECT_EQ(f.ed.ui.dialogs.messageBox.Line(0), "BRIEF.TXT konnte nicht gespeichert werden");
}

TEST(TextFiles, RecoveryFilesNeverOverwriteAnything) {
  test::EditorFixture f;
  f.SetText({"ungesichert" + M});
  f.ed.state.documentName = platform::CurrentDirectory() + "/BRIEF.TXT";
  f.dir.Write("BRIEF.TXT", "gespeichert\r\n");
  f.dir.Write("BRIEF.R01", "aeltere Kopie\r\n");
  std::string name = editor::WriteRecoveryFile(f.ed);
  EXPECT_EQ(platform::FileNamePart(name), "BRIEF.R02");
  EXPECT_EQ(f.dir.Read("BRIEF.R02"), "ungesichert" + M + "\r\n");
  EXPECT_EQ(f.dir.Read("BRIEF.R01"), "aeltere Kopie\r\n");
  EXPECT_EQ(f.dir.Read("BRIEF.TXT"), "gespeichert\r\n");
  EXPECT_EQ(editor::RecoveryFiles(f.ed.state.documentName).size(), 2u);
}

}  // namespace
