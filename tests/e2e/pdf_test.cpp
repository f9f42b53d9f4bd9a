// ra-zodo --pdf: a document rendered through a model driver to a PDF file,
// read back with poppler's tools (pdftotext, pdffonts, pdfinfo, pdftoppm).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_session.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

struct Output {
  int code = -1;
  std::string text;
};

// Runs a command line (names of the test's own, no quoting needed) and
// takes its standard output.
Output Shell(const std::string& command) {
  Output out;
  FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.text.append(buf, n);
  const int status = ::pclose(p);
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

bool HavePoppler() {
  return Shell("pdftotext -v").code == 0 || Shell("command -v pdftotext").code == 0;
}

std::string Program() {
  return e2e::ProgramPath();
}

// A letter using every dot command, then numbered lines up to `lines`.
std::string Letter(int lines) {
  const std::string mark = "\xff\r\n";
  std::string t = ".INSehr geehrte Frau M\x81ller," + mark;
  t += "hier .BFfett.EF, .BUunter.EU, .BIkursiv.EI, .BGdoppelt.EG," + mark;
  t += ".BEelite.EE .BSschmal.ES .BDbreit.ED .BAa.EA" + mark;
  t += "\xc9\xcd\xcd\xbb \xb3 \x15 \xc8\xcd\xcd\xbc" + mark;
  for (int i = 5; i <= lines; ++i) t += "L" + std::to_string(i) + mark;
  return t;
}

int Pages(const std::string& pdf) {
  const std::string info = Shell("pdfinfo " + pdf).text;
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

TEST(PdfCommand, EveryDotCommandIsRenderedOntoItsPages) {
  if (!HavePoppler()) GTEST_SKIP() << "pdftotext fehlt (Paket poppler-utils)";
  test::TempDirectory dir;
  dir.Write("BRIEF.TXT", Letter(70));
  const std::string pdf = (dir.Path() / "brief.pdf").string();
  ASSERT_EQ(Shell(Program() + " --pdf " + pdf + " " + (dir.Path() / "BRIEF.TXT").string() +
                  " --driver epson9")
                .code,
            0);

  const std::string text = Shell("pdftotext -layout " + pdf + " -").text;
  const std::string firstPage = text.substr(0, text.find('\f'));
  EXPECT_NE(firstPage.find("Sehr geehrte Frau Müller,"), std::string::npos) << text;
  EXPECT_NE(firstPage.find("hier fett, unter, kursiv, doppelt,"), std::string::npos) << text;
  EXPECT_NE(firstPage.find("╔══╗ │ § ╚══╝"), std::string::npos) << text;
  EXPECT_NE(firstPage.find("L66\n"), std::string::npos) << text;
  EXPECT_EQ(firstPage.find("L67"), std::string::npos) << text;
  EXPECT_NE(text.find("L67"), std::string::npos) << text;

  const std::string fonts = Shell("pdffonts " + pdf).text;
  EXPECT_NE(fonts.find("Mono-Bold"), std::string::npos) << fonts;
  EXPECT_TRUE(fonts.find("Mono-Oblique") != std::string::npos ||
              fonts.find("Mono-Italic") != std::string::npos)
      << fonts;

  // Page 1 as a picture, kept beside the tests for a look.
  const fs::path artifacts = fs::path(Program()).parent_path() / "tests" / "artifacts";
  fs::create_directories(artifacts);
  const fs::path png = artifacts / "pdf-seite-1";
  ASSERT_EQ(Shell("pdftoppm -r 60 -f 1 -l 1 -singlefile -png " + pdf + " " + png.string()).code, 0);
  EXPECT_GT(fs::file_size(png.string() + ".png"), 1000u);
}

// Sheets follow the driver's paper length less the perforation: epson9 puts
// 66 document lines on a sheet of 72, hpii 64 on a sheet of 64.
TEST(PdfCommand, ThePageCountFollowsPaperLengthAndPerforation) {
  if (!HavePoppler()) GTEST_SKIP() << "pdfinfo fehlt (Paket poppler-utils)";
  struct Case {
    const char* driver;
    int lines, pages;
  };
  for (const Case& c :
       {Case{"epson9", 66, 1}, Case{"epson9", 67, 2}, Case{"hpii", 64, 1}, Case{"hpii", 129, 3}}) {
    test::TempDirectory dir;
    dir.Write("B.TXT", Letter(c.lines));
    const std::string pdf = (dir.Path() / "b.pdf").string();
    ASSERT_EQ(Shell(Program() + " --pdf " + pdf + " " + (dir.Path() / "B.TXT").string() +
                    " --driver " + c.driver)
                  .code,
              0)
        << c.driver;
    EXPECT_EQ(Pages(pdf), c.pages) << c.driver << " " << c.lines;
  }
}

// The driver and the paper come from where the program itself keeps its
// settings: the user's settings directory, unless the current directory holds
// an RA-ZODO.CFG. 65 lines fill one sheet of epson9 and two of hpii.
TEST(PdfCommand, TheSettingsAreReadWhereTheProgramKeepsThem) {
  if (!HavePoppler()) GTEST_SKIP() << "pdfinfo fehlt (Paket poppler-utils)";
  struct Case {
    const char* here;  // driver named by an RA-ZODO.CFG in the current directory
    int pages;
    const char* size;
  };
  for (const Case& c : {Case{nullptr, 2, "612 x 792"}, Case{"epson9", 1, "595"}}) {
    test::TempDirectory dir;
    const fs::path user = dir.Path() / "config" / "ra-zodo";
    fs::create_directories(user);
    dir.Write("config/ra-zodo/RA-ZODO.CFG", "hpii\r\n");
    dir.Write("config/ra-zodo/RA-ZODO.PORTS", "PAPER = Letter\n");
    if (c.here) dir.Write("RA-ZODO.CFG", std::string(c.here) + "\r\n");
    dir.Write("B.TXT", Letter(65));
    const std::string d = dir.Path().string();
    ASSERT_EQ(Shell("cd " + d + " && XDG_CONFIG_HOME=" + d + "/config " + Program() +
                    " --pdf b.pdf B.TXT")
                  .code,
              0);
    EXPECT_EQ(Pages(d + "/b.pdf"), c.pages) << (c.here ? c.here : "");
    EXPECT_NE(Shell("pdfinfo " + d + "/b.pdf").text.find("Page size:       " + std::string(c.size)),
              std::string::npos)
        << (c.here ? c.here : "");
  }
}

TEST(PdfCommand, ExitCodesSayWhatWentWrong) {
  test::TempDirectory dir;
  dir.Write("DOK.TXT", "Text\r\n");
  const std::string d = dir.Path().string();
  struct Case {
    std::string arguments;
    int code;
  };
  const std::vector<Case> cases = {
      {"--pdf " + d + "/a.pdf " + d + "/DOK.TXT", 0},
      {"--pdf " + d + "/a.pdf " + d + "/FEHLT.TXT", 1},
      {"--pdf " + d + "/a.pdf", 2},
      {"--pdf " + d + "/a.pdf " + d + "/DOK.TXT " + d + "/DOK.TXT", 2},
      {"--pdf " + d + "/a.pdf " + d + "/DOK.TXT --driver keiner", 2},
      {"--pdf " + d + "/fehlt/a.pdf " + d + "/DOK.TXT", 2},
      {"--pdf " + d + "/a.pdf " + d + "/DOK.TXT --unbekannt", 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shell("cd " + d + " && " + Program() + " " + c.arguments).code, c.code)
        << c.arguments;
  const Output help = Shell(Program() + " --help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.text.find("--pdf AUSGABE.pdf DOKUMENT"), std::string::npos) << help.text;
}

}  // namespace
