// Documents in the forms of a Linux system: UTF-8, LF line ends, paragraphs
// as blocks of lines between empty lines — loaded, edited and saved back in
// their own form, byte for byte.
#include <gtest/gtest.h>

#include "editor/editor_screen.h"
#include "editor/text_files.h"
#include "editor/text_form.h"
#include "platform/cp437.h"
#include "support/editor_fixture.h"

namespace {

const std::string M(1, editor::kParagraphMark);

std::string StatusRow(const test::EditorFixture& f) {
  return test::Row(f.hui.ui.screen, 1);
}

TEST(TextForms, EachFormIsLoadedEditedAndSavedBackInItsOwnForm) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> lines;  // as the editor holds them (CP437)
    const char* label;               // in the status line
    int standIns;                    // characters CP437 lacks
    std::string saved;               // after a line "Neu ä" was put before line 1
  } cases[] = {
      {"CP437, CR LF",
       "Gr\x81\xE1"
       "e" +
           M + "\r\n\r\nZwei\r\n",
       {"Grüße"_cp + M, "", "Zwei"},
       "",
       0,
       "Neu \x84\r\nGr\x81\xE1"
       "e" +
           M + "\r\n\r\nZwei\r\n"},
      {"UTF-8, LF",
       "Grüße\nan alle\n\nZweiter Absatz\n",
       {"Grüße"_cp, "an alle" + M, "", "Zweiter Absatz" + M},
       "UTF-8",
       0,
       "Neu ä\nGrüße\nan alle\n\nZweiter Absatz\n"},
      {"UTF-8 with BOM, CR LF",
       "\xEF\xBB\xBF§ 5 Ärger\r\n",
       {"§ 5 Ärger"_cp + M},
       "U8CRLF",
       0,
       "\xEF\xBB\xBFNeu ä\r\n§ 5 Ärger\r\n"},
      {"UTF-8 with €",
       "5 €, „gut“ – ja…\n",
       {"5 ¿, ¿gut¿ ¿ ja¿"_cp + M},
       "UTF-8",
       5,
       "Neu ä\n5 ¿, ¿gut¿ ¿ ja¿\n"},
      {"LF, paragraphs between blank lines",
       "eins\nzwei  \n   \n\ndrei\n",
       {"eins", "zwei" + M, "", "", "drei" + M},
       "UTF-8",
       0,
       "Neu ä\neins\nzwei\n\n\ndrei\n"},
      {"CP437, LF, with marks",
       "\x84" + M + "\nb\n",
       {"\x84" + M, "b"},
       "LF",
       0,
       "Neu \x84\n\x84" + M + "\nb\n"},
      {"binary",
       std::string("\x00\x80\x81\n\xC3(\x07\n\x02", 9),
       {std::string("\x00\x80\x81", 3), "\xC3(\x07", "\x02" + M},
       "LF",
       0,
       std::string("Neu \x84\n\x00\x80\x81\n\xC3(\x07\n\x02\n", 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::EditorFixture f;
    f.dir.Write("DOK.TXT", c.file);
    f.hui.terminal.PushKey(13);  // the load's notice, where there is one
    editor::LoadText(f.ed, "DOK.TXT");
    EXPECT_EQ(f.Text(), c.lines);
    EXPECT_EQ(f.ed.standIns, c.standIns);
    editor::DrawStatusLine(f.ed);
    EXPECT_EQ(StatusRow(f).substr(42, 6), (std::string(c.label) + "      ").substr(0, 6))
        << StatusRow(f);
    f.ed.store.InsertLines(1, 1);
    f.ed.store.Put(1, "Neu ä"_cp);
    if (c.standIns > 0) f.hui.terminal.PushText("j");  // saving over them asks
    ASSERT_TRUE(editor::SaveAll(f.ed));
    EXPECT_EQ(f.dir.Read("DOK.TXT"), c.saved);
    EXPECT_EQ(f.dir.Read("DOK.BAK"), c.file);
  }
}

TEST(TextForms, AFileTakenInPiecesHasTheFormOfTheWhole) {
  const editor::TextForm linux = editor::TextForm::Linux(), dos = editor::TextForm::Dos();
  const struct {
    std::string bytes;
    editor::TextForm fallback;
  } cases[] = {
      {"Gr\x81\xE1" "e" + M + "\r\n\r\nZwei\r\n", dos},
      {"Grüße\nan alle\n", dos},
      {"\xEF\xBB\xBF§ 5 Ärger\r\n", dos},
      {"5 €, „gut“ – ja… 😀\r\nx", dos},
      {"nur ASCII\r\nund mehr\r\n", linux},
      {"nur ASCII\nund mehr\n", dos},
      {"ohne Zeilenende ä", linux},
      {"ohne Zeilenende", dos},
      {"abgeschnitten \xE2\x82", dos},
      {"vor Strg-Z ä\r\n\x1A\x81 danach", dos},
      {"Strg-Z \x1A" + M, linux},
      {"ungültig \xC0\xAF und \xED\xA0\x80\n", dos},
      {"LF \x81\nMarke sp\x84ter" + M, dos},
      {std::string("\x00\x80\x81\n\xC3(\x07\n\x02", 9), dos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const editor::TextForm whole = editor::DetectTextForm(c.bytes, c.fallback);
    for (std::size_t piece = 1; piece <= 5; ++piece) {
      for (std::size_t first = 0; first <= c.bytes.size(); ++first) {
        editor::TextFormProbe probe(c.fallback);
        std::string_view rest = c.bytes;
        bool more = probe.Feed(rest.substr(0, first));
        rest.remove_prefix(first);
        while (more && !rest.empty()) {
          more = probe.Feed(rest.substr(0, piece));
          rest.remove_prefix(std::min(piece, rest.size()));
        }
        ASSERT_EQ(probe.Form(), whole) << "first piece " << first << ", then " << piece;
      }
    }
  }
  // A German text in the program's own form is known from its first line.
  editor::TextFormProbe probe(linux);
  EXPECT_FALSE(probe.Feed("Gr\x81\xE1" "e\r\nund viel mehr"));
  EXPECT_EQ(probe.Form(), dos);
}

TEST(TextForms, LargeDocumentsLoadTheSameFromTheFileOrConverted) {
  // Lines across the reader's buffers, the deciding byte far into the file:
  // the program's own form goes straight from the file into the text, a
  // UTF-8 text is converted.
  std::string ascii, lines8;
  std::vector<std::string> expected;
  for (int i = 1; i <= 3000; ++i) {
    const std::string line = "Zeile " + std::to_string(i) + std::string(std::size_t(i % 97), '-');
    ascii += line + "  \r\n";
    expected.push_back(line);
  }
  const struct {
    const char* what;
    std::string file;
    std::string last;  // the file's last line as held (CP437)
    const char* label;
  } cases[] = {
      {"CP437, all ASCII but the end", ascii + "Ende \x81" + M + "\r\n", "Ende ü"_cp + M, ""},
      {"UTF-8, all ASCII but the end", ascii + "Ende ü\r\n", "Ende ü"_cp + M, "U8CRLF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::EditorFixture f;
    f.dir.Write("DOK.TXT", c.file);
    editor::LoadText(f.ed, "DOK.TXT");
    std::vector<std::string> want = expected;
    want.push_back(c.last);
    std::vector<std::string> got = f.Text();
    if (std::string(c.label) == "U8CRLF") {
      // Blocks between empty lines: the one paragraph ends on the last line.
      ASSERT_EQ(got.size(), want.size());
      EXPECT_EQ(got.back(), want.back());
      got.pop_back();
      want.pop_back();
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(f.ed.form.utf8, std::string(c.label) == "U8CRLF");
  }
}

TEST(TextForms, LoadingTellsOfMissingCharactersAndSavingOverThemAsksFirst) {
  for (char answer : {'n', 'j'}) {
    test::EditorFixture f;
    const std::string file = "Titel\n\nPreis 5 €\n„gut“\n";
    f.dir.Write("PREIS.TXT", file);
    f.hui.terminal.PushKey(13);
    editor::LoadText(f.ed, "preis.txt");
    EXPECT_EQ(f.ed.ui.dialogs.messageBox.Line(1),
              "3 Zeichen fehlen im Zeichensatz und stehen als ¿ (das erste in Zeile 3)."_cp);
    EXPECT_EQ(f.ed.store.Stored(3), "Preis 5 ¿"_cp);
    // Saved elsewhere, the file itself is not touched: no question.
    f.hui.terminal.PushText(std::string("\x19") + "ANDERS.TXT\r" + "Anders\r");
    ASSERT_TRUE(editor::SaveText(f.ed, true, 1, f.ed.store.highest, editor::FileFormat::Text));
    EXPECT_EQ(f.dir.Read("ANDERS.TXT"), "Titel\n\nPreis 5 ¿\n¿gut¿\n");
    // Over the file that held them, only after "Ja"; the backup keeps them.
    f.hui.terminal.PushText(std::string("\x19") + "preis.txt\r" + "j" + answer);
    const bool saved =
        editor::SaveText(f.ed, true, 1, f.ed.store.highest, editor::FileFormat::Text);
    EXPECT_EQ(f.ed.ui.dialogs.questionBox.Line(0),
              "PREIS.TXT enthält 3 Zeichen, die der Zeichensatz nicht kennt;"_cp);
    EXPECT_EQ(f.ed.ui.dialogs.questionBox.Line(1),
              "gespeichert stehen sie als ¿, die bisherige Fassung bleibt in PREIS.BAK."_cp);
    EXPECT_EQ(saved, answer == 'j');
    EXPECT_EQ(f.dir.Read("PREIS.TXT"), answer == 'j' ? "Titel\n\nPreis 5 ¿\n¿gut¿\n" : file);
    if (answer == 'j') {
      EXPECT_EQ(f.dir.Read("PREIS.BAK"), file);
    }
    EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);
  }
}

TEST(TextForms, ABlockFileIsReadInEitherFormAndWrittenInTheDocuments) {
  test::EditorFixture f;
  f.SetText({"oben" + M, "unten" + M});
  f.dir.Write("DOS.TXT", "\x84rger" + M + "\r\n");
  f.dir.Write("LINUX.TXT", "Ärger\nmit €\n");
  f.hui.terminal.PushText("LINUX.TXT\r");
  f.hui.terminal.PushKey(13);  // the notice of the "€"
  f.ed.state.cursorLine = 2;
  editor::LoadBlock(f.ed);
  EXPECT_EQ(f.ed.ui.dialogs.messageBox.Line(1),
            "Ein Zeichen fehlt im Zeichensatz und steht als ¿ (in Zeile 3)."_cp);
  f.hui.terminal.PushText(
      "\x19"
      "DOS.TXT\r");
  f.ed.state.cursorLine = 1;
  editor::LoadBlock(f.ed);
  EXPECT_EQ(f.Text(), (std::vector<std::string>{"\x84rger" + M, "oben" + M, "\x8Erger",
                                                "mit ¿"_cp + M, "unten" + M}));
  // ^K W of a UTF-8 document writes UTF-8.
  f.ed.form = editor::TextForm::Linux();
  f.hui.terminal.PushText(
      "\x19"
      "BLOCK.TXT\r");
  ASSERT_TRUE(editor::SaveText(f.ed, true, 3, 4, editor::FileFormat::Text));
  EXPECT_EQ(f.dir.Read("BLOCK.TXT"), "Ärger\nmit ¿\n");
}

// What a UTF-8 character becomes: a byte that is written back as the same
// character, else the stand-in. The paragraph mark's byte (a non-breaking
// blank in CP437) and the symbols CP437 shows for control bytes would not be.
TEST(TextForms, CharactersAreKeptOnlyWhereTheyComeBackTheSame) {
  struct Case {
    char32_t c;
    int byte;  // -1: the stand-in
  } cases[] = {
      {U'a', 'a'},     {U'\u00E4', 0x84}, {U'\u00A7', 21}, {U'\u00B6', 20}, {U'\t', 9},
      {U'\x1B', 27},   {U'\x14', -1},     {U'\x15', -1},   {U'\u00A0', -1}, {U'\u263A', -1},
      {U'\u2302', -1}, {U'\x7F', 127},    {U'\u20AC', -1}, {U'\u2013', -1}, {U'\u2500', 0xC4},
  };
  for (const Case& c : cases) {
    char b = 0;
    const bool kept = editor::CharFromUnicode(c.c, b);
    EXPECT_EQ(kept ? int(uint8_t(b)) : -1, c.byte) << std::hex << unsigned(c.c);
    if (kept) {
      const std::string line = editor::EncodeLine(std::string(1, b), editor::TextForm::Linux());
      std::string expected;
      platform::AppendUtf8(expected, c.c);
      EXPECT_EQ(line, expected + "\n") << std::hex << unsigned(c.c);
    }
  }
}

TEST(TextForms, TheFormOfNewDocumentsIsASetting) {
  struct Case {
    std::string settings;
    editor::TextForm form;
    std::string problems;
  } cases[] = {
      {"", editor::TextForm::Dos(), ""},
      {"# neue Texte\nNEWTEXT = utf-8\n", editor::TextForm::Linux(), ""},
      {"newtext=UTF8", editor::TextForm::Linux(), ""},
      {"NEWTEXT = utf-8\nNEWTEXT = cp437\n", editor::TextForm::Dos(), ""},
      {"NEWTEXT = latin1\n\nFARBE = rot\n", editor::TextForm::Dos(),
       "RA-ZODO.LINUX Zeile 1, RA-ZODO.LINUX Zeile 3"},
  };
  for (const Case& c : cases) {
    std::string problems;
    EXPECT_EQ(editor::ParseTextSettings(c.settings, problems), c.form) << c.settings;
    EXPECT_EQ(problems, c.problems);
  }
  // A document that is not there yet takes it, and so does an empty file.
  test::EditorFixture f;
  f.ed.newTextForm = editor::TextForm::Linux();
  f.dir.Write("LEER.TXT", "");
  for (const char* name : {"NEU.TXT", "LEER.TXT"}) {
    f.ed.form = editor::TextForm::Dos();
    editor::LoadText(f.ed, name);
    EXPECT_EQ(f.ed.form, editor::TextForm::Linux()) << name;
  }
}

}  // namespace
