#include "platform/dos_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

void Write(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A scratch directory whose own name has mixed case, made the current one.
class DosNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = root_.Path() / "MixedDir";
    fs::create_directory(dir_);
    fs::current_path(dir_);
    cwd_ = CurrentDirectory();

    Write("BRIEF.TXT", "neu");
    Write("Notiz.txt", "notiz");
    Write("a.txt", "klein");
    Write("A.TXT", "gross");
    Write("BRÜDER.TXT", "umlaut");  // a UTF-8 name on disk
    fs::create_directory("Briefe");
    Write("Briefe/Antwort.TXT", "antwort");
  }
  test::TempDirectory root_;
  fs::path dir_;
  std::string cwd_;
};

TEST_F(DosNamesTest, ManyNamesAreFoundInOneLookAsEachOnItsOwn) {
  const std::vector<std::string> names = {"brief.txt", "NOTIZ.TXT",     "a.txt",
                                          "A.TXT",     "a.TXT",         "neu.txt",
                                          "BRIEFE",    "brüder.txt"_cp, "brief.txt"};
  const std::vector<std::string> inDirectory = {"BRIEF.TXT", "Notiz.txt",     "a.txt",
                                                "A.TXT",     "A.TXT",         "",
                                                "Briefe",    "BRÜDER.TXT"_cp, "BRIEF.TXT"};
  // The directory as given, and as the names found begin.
  const std::pair<std::string, std::string> directories[] = {
      {"", ""}, {cwd_ + "/", cwd_ + "/"}, {"../mixeddir/", "../MixedDir/"}};
  for (const auto& [directory, prefix] : directories) {
    SCOPED_TRACE(directory);
    const std::vector<std::string> found = FindInDirectory(directory, names);
    ASSERT_EQ(found.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (inDirectory[i].empty()) {
        EXPECT_EQ(found[i], "") << names[i];
        continue;
      }
      EXPECT_EQ(found[i], prefix + inDirectory[i]) << names[i];
      EXPECT_EQ(found[i], ResolveName(directory + names[i]));
    }
  }
  EXPECT_EQ(FindInDirectory("fehlt/", {"BRIEF.TXT"}), std::vector<std::string>{""});
}

TEST_F(DosNamesTest, NamesAreFoundExactlyFirstThenIgnoringCase) {
  const struct {
    std::string given, found;
  } cases[] = {
      {"brief.txt", "BRIEF.TXT"},
      {"BRIEF.TXT", "BRIEF.TXT"},
      {"NOTIZ.TXT", "Notiz.txt"},
      {"briefe/antwort.txt", "Briefe/Antwort.TXT"},
      {"BRIEFE/", "Briefe/"},
      {"a.txt", "a.txt"},  // both spellings exist: each finds itself
      {"A.TXT", "A.TXT"},
      {"a.TXT", "A.TXT"},  // neither exactly: the first in byte order
      {"brüder.txt"_cp, "BRÜDER.TXT"_cp},
      {"neu.txt", "neu.txt"},
      {"briefe/neu.txt", "Briefe/neu.txt"},
      {"fehlt/brief.txt", "fehlt/brief.txt"},
      {"./briefe/../brief.txt", "./Briefe/../BRIEF.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveName(c.given), c.found) << c.given;

  // A whole path, its directories spelt in another case, too.
  std::string upper = UpperCaseGerman(cwd_) + "/brief.txt";
  EXPECT_EQ(ResolveName(upper), cwd_ + "/BRIEF.TXT");
  EXPECT_EQ(Read(NativePath(upper)), "neu");
}

TEST(DosNamesLarge, ALargeDirectoryFindsWhatASmallOneFinds) {
  // The same names in a small directory, read whole, and in one of 12 000
  // entries, where the spellings of a short ASCII name are looked up one by
  // one.
  test::TempDirectory root;
  const struct {
    std::string asked, found;  // CP437; "" when nothing matches
  } cases[] = {
      {"RA-ZODO.CFG", "Ra-Zodo.Cfg"},  // two spellings: the first in byte order
      {"ra-zodo.cfg", "ra-zodo.cfg"},
      {"link.txt", "Link.TXT"},        // a dangling link is there all the same
      {"X-Y.Z", "x-y.z"},
      {"brüder.txt"_cp, "BRÜDER.TXT"_cp},            // beyond ASCII: read whole
      {"BRIEFVORLAGE.TXT", "Briefvorlage.txt"},      // eleven letters: read whole
      {"fehlt.cfg", ""},
  };
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "large" : "small");
    const fs::path d = root.Path() / (large ? "gross" : "klein");
    fs::create_directory(d);
    for (const char* name : {"ra-zodo.cfg", "Ra-Zodo.Cfg", "x-y.z", "Briefvorlage.txt"})
      Write(d / name, "");
    Write(d / "BRÜDER.TXT", "");  // UTF-8 on disk
    fs::create_symlink("nirgends", d / "Link.TXT");
    for (int i = 0; large && i < 12000; ++i) Write(d / ("f" + std::to_string(i) + ".txt"), "");
    struct stat st {};
    ASSERT_EQ(::stat(d.c_str(), &st), 0);
    // 512 spellings of RA-ZODO.CFG: looked up one by one from 256 KB on.
    if (large) {
      ASSERT_GE(st.st_size, 256 * 1024) << "not large enough to matter";
    }
    const std::string dir = NameFromNative(d.string()) + "/";
    for (const auto& c : cases) {
      EXPECT_EQ(ResolveName(dir + c.asked), dir + (c.found.empty() ? c.asked : c.found))
          << c.asked;
    }
    EXPECT_EQ(OtherSpellings(dir + "ra-zodo.cfg"),
              std::vector<std::string>{d.string() + "/Ra-Zodo.Cfg"});
  }
}

TEST_F(DosNamesTest, FileExistsOnlyForReadableFiles) {
  const struct {
    std::string name;
    bool exists;
  } cases[] = {{"", false},       {"brief.txt", true},  {"Briefe/ANTWORT.txt", true},
               {"briefe", false}, {"fehlt.txt", false}, {"brüder.txt"_cp, true}};
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
  EXPECT_TRUE(DirectoryExists("BRIEFE"));
  EXPECT_FALSE(DirectoryExists("brief.txt"));
  EXPECT_EQ(FileSize("brief.txt"), 3u);
  EXPECT_EQ(FileSize("fehlt.txt"), 0u);
  EXPECT_EQ(FileSize("briefe"), 0u);
}

TEST_F(DosNamesTest, MakeFullPathKeepsDirectoriesAndExistingNames) {
  const struct {
    std::string given, full;
  } cases[] = {
      {"brief.txt", cwd_ + "/BRIEF.TXT"},
      {"notiz.txt", cwd_ + "/Notiz.txt"},  // an existing file keeps its case
      {"neu.txt", cwd_ + "/NEU.TXT"},      // a new one is upper-cased
      {"brüder2.txt"_cp, cwd_ + "/BRÜDER2.TXT"_cp},
      {"briefe/antwort.txt", "Briefe/Antwort.TXT"},  // with a directory: as it is on disk
      {std::string(100, 'x'), cwd_ + "/" + std::string(79, 'X')},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeFullPath(c.given), c.full) << c.given;
  EXPECT_NE(cwd_.find("MixedDir"), std::string::npos);
}

TEST_F(DosNamesTest, AFullPathDeeperThanDosAllowedIsNotCut) {
  fs::path deep = dir_ / std::string(40, 'd') / std::string(40, 'e');
  fs::create_directories(deep);
  fs::current_path(deep);
  const std::string full = MakeFullPath("neu.txt");
  EXPECT_GT(full.size(), kMaxFileName);
  EXPECT_EQ(full, deep.string() + "/NEU.TXT");
  Write(deep / "NEU.TXT", "x");
  EXPECT_TRUE(FileExists(full));
  EXPECT_EQ(FileSize(full), 1u);
}

TEST_F(DosNamesTest, TheBackupNameKeepsTheNamesCaseAndAnExistingBackupsSpelling) {
  Write("Brief.Bak", "alt");
  Write("brief.bak", "älter");
  Write("plan.bak.txt", "plan");
  fs::create_directory("Archiv.bak");
  Write("Archiv.bak/Text.txt", "text");
  const struct {
    std::string name, backup;
  } cases[] = {
      {"brief.txt", "Brief.Bak"},  // the first spelling on disk
      {"NOTIZ.TXT", "Notiz.BAK"},  // the name's own case, the program's extension
      {"alt.bak", ""},             // a backup gets no backup of itself
      {"plan.bak.txt", ""},
      {"archiv.bak/text.txt", "Archiv.bak/Text.BAK"},  // only the file's own name counts
  };
  for (const auto& c : cases) EXPECT_EQ(BackupName(c.name), c.backup) << c.name;
  EXPECT_EQ(OtherSpellings("Brief.Bak"), std::vector<std::string>{"brief.bak"});
  EXPECT_EQ(OtherSpellings("briefe"), std::vector<std::string>{});  // a directory is no spelling
}

TEST_F(DosNamesTest, DeleteFileFindsTheFileAndLeavesDirectories) {
  DeleteFile("brief.txt");
  EXPECT_FALSE(fs::exists("BRIEF.TXT"));
  DeleteFile("fehlt.txt");
  DeleteFile("briefe");
  EXPECT_TRUE(fs::is_directory("Briefe"));
  DeleteFile("");
  EXPECT_TRUE(fs::exists("Notiz.txt"));
}

TEST(DosNameParts, ExtensionFileNameAndDirectory) {
  const struct {
    std::string path, withoutExtension, fileName, directory;
  } cases[] = {
      {"brief.txt", "brief", "brief.txt", ""},
      {"brief", "brief", "brief", ""},
      {"a/b.txt", "a/b", "b.txt", "a/"},
      {"dir.v1/readme", "dir.v1/readme", "readme", "dir.v1/"},  // the dot is the directory's
      {"/x/a.b.c", "/x/a.b", "a.b.c", "/x/"},
      {"/x/y.z/", "/x/y.z/", "", "/x/y.z/"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithoutExtension(c.path), c.withoutExtension) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.fileName) << c.path;
    EXPECT_EQ(DirectoryPart(c.path), c.directory) << c.path;
  }
}

}  // namespace
