// The launcher's error box and exit code for each way the engine can fail
// to start, in the user's language. The texts are written out here in
// full: a box is one block on standard error, titled "Zorrel".
#include <filesystem>
#include <string>
#include <vector>

#include "tests/launcher/launcher_fixture.h"

namespace {

class LaunchErrorBoxTest : public LauncherFixture {};

const std::string kRequires =
    "myapp requires a version 7.1.5 (or compatible) Zorrel Run-Time Engine.  Please contact the vendor of myapp to "
    "correct this problem.";

}  // namespace

TEST_F(LaunchErrorBoxTest, BoxAndExitCodePerFailure) {
  struct Case {
    const char *what;
    const char *engine;  // form of the test engine beside the launcher; "" none, "text" a text file
    int exitCode;
    std::string box;     // without the title line; ENGINE stands for the engine's path
    const char *loaderLine;  // a further line with the loader's text, when not NULL (a part of it)
  };
  const Case cases[] = {
      {"no engine anywhere", "", 126, "Unable to locate the Zorrel Run-Time Engine.\n\n" + kRequires, nullptr},
      {"a library the engine needs is missing", "engine_needs_dep", 126,
       "Unable to locate the Zorrel Run-Time Engine.\n\n" + kRequires, nullptr},
      {"not a shared library", "text", 193,
       "System error 193 while loading the Zorrel Run-Time Engine (ENGINE).\n\n" + kRequires, ""},
      {"a name defined nowhere", "engine_unresolved", 127,
       "System error 127 while loading the Zorrel Run-Time Engine (ENGINE).\n\n" + kRequires,
       "zr_test_name_defined_nowhere"},
      {"no entry point", "engine_no_entry", 127,
       "The version 7.1.5 Zorrel Run-Time Engine (ENGINE) is not compatible with myapp.\n\n" + kRequires, nullptr},
      {"no table and no version note", "engine_no_table", 127,
       "The version \"unknown\" Zorrel Run-Time Engine (ENGINE) is not compatible with myapp.\n\n" + kRequires,
       nullptr},
      {"a version longer than 19 characters", "engine_long_version", 127,
       "The version 7.1.5-preview-build Zorrel Run-Time Engine (ENGINE) is not compatible with myapp.\n\n" +
           kRequires,
       nullptr},
  };
  const std::string engine = root_ + "/app/libzrcore.so";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(engine);
    if (std::string(c.engine) == "text")
      WriteFile(engine, "not a library\n");
    else if (c.engine[0])
      PutEngine(c.engine, "app");
    std::string box = c.box;
    if (const size_t at = box.find("ENGINE"); at != std::string::npos) box.replace(at, 6, engine);
    std::string output;
    EXPECT_EQ(Run({}, &output), c.exitCode) << output;
    const std::string block = "Zorrel\n" + box + "\n";
    ASSERT_EQ(output.compare(0, block.size(), block), 0) << output;
    const std::string rest = output.substr(block.size());
    if (c.loaderLine) {
      EXPECT_NE(rest, "");
      EXPECT_NE(rest.find(c.loaderLine), std::string::npos) << rest;
    } else {
      EXPECT_EQ(rest, "");
    }
  }
}

// The box of a failed load names where the dynamic loader would have found
// the bare name.
TEST_F(LaunchErrorBoxTest, BareNameFoundOnTheLibraryPath) {
  std::filesystem::create_directories(root_ + "/libpath");
  WriteFile(root_ + "/libpath/libzrcore.so", "not a library\n");
  SetEnv("LD_LIBRARY_PATH", root_ + "/nothing:" + root_ + "/libpath");
  std::string output;
  EXPECT_EQ(Run({}, &output), 193) << output;
  EXPECT_NE(output.find("Zorrel Run-Time Engine (" + root_ + "/libpath/libzrcore.so)."), std::string::npos)
      << output;
}

TEST_F(LaunchErrorBoxTest, UserLanguage) {
  struct Case {
    const char *lang;
    std::string box;
  };
  const Case cases[] = {
      {"en_GB.UTF-8", "Unable to locate the Zorrel Run-Time Engine.\n\n" + kRequires},
      // The insert stands in the middle of the sentence.
      {"de_DE.UTF-8",
       "Zorrel Runtime-Engine \n\nmyapp erfordert eine Version 7.1.5 (oder eine kompatible) der Zorrel "
       "Runtime-Engine.  Nehmen Sie bitte mit dem Verk\xc3\xa4ufer von myapp Kontakt auf, um dieses Problem zu "
       "beheben. konnte nicht gefunden werden."},
      {"fr_FR.UTF-8",
       "Impossible de trouver le moteur d'ex\xc3\xa9""cution de Zorrel.\n\nmyapp requiert la version 7.1.5 (ou "
       "compatible) du moteur d'ex\xc3\xa9""cution de Zorrel. Veuillez contacter le vendeur de myapp pour "
       "r\xc3\xa9soudre ce probl\xc3\xa8me."},
      {"ja_JP.UTF-8",
       "Zorrel \xef\xbe\x97\xef\xbe\x9d\xef\xbe\x80\xef\xbd\xb2\xef\xbe\x91 "
       "\xef\xbd\xb4\xef\xbe\x9d\xef\xbd\xbc\xef\xbe\x9e\xef\xbe\x9d\xe3\x81\x8c\xe8\xa6\x8b\xe3\x81\xa4\xe3\x81\x8b"
       "\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\xe3\x81\xa7\xe3\x81\x97\xe3\x81\x9f\xe3\x80\x82\n\nmyapp "
       "\xe3\x81\xaf\xef\xbe\x8a\xef\xbe\x9e\xef\xbd\xb0\xef\xbd\xbc\xef\xbe\x9e\xef\xbd\xae\xef\xbe\x9d 7.1.5 "
       "(\xe3\x81\xbe\xe3\x81\x9f\xe3\x81\xaf\xe4\xba\x92\xe6\x8f\x9b\xe3\x81\xae\xef\xbe\x8a\xef\xbe\x9e\xef\xbd\xb0"
       "\xef\xbd\xbc\xef\xbe\x9e\xef\xbd\xae\xef\xbe\x9d\xe3\x81\xae) Zorrel "
       "\xef\xbe\x97\xef\xbe\x9d\xef\xbe\x80\xef\xbd\xb2\xef\xbe\x91 "
       "\xef\xbd\xb4\xef\xbe\x9d\xef\xbd\xbc\xef\xbe\x9e\xef\xbe\x9d\xe3\x81\x8c\xe5\xbf\x85\xe8\xa6\x81\xe3\x81\xa7"
       "\xe3\x81\x99\xe3\x80\x82\xe3\x81\x93\xe3\x81\xae\xe5\x95\x8f\xe9\xa1\x8c\xe3\x82\x92\xe8\xa7\xa3\xe6\xb1\xba"
       "\xe3\x81\x99\xe3\x82\x8b\xe3\x81\xab\xe3\x81\xafmyapp \xe3\x81\xae\xe8\xa3\xbd\xe9\x80\xa0\xe5\x85\x83\xe3\x81"
       "\xb8\xe3\x81\x94\xe9\x80\xa3\xe7\xb5\xa1\xe4\xb8\x8b\xe3\x81\x95\xe3\x81\x84\xe3\x80\x82"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lang);
    // A fresh user store takes its language from LANG.
    std::filesystem::remove_all(home_->Home() + "/.config");
    setenv("LANG", c.lang, 1);
    std::string output;
    EXPECT_EQ(Run({}, &output), 126) << output;
    EXPECT_EQ(output, "Zorrel\n" + c.box + "\n");
  }
}
