/*
 * Checks how texts get from files into the editor and back: line splitting and wrapping, loading,
 * block loading, saving with a backup, recovery copies and the pick list. The fixture supplies an
 * editor, a directory for the files and a terminal whose keys are queued before the call that will
 * read them. Tests compare the stored lines, the bytes on disk and the text of the message and
 * question boxes. Where no queued event may be left over, PendingEvents must be 0; a message
 * nobody expected shows up as InputExhausted, because it waits for a key that was never queued.
 */
#include "editor/text_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "editor/pick_list.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "support/editor_fixture.h"

namespace {

// The mark is a single character; as a string it can be joined to the expected texts.
const std::string M(1, editor::kParagraphMark);

// Feeds the reader from memory, so line splitting is tested without a file on disk.
editor::ReadResult ReadBytes(const std::string& bytes, int maxLines = 9999) {
  platform::FileReader in(bytes);
  return editor::ReadTextFile(in, maxLines);
}

// CR LF and a lone LF both end a line, a last line without an end still counts, and Ctrl-Z ends
// the text even in the middle of a line. Empty input gives no line at all, not one empty line.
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
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{std::string(140, 'x'), std::string(60, 'x'), "kurz"}));
  // The first piece holds 140 characters, yet its recorded length is 141, one past the limit. The
  // counter below counts the file line that was wrapped, not the two pieces it became.
  EXPECT_EQ(r.lengths[0], 141);
  EXPECT_EQ(r.wrapped, 1);
  // Reaching the limit with a line still to come is reported through complete, and the lines read
  // so far are kept.
  auto limited = ReadBytes("1\r\n2\r\n3\r\n", 2);
  EXPECT_EQ(limited.lines.size(), 2u);
  EXPECT_FALSE(limited.complete);
}

// With true, runs of blanks shrink to one and a line without a mark ends in one blank instead of a
// line end, so the next line joins on. The mark closes the paragraph with CR LF. With false the
// inner blanks stay, while leading ones go and trailing ones shrink to one.
TEST(TextFiles, ExportJoinsAParagraphIntoOneLine) {
  std::string out = editor::ExportFileLine("  Die erste   Zeile  ", true) +
                    editor::ExportFileLine("zweite Zeile", true) + editor::ExportFileLine("Ende" + M, true);
  EXPECT_EQ(out, "Die erste Zeile zweite Zeile Ende" + M + "\r\n");
  EXPECT_EQ(editor::ExportFileLine("  a   b  ", false), "a   b ");
}

TEST(TextFiles, LoadWrapsLongLinesAndLowersTheRightMargin) {
  test::EditorFixture f;
  f.dir.Write("LANG.TXT", std::string(200, 'y') + "\r\nkurz" + M + "\r\n");
  f.hui.terminal.PushKey(13);  // the notice
  editor::LoadText(f.ed, "lang.txt");
  EXPECT_EQ(f.ed.store.Stored(1), std::string(140, 'y'));
  EXPECT_EQ(f.ed.store.Stored(2), std::string(60, 'y'));
  EXPECT_EQ(f.ed.store.Stored(3), "kurz" + M);
  EXPECT_EQ(f.ed.state.rightMargin, 139);
  // Wrapping during the load does not count as an edit.
  EXPECT_TRUE(f.ed.store.unchanged);
  // The name was given in small letters without a directory; the document takes the full path with
  // the spelling on disk.
  EXPECT_EQ(f.ed.state.documentName, platform::CurrentDirectory() + "/LANG.TXT");
  EXPECT_EQ(f.ed.ui.dialogs.messageBox.Line(1), "Eine Zeile war länger als 140 Zeichen."_cp);
  EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);
}

// A file line never loses a character: it is split after a paragraph mark
// and wrapped at its last blank before column 141 (a word longer than a line
// is cut); blanks at its end are what trimming drops anyway.
TEST(TextFiles, FileLinesAreSplitAtMarksAndWrappedNeverCut) {
  // w70 holds 69 letters: two of them with a blank make 139 characters, the next blank is column
  // 140, and the third word has to go to a line of its own.
  const std::string x138(138, 'x'), w70(69, 'w');
  struct Case {
    std::string raw;
    std::vector<std::string> lines;
    // True only when a line was too long. A split after a mark or dropped trailing blanks leave it
    // false, but 140 characters plus a mark make 141, so the mark moves to the next line and the
    // flag is set.
    bool wrapped;
  } cases[] = {
      {"", {""}, false},
      {"kurz  ", {"kurz"}, false},
      {"a" + M + x138, {"a" + M, x138}, false},  // once stored as 141 characters
      {"a" + M + "   ", {"a" + M}, false},
      {M + M, {M, M}, false},
      {std::string(140, 'x') + "     ", {std::string(140, 'x')}, false},
      {w70 + " " + w70 + " " + w70, {w70 + " " + w70, w70}, true},
      {w70 + " " + w70 + " " + w70 + M, {w70 + " " + w70, w70 + M}, true},
      {std::string(140, 'x') + M, {std::string(140, 'x'), M}, true},
      {std::string(300, 'z'),
       {std::string(140, 'z'), std::string(140, 'z'), std::string(20, 'z')},
       true},
  };
  for (const auto& c : cases) {
    // Starts false for each case, so that a true from the case before cannot carry over.
    bool wrapped = false;
    EXPECT_EQ(editor::WrapFileLine(c.raw, wrapped), c.lines) << c.raw;
    EXPECT_EQ(wrapped, c.wrapped) << c.raw;
  }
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

// A missing file is no error: the text in memory stays and the document takes the new name in
// capitals with the current directory. No key is queued, so a message here would break the test.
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
  // The first save creates the file. Blanks at the end of "Text  " are dropped, and the empty line
  // becomes a bare CR LF.
  ASSERT_TRUE(editor::SaveText(f.ed, false, 1, f.ed.store.highest, editor::FileFormat::Text));
  EXPECT_EQ(editor::ReadPickList()[0].identification, "Brief");
  EXPECT_EQ(f.dir.Read("BRIEF.TXT"), "Sehr geehrte Damen\r\nund Herren," + M + "\r\n\r\nText\r\n");
  EXPECT_TRUE(f.ed.store.unchanged);
  // The second save finds a file to back up. It needs no key, since the pick list already has an
  // entry for the document.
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
  // A directory with something in it occupies the backup's name, and a file cannot be renamed over
  // it.
  std::filesystem::create_directories(f.dir.Path() / "BRIEF.BAK" / "voll");  // cannot be replaced
  f.SetText({"neu"});
  f.ed.state.documentName = "BRIEF.TXT";
  f.hui.terminal.PushKey(13);
  EXPECT_FALSE(editor::SaveText(f.ed, false, 1, 1, editor::FileFormat::Text));
  EXPECT_EQ(f.dir.Read("BRIEF.TXT"), "alt\r\n");
  EXPECT_EQ(f.ed.store.Stored(1), "neu");
  // The text still counts as changed, because nothing of it has reached the disk.
  EXPECT_FALSE(f.ed.store.unchanged);
  EXPECT_FALSE(f.dir.Exists("BRIEF.$$S"));
  EXPECT_EQ(f.ed.ui.dialogs.messageBox.Line(0), "BRIEF.TXT konnte nicht gespeichert werden");
  EXPECT_EQ(f.ed.ui.dialogs.messageBox.Line(2),
            "Die Sicherungskopie konnte nicht angelegt werden.");
}

TEST(TextFiles, AFileThatCannotBeCreatedIsReported) {
  test::EditorFixture f;
  f.SetText({"text"});
  // The directory "fehlt" does not exist. The message names only the file part, while the document
  // keeps the name with its directory.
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
  // R01 is taken, so the copy gets R02; the older copy and the saved document keep their contents.
  std::string name = editor::WriteRecoveryFile(f.ed);
  EXPECT_EQ(platform::FileNamePart(name), "BRIEF.R02");
  EXPECT_EQ(f.dir.Read("BRIEF.R02"), "ungesichert" + M + "\r\n");
  EXPECT_EQ(f.dir.Read("BRIEF.R01"), "aeltere Kopie\r\n");
  EXPECT_EQ(f.dir.Read("BRIEF.TXT"), "gespeichert\r\n");
  EXPECT_EQ(editor::RecoveryFiles(f.ed.state.documentName).size(), 2u);
}

TEST(TextFiles, RecoveryFilesAreFoundInAnyCase) {
  test::EditorFixture f;
  f.SetText({"ungesichert" + M});
  f.ed.state.documentName = platform::CurrentDirectory() + "/BRIEF.TXT";
  f.dir.Write("brief.r03", "drei\r\n");
  f.dir.Write("Brief.R10", "zehn\r\n");
  f.dir.Write("BRIEF.R99", "neunundneunzig\r\n");
  // Three digits do not make a copy's name, and the next file belongs to another document.
  f.dir.Write("BRIEF.R100", "kein Name einer Kopie\r\n");
  f.dir.Write("NOTIZ.R01", "eine andere Datei\r\n");
  std::filesystem::create_directory("BRIEF.R05");  // no file: no copy, but the number is taken
  std::vector<std::string> names;
  // The copies come in the order of their numbers. Sorting by bytes would turn the list round,
  // since capitals come before small letters.
  for (const std::string& name : editor::RecoveryFiles(f.ed.state.documentName))
    names.push_back(platform::FileNamePart(name));
  EXPECT_EQ(names, (std::vector<std::string>{"brief.r03", "Brief.R10", "BRIEF.R99"}));
  // After the highest number taken, 99: the first free one.
  EXPECT_EQ(platform::FileNamePart(editor::WriteRecoveryFile(f.ed)), "BRIEF.R01");
}

TEST(TextFiles, AFormerMemoryShortageDoesNotCutTheNextLoadShort) {
  // "Textspeicher voll!" was shown earlier and no line has been stored since;
  // the next text (or block) begins with an empty line.
  for (bool block : {false, true}) {
    test::EditorFixture f;
    f.dir.Write("B.TXT", "\r\nzwei\r\ndrei\r\n");
    // Left over from an earlier load; the new load must not take it for its own and stop at the
    // first line.
    f.ed.store.memoryFull = true;
    // Catching the exception turns a waiting message into a readable failure and lets the checks
    // below still run.
    try {
      if (block) {
        // The block load asks for its name in a field, so the name is typed; LoadText gets it as
        // an argument.
        f.hui.terminal.PushText("B.TXT\r");
        editor::LoadBlock(f.ed);
      } else {
        editor::LoadText(f.ed, "B.TXT");
      }
    } catch (const platform::InputExhausted&) {
      ADD_FAILURE() << "a message waits for a key: the load stopped early";
    }
    EXPECT_EQ(f.ed.store.Stored(2), "zwei") << block;
    EXPECT_EQ(f.ed.store.Stored(3), "drei") << block;
    EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u) << block;  // no message waiting for a key
  }
}

TEST(TextFiles, ABlockFileNotFoundKeepsItsNameForTheNextBlockLoad) {
  test::EditorFixture f;
  f.hui.terminal.PushText("FEHLT.TXT\r\r");  // the name, then the message confirmed
  editor::LoadBlock(f.ed);
  EXPECT_EQ(f.ed.ui.dialogs.messageBox.Line(0), "FEHLT.TXT nicht gefunden!");
  f.dir.Write("FEHLT.TXT", "jetzt da\r\n");
  f.hui.terminal.PushText("\r");  // the field still holds the name
  try {
    editor::LoadBlock(f.ed);
  } catch (const platform::InputExhausted&) {
    ADD_FAILURE() << "the field was emptied: the file box waits for a choice";
  }
  EXPECT_EQ(f.ed.store.Stored(1), "jetzt da");
  // The loaded lines become the marked block, here a single line.
  EXPECT_EQ(f.ed.state.blockEndLine, 1);
}

TEST(TextFiles, ThePickListStaysInTheStartDirectory) {
  // The file box leaves the directory where the file was chosen.
  test::EditorFixture f;
  std::filesystem::create_directories(f.dir.Path() / "sub");
  f.dir.Write("sub/A.TXT", "a\r\n");
  // Changes the directory of the whole process, while f.dir still resolves names from the start
  // directory.
  ASSERT_TRUE(platform::ChangeDirectory("sub"));
  editor::LoadText(f.ed, "A.TXT");
  EXPECT_TRUE(f.dir.Exists(editor::kPickListFile));
  EXPECT_FALSE(f.dir.Exists(std::string("sub/") + editor::kPickListFile));
  EXPECT_EQ(platform::FileNamePart(editor::ReadPickList()[0].name), "A.TXT");
}

TEST(TextFiles, APromptedSaveOffersALongNameSoThatItNamesTheSameFile) {
  // The prompt's field shows 60 characters; document names of Linux paths
  // are often longer.
  struct Case {
    const char* what;
    int pathLength;  // the document's full name; 0: a deep current directory
  } cases[] = {{"in a deep current directory", 0}, {"in a wider field", 70}, {"kept whole", 140}};
  for (const auto& c : cases) {
    test::EditorFixture f;
    // Taken before the directory changes, so it keeps naming the start directory.
    const std::string base = platform::CurrentDirectory() + "/";
    // Chosen so that base, dir and the ten characters of "/BRIEF.TXT" add up to exactly
    // pathLength.
    const int dirLength =
        c.pathLength ? c.pathLength - int(base.size()) - int(std::string("/BRIEF.TXT").size()) : 70;
    // The length is spread over two nested directories: for 70 these are 60 letters, a slash and 9
    // letters.
    std::string dir = std::string(std::size_t(std::min(dirLength, 60)), 'v');
    if (dirLength > 60) dir += "/" + std::string(std::size_t(dirLength - 61), 'w');
    std::filesystem::create_directories(f.dir.Path() / dir);
    f.dir.Write(dir + "/BRIEF.TXT", "alt\r\n");
    if (!c.pathLength) {
      ASSERT_TRUE(platform::ChangeDirectory(dir));
    }
    f.SetText({"neu"});
    f.ed.state.documentName = base + dir + "/BRIEF.TXT";
    if (c.pathLength) {
      ASSERT_EQ(int(f.ed.state.documentName.size()), c.pathLength);
    }
    f.hui.terminal.PushText("\rj\r");  // the name as offered, overwrite, identification text
    try {
      EXPECT_TRUE(editor::SaveText(f.ed, true, 1, 1, editor::FileFormat::Text)) << c.what;
    } catch (const platform::InputExhausted&) {
      ADD_FAILURE() << c.what << ": a message waits for a key";
    }
    // Had the prompt shortened the name, the text would have gone elsewhere and this file would
    // still hold "alt".
    EXPECT_EQ(f.dir.Read(dir + "/BRIEF.TXT"), "neu\r\n") << c.what;
    EXPECT_EQ(f.dir.Read(dir + "/BRIEF.BAK"), "alt\r\n") << c.what;
    EXPECT_EQ(f.ed.state.documentName, base + dir + "/BRIEF.TXT") << c.what;
  }
}

TEST(TextFiles, LoadingAndSavingShowTheirWindow) {
  test::EditorFixture f;
  // The windows are closed again before the calls return, so they can be found only in recorded
  // frames, and recording has to start first.
  f.hui.RecordFrames();
  f.dir.Write("A.TXT", "a\r\n");
  editor::LoadText(f.ed, "A.TXT");
  EXPECT_TRUE(f.hui.Showed("A.TXT wird geladen"));
  f.hui.terminal.PushText("\r");  // identification text
  editor::SaveText(f.ed, false, 1, 1, editor::FileFormat::Text);
  EXPECT_TRUE(f.hui.Showed("A.TXT wird gespeichert"));
  EXPECT_EQ(f.hui.ui.screen.OpenWindows(), 0);
}

TEST(TextFiles, SaveWithPromptFormsTheName) {
  // A name without an extension gets TXT or ASC according to the format, and one that is typed
  // stays. The name is put in capitals, but ß is left as it is.
  struct Case {
    std::string typed;
    editor::FileFormat format;
    std::string file;
  } cases[] = {
      {"brief", editor::FileFormat::Text, "BRIEF.TXT"},
      {"brief", editor::FileFormat::Export, "BRIEF.ASC"},
      {"brief.doc", editor::FileFormat::Text, "BRIEF.DOC"},
      {"gruß", editor::FileFormat::Text, "GRUß.TXT"},
  };
  for (const auto& c : cases) {
    test::EditorFixture f;
    f.SetText({"Zeile eins", "Zeile zwei" + M});
    // The first Return accepts the name, the second the identification text.
    f.hui.terminal.PushText("\x19" + platform::Utf8ToCp437(c.typed) +
                            "\r\r");  // Ctrl-Y empties the field
    ASSERT_TRUE(editor::SaveText(f.ed, true, 1, 2, c.format)) << c.typed;
    const std::string file = platform::Utf8ToCp437(c.file);
    EXPECT_TRUE(platform::FileExists(file)) << c.typed;
    EXPECT_EQ(f.ed.state.documentName, platform::CurrentDirectory() + "/" + file);
    // Text writes line by line, while Export joins the two lines up to the paragraph mark.
    EXPECT_EQ(f.dir.Read(platform::NativePath(file)), c.format == editor::FileFormat::Text
                                                          ? "Zeile eins\r\nZeile zwei" + M + "\r\n"
                                                          : "Zeile eins Zeile zwei" + M + "\r\n");
  }
}

TEST(TextFiles, AnExistingFileIsOverwrittenOnlyAfterJa) {
  // Esc has to act like a no: the file stays as it was, no backup appears and the document keeps
  // its former name.
  for (char answer : {'n', 'j', '\x1b'}) {
    test::EditorFixture f;
    f.dir.Write("brief.txt", "alt\r\n");  // an existing file keeps its spelling
    f.SetText({"neu"});
    f.ed.state.documentName = "VORHER.TXT";
    f.hui.terminal.PushText(std::string("\x19"
                                        "brief.txt\r") +
                            answer + "\r");
    bool saved = editor::SaveText(f.ed, true, 1, 1, editor::FileFormat::Text);
    EXPECT_EQ(f.ed.ui.dialogs.questionBox.Line(0),
              "brief.txt existiert bereits. Überschreiben?"_cp);
    EXPECT_EQ(saved, answer == 'j');
    EXPECT_EQ(f.dir.Read("brief.txt"), answer == 'j' ? "neu\r\n" : "alt\r\n") << answer;
    // The backup takes over the spelling of the name, but its extension is in capitals.
    EXPECT_EQ(f.dir.Exists("brief.BAK"), answer == 'j') << answer;
    EXPECT_EQ(platform::FileNamePart(f.ed.state.documentName),
              answer == 'j' ? "brief.txt" : "VORHER.TXT");
  }
}

// The backup of ALT.BAK would have the document's own name, so the file is replaced without one.
TEST(TextFiles, ABakFileGetsNoBackupOfItself) {
  test::EditorFixture f;
  f.dir.Write("ALT.BAK", "alt\r\n");
  f.SetText({"neu"});
  f.ed.state.documentName = platform::CurrentDirectory() + "/ALT.BAK";
  f.hui.terminal.PushText("\r");
  ASSERT_TRUE(editor::SaveText(f.ed, false, 1, 1, editor::FileFormat::Text));
  EXPECT_EQ(f.dir.Read("ALT.BAK"), "neu\r\n");
  EXPECT_FALSE(f.dir.Exists("ALT.$$S"));
  std::vector<std::string> names;  // the document, the pick list and the document's lock
  for (const auto& e : std::filesystem::directory_iterator(f.dir.Path()))
    names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before comparing. Comparing
  // the whole list also catches a stray working file.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".~lock.ALT.BAK#", "ALT.BAK", "RA-ZODO.PCK"}));
}

TEST(TextFiles, AFullMemoryEndsTheLoadWithBothMessages) {
  // Room for the line table, the reserve and a few lines only.
  test::EditorFixture f(200000);
  std::string bytes;
  // 5000 lines of at least 47 characters need over 235000 bytes, more than the 200000 given to the
  // fixture.
  for (int i = 0; i < 5000; ++i)
    bytes += "Eine Zeile Text, die Speicher braucht, Nummer " + std::to_string(i) + "\r\n";
  f.dir.Write("GROSS.TXT", bytes);
  f.hui.RecordFrames();
  // Two messages follow each other, first the full memory and then the incomplete load, and each
  // takes one Return.
  for (int message = 0; message < 2; ++message) {
    f.hui.terminal.PushIdle(1);  // each box is seen before its key comes
    f.hui.terminal.PushText("\r");
  }
  editor::LoadText(f.ed, "GROSS.TXT");
  EXPECT_TRUE(f.hui.Showed("Textspeicher voll!"));
  EXPECT_TRUE(f.hui.Showed("GROSS.TXT konnte nicht ganz geladen werden"));
  EXPECT_GT(f.ed.store.highest, 100);
  EXPECT_LT(f.ed.store.highest, 5000);
  // Numbering starts at 0, so line n must hold the number n - 1. The last line kept is therefore
  // whole, and none before it was skipped.
  EXPECT_EQ(
      f.ed.store.Stored(f.ed.store.highest),
      "Eine Zeile Text, die Speicher braucht, Nummer " + std::to_string(f.ed.store.highest - 1));
  EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);
}

}  // namespace
