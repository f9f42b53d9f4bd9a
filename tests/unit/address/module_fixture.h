#pragma once
// The address module on the headless interface, in a temporary directory,
// over a card file VU-ZEV made by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <utility>

#include "address/card_file.h"
#include "address/card_form.h"
#include "address/module.h"
#include "db/database.h"
#include "platform/cp437.h"
#include "support/headless.h"
#include "support/temp_directory.h"
#include "ui/keys.h"

namespace addresstest {

namespace k = ui::key;

// A card with its access code, name and town, and the given mark.
inline address::CardRecord Card(const std::string& code, const std::string& town = "",
                                bool marked = false) {
  address::CardRecord c;
  address::ClearCard(c);
  c.mark.Set(marked ? "*" : " ");
  c.accessCode.Set(code);
  c.name.SetFullWidth("Name " + code);
  c.town.SetFullWidth(town);
  return c;
}

struct ModuleFixture : ::testing::Test {
  ModuleFixture() : db(hui.budget), m(hui.ui, db, printing) {
    hui.RecordFrames();
    db::StartDatabase(db);
    // A failure of the database ends the test's run like the program's.
    m.db.dbErrorHook = [this] { m.cards.Close(); };
  }
  ~ModuleFixture() override { m.cards.Close(); }

  // Creates VU-ZEV with the cards and opens it for the module, the first
  // card current and the card form on the screen.
  void Open(const std::vector<address::CardRecord>& cards) {
    ASSERT_EQ(m.cards.Create(address::ModuleCardFile()), address::OpenResult::kOpened);
    for (const auto& c : cards) ASSERT_TRUE(m.cards.Insert(c));
    m.cards.Rewind();
    m.cards.Next(m.currentCard);
    address::OpenCardForm(hui.ui, m.currentCard);
  }
  // Makes the card of `code` current, as the module leaves it.
  void Current(const std::string& code) { ASSERT_TRUE(m.cards.Find(code, m.currentCard)); }

  // Each key after a moment of idle time, as a person types: the screen is
  // shown before every key and no key is waiting ahead.
  void Keys(std::initializer_list<int> codes) {
    for (int c : codes) {
      hui.terminal.PushIdle(1);
      hui.terminal.PushKey(uint8_t(c), false);
    }
  }
  void Type(const std::string& utf8) {
    for (unsigned char c : platform::Utf8ToCp437(utf8)) {
      hui.terminal.PushIdle(1);
      hui.terminal.PushKey(c, c >= 32);
    }
  }
  // Runs f until it is done or waits for a key the script does not have.
  template <typename F>
  bool Run(F&& f) {
    return test::RunUntilTheScriptEnds(std::forward<F>(f));
  }

  // The access codes of the file in key order, and the marked ones.
  std::vector<std::string> FileCodes() {
    std::vector<std::string> codes;
    address::CardRecord c;
    m.cards.Rewind();
    while (m.cards.Next(c)) codes.push_back(c.accessCode.Text());
    m.cards.Find(m.currentCard.accessCode.Text(), c);
    return codes;
  }
  std::vector<std::string> MarkedCodes() {
    std::vector<std::string> codes;
    std::string code;
    int32_t record = 0;
    m.cards.RewindMarks();
    while (m.cards.NextMark(code, record)) codes.push_back(code);
    return codes;
  }
  std::string Stored(const std::string& code) {
    address::CardRecord c;
    return m.cards.Find(code, c) ? c.mark.Text() : "missing";
  }
  std::string Row(int row) const { return test::Row(hui.ui.screen, row); }
  bool Shows(const std::string& utf8) const {
    for (int r = 1; r <= 25; ++r)
      if (Row(r).find(utf8) != std::string::npos) return true;
    return false;
  }
  // Whether any picture the user was shown held the text.
  bool Showed(const std::string& utf8) const { return hui.Showed(utf8); }
  // The card file as kittwerk check sees it, after the module closed it.
  void ExpectSound() {
    m.cards.Close();
    const auto a = address::AnalyseCardFile(address::ModuleCardFile());
    for (const auto& p : a.dataProblems) ADD_FAILURE() << platform::Cp437ToUtf8(p);
    for (const auto& p : a.indexProblems) ADD_FAILURE() << platform::Cp437ToUtf8(p);
    for (const auto& p : a.marksProblems) ADD_FAILURE() << platform::Cp437ToUtf8(p);
    EXPECT_TRUE(a.Sound());
    EXPECT_TRUE(a.notes.empty());
  }

  test::TempDirectory dir;
  test::HeadlessUi hui;
  db::Database db;
  print::Printing printing{hui.ui};
  address::Module m;
};

}  // namespace addresstest
