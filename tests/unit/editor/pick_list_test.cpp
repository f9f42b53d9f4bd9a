/*
 * Checks the list of recently used documents, both as bytes and as the file RecordDocument keeps
 * up to date. Loading or saving a document changes that file, and the tests read it back with
 * ReadPickList, newest entry first. A load of a known document also copies its stored position
 * into the editor's state, whereas a save copies the state into the list.
 */
#include "editor/pick_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/editor_fixture.h"

namespace {

TEST(PickList, RecordLayoutIs118BytesLittleEndian) {
  editor::PickList list;
  list[0] = {"C:/TEXTE/BRIEF.TXT", "Brief an Meier", 10, 70, 12, 300, true, false};
  std::string bytes = editor::EncodePickList(list);
  // Fifteen records of 118 bytes, written in full even when only the first is in use.
  ASSERT_EQ(bytes.size(), 1770u);
  EXPECT_EQ(bytes[0], 18);
  EXPECT_EQ(bytes.substr(1, 18), "C:/TEXTE/BRIEF.TXT");
  EXPECT_EQ(bytes[80], 14);
  EXPECT_EQ(uint8_t(bytes[111]), 10);
  EXPECT_EQ(uint8_t(bytes[112]), 70);
  EXPECT_EQ(uint8_t(bytes[113]), 12);
  // 300 is 1 * 256 + 44, so 44 comes first and then 1. A single byte could not hold line numbers
  // above 255.
  EXPECT_EQ(uint8_t(bytes[114]), 300 & 0xFF);
  EXPECT_EQ(uint8_t(bytes[115]), 300 >> 8);
  EXPECT_EQ(bytes[116], 1);
  EXPECT_EQ(bytes[117], 0);
  auto back = editor::DecodePickList(bytes);
  EXPECT_EQ(back[0].name, list[0].name);
  EXPECT_EQ(back[0].cursorLine, 300);
  EXPECT_TRUE(back[1].Empty());
  // A short file gives what it holds, no more.
  auto partial = editor::DecodePickList(bytes.substr(0, 200));
  // 200 bytes are one whole record and 82 bytes of the second.
  EXPECT_EQ(partial[0].name, list[0].name);
  EXPECT_TRUE(partial[1].Empty());
}

TEST(PickList, LoadMovesToTheTopAndRestoresTheState) {
  test::EditorFixture f;
  for (int i = 1; i <= 5; ++i) {
    f.ed.state.cursorLine = i * 10;
    editor::RecordDocument(f.ed, "/t/DOK" + std::to_string(i) + ".TXT", editor::PickMode::Load);
  }
  auto list = editor::ReadPickList();
  // The last load stands first, so the order is 5, 4, 3, 2, 1 and index 3 is DOK2.
  EXPECT_EQ(list[3].name, "/t/DOK2.TXT");
  // Set to another value, so that the 20 expected below can only come from the stored entry.
  f.ed.state.cursorLine = 1;
  editor::RecordDocument(f.ed, "/t/DOK2.TXT", editor::PickMode::Load);
  EXPECT_EQ(f.ed.state.cursorLine, 20);
  list = editor::ReadPickList();
  EXPECT_EQ(list[0].name, "/t/DOK2.TXT");
  EXPECT_EQ(list[1].name, "/t/DOK5.TXT");
  // DOK2 left its old place when it moved up; the list is now 2, 5, 4, 3, 1 and still has five
  // entries.
  EXPECT_EQ(list[4].name, "/t/DOK1.TXT");
  EXPECT_TRUE(list[5].Empty());
}

TEST(PickList, TheSixteenthDocumentPushesTheOldestOut) {
  test::EditorFixture f;
  for (int i = 1; i <= 16; ++i) editor::RecordDocument(f.ed, "D" + std::to_string(i), editor::PickMode::Load);
  auto list = editor::ReadPickList();
  EXPECT_EQ(list[0].name, "D16");
  // Index 14 is the last of the fifteen places, and D1 no longer has one.
  EXPECT_EQ(list[14].name, "D2");
}

TEST(PickList, WorkFilesAreNotRecorded) {
  test::EditorFixture f;
  editor::RecordDocument(f.ed, "/t/MAIL.$$$", editor::PickMode::Save);
  EXPECT_FALSE(f.dir.Exists(editor::kPickListFile));
}

TEST(PickList, SaveOfAKnownDocumentKeepsItsTextAndStoresTheState) {
  test::EditorFixture f;
  editor::PickList list;
  list[0] = {"/t/A.TXT", "Angebot", 5, 60, 1, 1, true, true};
  editor::WritePickList(list);
  f.ed.state.cursorLine = 77;
  editor::RecordDocument(f.ed, "/t/A.TXT", editor::PickMode::Save);  // no question asked
  auto back = editor::ReadPickList();
  EXPECT_EQ(back[0].identification, "Angebot");
  EXPECT_EQ(back[0].cursorLine, 77);
}

}  // namespace

namespace {

TEST(PickList, StaysInTheStartDirectoryWhenTheFileBoxMovedAway) {
  test::EditorFixture f;
  std::filesystem::create_directory(f.dir.Path() / "texte");
  // Changes the directory of the whole process after the fixture was set up, as a change of
  // directory in the file box would.
  std::filesystem::current_path(f.dir.Path() / "texte");
  editor::RecordDocument(f.ed, "/t/B.TXT", editor::PickMode::Load);
  EXPECT_TRUE(f.dir.Exists(editor::kPickListFile));
  EXPECT_FALSE(f.dir.Exists(std::string("texte/") + editor::kPickListFile));
}

}  // namespace
