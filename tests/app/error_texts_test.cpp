// Error texts of every error folder, over temporary folders that stand for
// the engine's folder ("engine"), the error-files folder ("errfiles"), the
// project folder ("project") and the user library ("userlib"). The files
// are written by hand in the error-text format. The error-text mutex exists
// during each test (the engine's run), so the shared maps are used.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/error_text.h"
#include "zr/memory.h"

namespace {

std::string gRoot;

MgErr Under(const char *name, Path out) {
  Path p = nullptr;
  const std::string text = gRoot + "/" + name;
  if (const MgErr err = FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &p)) return err;
  const MgErr err = FPathCpy(out, p);
  FDisposePath(p);
  return err;
}
MgErr EngineDir(Path out) { return Under("engine", out); }
MgErr ErrorFilesDir(Path out) { return Under("errfiles", out); }
MgErr ProjectDir(Path out) { return Under("project", out); }
MgErr UserLibDir(Path out) { return Under("userlib", out); }
MgErr NoFolder(Path) { return kErrNotFound; }
const ErrorFolderSource kScratchFolders = {EngineDir, ErrorFilesDir, ProjectDir, UserLibDir};

// A file of the format: the two header lines, the body, the closing tag.
std::string File(const std::string &body) {
  return "<?XML Version=\"1.0\">\n<qjdocument>\n" + body + "</qjdocument>\n";
}
std::string Entry(int32 code, const std::string &text) {
  return "<qjerror code=\"" + std::to_string(code) + "\">\n" + text + "</qjerror>\n";
}

class ErrorTextsTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    EnsureManagerCore();
    CloseEngineResources();
    gRoot = Native("");
    gRoot.pop_back();
    for (const char *folder :
         {"engine/errors/English", "errfiles/English", "project/errors/English", "userlib/errors/English"})
      std::filesystem::create_directories(Native(folder));
    previous_ = SetErrorFolderSource(&kScratchFolders);
    ASSERT_EQ(CreateErrorTextMutex(), kErrNone);
    ResetErrorFilesRead();
  }
  void TearDown() override {
    DestroyErrorTextMutex();
    SetErrorFolderSource(previous_);
    ResetErrorTextLanguageState();
    CloseEngineResources();
    RsrcTest::TearDown();
  }
  // The engine chain's language record with the region (as the engine's
  // resource file holds it: version word, region, two version texts).
  void UseRegion(int16_t region) {
    const Bytes record = {0x07, 0x15, 0x80, 0x01, uint8_t(uint16_t(region) >> 8), uint8_t(region), 1, '7', 1, '7'};
    WriteBytes("zrapp.rsc", RsrcBuilder().Add("vers", 5, record).Build());
    ASSERT_EQ(OpenEngineResourcesIn(P()), kErrNone);
  }
  // GGetOneErrorCode's answer and text ("<null>" for a null handle).
  static std::string AllText(int32 code, uInt8 *found = nullptr) {
    LStrHandle h = nullptr;
    const uInt8 answer = GGetOneErrorCode(code, &h);
    if (found) *found = answer;
    if (!h) return "<null>";
    const std::string text(reinterpret_cast<const char *>((*h)->str), size_t((*h)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    return text;
  }
  static std::string EngineText(int32 code, int32 *found = nullptr) {
    uInt8 text[256] = {3, 'o', 'l', 'd'};
    const int32 answer = GetEngineErrorText(code, text);
    if (found) *found = answer;
    return std::string(reinterpret_cast<const char *>(text + 1), text[0]);
  }
  const ErrorFolderSource *previous_ = nullptr;
};

// The engine's own file is read before the error-files folder, and the
// engine's text stays its own even once every file is loaded.
TEST_F(ErrorTextsTest, ACodeInTheEngineFileAndAnotherFileIsJoinedOnlyInTheAllFilesMap) {
  Write("engine/errors/English/Zorrel-errors.txt", File(Entry(42, "engine text\n")));
  Write("errfiles/other-errors.txt", File(Entry(42, "other text\n")));
  for (bool engineFirst : {true, false}) {
    SCOPED_TRACE(engineFirst ? "GetEngineErrorText first" : "GGetOneErrorCode first");
    DestroyErrorTextMutex();
    ASSERT_EQ(CreateErrorTextMutex(), kErrNone);
    if (engineFirst) {
      EXPECT_EQ(EngineText(42), "engine text\n");
    }
    uInt8 found = 0;
    EXPECT_EQ(AllText(42, &found), "engine text\n---\nother text\n") << "the engine file is read once";
    EXPECT_EQ(found, 1);
    int32 engineFound = 0;
    EXPECT_EQ(EngineText(42, &engineFound), "engine text\n");
    EXPECT_EQ(engineFound, 1);
    EXPECT_EQ(AllText(42), "engine text\n---\nother text\n");
  }
}

TEST_F(ErrorTextsTest, TheEdgesOfTheFileFormat) {
  const std::string long300(299, 'x');
  Write("errfiles/English/a-errors.txt",
        File(Entry(-1, "minus one\n") + "<qjerror code=\"Q\">\nlost\n</qjerror>\n" + Entry(5, "") + "\n" +
             Entry(6, "after a blank line\n") + Entry(300, long300 + "\n") + "<qjcomment> one line </qjcomment>\n" +
             Entry(7, "inside the comment\n") + "</qjcomment>\n" + Entry(8, "  kept as read \r\nsecond line\n")));
  // An empty file, a lower-case declaration naming an encoding, a second
  // line with blanks before its tag, a file that ends inside an entry.
  Write("errfiles/empty-errors.txt", "");
  Write("errfiles/lower-errors.txt",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qjdocument>\n" + Entry(9, "lower\n") + "</qjdocument>\n");
  Write("errfiles/indented-errors.txt", "<?XML Version=\"1.0\">\n  <qjdocument>\n" + Entry(10, "no\n"));
  Write("errfiles/cut-errors.txt",
        "<?XML Version=\"1.0\">\n<qjdocument>\n" + Entry(11, "kept\n") + "<qjerror code=\"12\">\ncut\n");
  Write("errfiles/notes.txt", File(Entry(13, "not an error file\n")));
  const struct {
    const char *what;
    int32 code;
    uInt8 found;
    std::string text;
  } cases[] = {
      {"code -1 is a negative code", -1, 1, "minus one\n"},
      {"an entry with no text lines has the empty text", 5, 1, "<null>"},
      {"a blank line between entries loses nothing", 6, 1, "after a blank line\n"},
      {"a text of 300 bytes is whole", 300, 1, long300 + "\n"},
      {"a comment closed on its own line runs on", 7, 0, "<null>"},
      {"a CR LF reads as one line end", 8, 1, "  kept as read \nsecond line\n"},
      {"a lower-case declaration with an encoding", 9, 1, "lower\n"},
      {"a second line with blanks is no document", 10, 0, "<null>"},
      {"the entries before the document's end are kept", 11, 1, "kept\n"},
      {"an entry cut by the end of the file is dropped", 12, 0, "<null>"},
      {"only files named *-errors.txt are read", 13, 0, "<null>"},
  };
  for (const auto &c : cases) {
    uInt8 found = 9;
    EXPECT_EQ(AllText(c.code, &found), c.text) << c.what;
    EXPECT_EQ(found, c.found) << c.what;
  }
  // A handle given for an empty text is disposed and cleared.
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHClr(8));
  EXPECT_EQ(GGetOneErrorCode(5, &h), 1);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(GGetOneErrorCode(5, nullptr), 0);

  // The parser's results: a blank line, a letter as code, or an entry cut
  // by the end of the file mark the file malformed (4); a missing file 3.
  ErrorTextMap map;
  std::vector<Path> files = {P("errfiles/English/a-errors.txt")};
  EXPECT_EQ(ParseErrorFiles(&map, files, "---\n", false), 4);
  EXPECT_EQ(map.count(6), 1u);
  files = {P("errfiles/cut-errors.txt")};
  EXPECT_EQ(ParseErrorFiles(&map, files, "---\n", false), 4);
  files = {P("errfiles/lower-errors.txt"), P("errfiles/none-errors.txt")};
  EXPECT_EQ(ParseErrorFiles(&map, files, "---\n", false), 3);
  files = {P("errfiles/lower-errors.txt")};
  EXPECT_EQ(ParseErrorFiles(&map, files, "+", false), 0);
  EXPECT_EQ(map[9], "lower\n+lower\n") << "the separator joins a code read again";
  EXPECT_EQ(ParseErrorFiles(nullptr, files, "---\n", false), 1);
}

// GetEngineErrorText reads the engine's file alone and cuts to 255 bytes.
TEST_F(ErrorTextsTest, TheEngineTextIsCutTo255Bytes) {
  const std::string long300(299, 'y');
  Write("engine/errors/English/Zorrel-errors.txt", File(Entry(300, long300 + "\n") + Entry(4, "")));
  Write("errfiles/b-errors.txt", File(Entry(301, "elsewhere\n")));
  int32 found = 0;
  EXPECT_EQ(EngineText(300, &found), std::string(255, 'y'));
  EXPECT_EQ(found, 1);
  EXPECT_EQ(EngineText(4, &found), "");
  EXPECT_EQ(found, 1) << "an empty text is found";
  EXPECT_EQ(EngineText(301, &found), "") << "only the engine's own file";
  EXPECT_EQ(found, 0);
  EXPECT_EQ(GetEngineErrorText(300, nullptr), 0);
  EXPECT_EQ(AllText(300).size(), 300u);
  EXPECT_EQ(AllText(301), "elsewhere\n");
}

// Without its file the engine's map stays empty and is not looked for
// again; the other files still answer.
TEST_F(ErrorTextsTest, AMissingEngineFileIsLookedForOnce) {
  Write("errfiles/c-errors.txt", File(Entry(1, "one\n")));
  EXPECT_EQ(EngineText(1), "");
  EXPECT_EQ(EngineText(1), "");
  EXPECT_EQ(ErrorFilesRead(), 0);
  EXPECT_EQ(AllText(1), "one\n");
  EXPECT_EQ(ErrorFilesRead(), 1);
  EXPECT_EQ(AllText(1), "one\n");
  EXPECT_EQ(ErrorFilesRead(), 1) << "files are read once per run";
}

TEST_F(ErrorTextsTest, TheEightFoldersInTheirOrder) {
  UHandle paths = nullptr;
  ASSERT_EQ(GetErrorPaths(&paths), kErrNone);
  ASSERT_NE(paths, nullptr);
  ASSERT_EQ(DSGetHandleSize(paths), 36);
  int32 count = 0;
  std::memcpy(&count, *paths, 4);
  EXPECT_EQ(count, 8);
  const char *expected[] = {"engine/errors",  "engine/errors/English",  "errfiles",       "errfiles/English",
                            "project/errors", "project/errors/English", "userlib/errors", "userlib/errors/English"};
  for (int32 i = 0; i < 8; ++i) {
    Path p = nullptr;
    std::memcpy(&p, *paths + 4 + 4 * i, 4);
    char text[1024];
    FPathToCText(p, text, sizeof text);
    EXPECT_EQ(std::string(text), Native(expected[i])) << i;
  }
  // The array held is replaced (its paths disposed first).
  ASSERT_EQ(GetErrorPaths(&paths), kErrNone);
  EXPECT_EQ(GetErrorPaths(nullptr), kErrArg);

  // A base that cannot be found leaves its pair "not a path"; only the
  // user library's error is the result.
  const ErrorFolderSource missing = {EngineDir, NoFolder, ProjectDir, NoFolder};
  SetErrorFolderSource(&missing);
  EXPECT_EQ(GetErrorPaths(&paths), kErrNotFound);
  EXPECT_EQ(paths, nullptr);
  const ErrorFolderSource noErrorFiles = {EngineDir, NoFolder, ProjectDir, UserLibDir};
  SetErrorFolderSource(&noErrorFiles);
  ASSERT_EQ(GetErrorPaths(&paths), kErrNone);
  for (int32 i : {2, 3}) {
    Path p = nullptr;
    std::memcpy(&p, *paths + 4 + 4 * i, 4);
    EXPECT_TRUE(FIsAPathOrNotAPath(p) && !FIsAPath(p)) << i;
  }
  for (int32 i = 0; i < 8; ++i) {
    Path p = nullptr;
    std::memcpy(&p, *paths + 4 + 4 * i, 4);
    FDisposePath(p);
  }
  DSDisposeHandle(paths);
  Path folders[8] = {};
  EXPECT_EQ(BuildErrorFolders(nullptr, 8), kErrArg);
  EXPECT_EQ(BuildErrorFolders(folders, 7), kErrArg);
}

// A folder whose base cannot be found is skipped: the texts of the other
// folders are still found, whichever base is missing (the user library's
// error is GetErrorPaths' result, yet it does not stop the load).
TEST_F(ErrorTextsTest, AFolderThatCannotBeFoundIsSkipped) {
  Write("engine/errors/a-errors.txt", File(Entry(1, "engine folder\n")));
  Write("project/errors/b-errors.txt", File(Entry(2, "project folder\n")));
  const ErrorFolderSource noUserLib = {EngineDir, ErrorFilesDir, ProjectDir, NoFolder};
  const ErrorFolderSource onlyProject = {NoFolder, NoFolder, ProjectDir, NoFolder};
  for (const ErrorFolderSource *source : {&noUserLib, &onlyProject}) {
    SCOPED_TRACE(source == &noUserLib ? "no user library" : "only the project folder");
    DestroyErrorTextMutex();
    ASSERT_EQ(CreateErrorTextMutex(), kErrNone);
    SetErrorFolderSource(source);
    uInt8 found = 0;
    EXPECT_EQ(AllText(2, &found), "project folder\n");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(AllText(1), source == &noUserLib ? "engine folder\n" : "<null>");
    const int32 read = ErrorFilesRead();
    (void)AllText(2);
    EXPECT_EQ(ErrorFilesRead(), read) << "the load counts as done: the files are not read again";
  }
}

// The block of the named files, written by hand: count, then each code in
// ascending signed order with its text and a zero byte.
TEST_F(ErrorTextsTest, TheFlatBlockOfNamedFiles) {
  Write("engine/errors/a-errors.txt", File(Entry(7, "x\n") + Entry(-2, "yz\n") + Entry(7, "w\n")));
  Write("userlib/errors/a-errors.txt", File(Entry(1, "not read: folder 0 holds the name\n")));
  Write("engine/errors/English/Zorrel-errors.txt", File(Entry(3, "engine\n")));
  Write("errfiles/b-errors.txt", File(Entry(4, "not named\n")));
  const Bytes names = {0,   0,   0,   0,   12,  'A', '-', 'E', 'R', 'R', 'O', 'R', 'S', '.', 'T', 'X', 'T', 18,
                       'm', 'i', 's', 's', 'i', 'n', 'g', '-', 'e', 'r', 'r', 'o', 'r', 's', '.', 't', 'x', 't'};
  UHandle list = DSNewHandle(names.size());
  std::memcpy(*list, names.data(), names.size());
  const int32 two = 2;
  std::memcpy(*list, &two, 4);
  UHandle block = nullptr;
  ASSERT_EQ(GetErrorCodeData(list, &block), kErrNone);
  const Bytes expected = {0, 0, 0, 2,   0xFF, 0xFF, 0xFF, 0xFE, 'y',  'z', '\n', 0, 0,
                          0, 0, 7, 'x', '\n', '-',  '-',  '-',  '\n', 'w', '\n', 0};
  ASSERT_EQ(DSGetHandleSize(block), int32(expected.size()));
  EXPECT_EQ(Bytes(*block, *block + expected.size()), expected);
  DSDisposeHandle(block);
  int32 left = 0;
  std::memcpy(&left, *list, 4);
  EXPECT_EQ(left, 1) << "the name found is taken out of the list";
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(*list + 5), (*list)[4]), "missing-errors.txt");

  // Naming the engine's file reads it; a malformed file gives 2, no block.
  const Bytes engineName = {0,   0,   0,   1,   17,  'Z', 'o', 'r', 'r', 'e', 'l',
                            '-', 'e', 'r', 'r', 'o', 'r', 's', '.', 't', 'x', 't'};
  UHandle engineList = DSNewHandle(engineName.size());
  std::memcpy(*engineList, engineName.data(), engineName.size());
  const int32 one = 1;
  std::memcpy(*engineList, &one, 4);
  ASSERT_EQ(GetErrorCodeData(engineList, &block), kErrNone);
  const Bytes engineBlock = {0, 0, 0, 1, 0, 0, 0, 3, 'e', 'n', 'g', 'i', 'n', 'e', '\n', 0};
  EXPECT_EQ(Bytes(*block, *block + DSGetHandleSize(block)), engineBlock);
  DSDisposeHandle(block);
  Write("engine/errors/English/Zorrel-errors.txt", File(Entry(3, "engine\n") + "stray\n"));
  std::memcpy(*engineList, engineName.data(), engineName.size());
  std::memcpy(*engineList, &one, 4);
  block = nullptr;
  EXPECT_EQ(GetErrorCodeData(engineList, &block), kErrMemFull);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(GetErrorCodeData(engineList, nullptr), kErrArg);
  DSDisposeHandle(list);
  DSDisposeHandle(engineList);
}

TEST_F(ErrorTextsTest, EightThreadsAskingAtOnceReadEveryFileOnce) {
  Write("engine/errors/English/Zorrel-errors.txt", File(Entry(1, "a\n")));
  Write("errfiles/d-errors.txt", File(Entry(2, "b\n")));
  Write("project/errors/English/e-errors.txt", File(Entry(3, "c\n")));
  Write("userlib/errors/f-errors.txt", File(Entry(1, "d\n")));
  std::atomic<int32> ready{0};
  std::vector<std::string> texts(8);
  std::vector<std::thread> threads;
  for (int32 i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < 8) std::this_thread::yield();
      texts[size_t(i)] = AllText(1 + i % 3);
    });
  for (std::thread &t : threads) t.join();
  const std::string expected[] = {"a\n---\nd\n", "b\n", "c\n"};
  for (int32 i = 0; i < 8; ++i) EXPECT_EQ(texts[size_t(i)], expected[i % 3]) << i;
  EXPECT_EQ(ErrorFilesRead(), 4);
}

// Once every file is loaded the texts are read without the lock; clearing
// the maps at shutdown waits for the readers of the moment, and every
// question after it finds no text. Threads keep asking (reusing their
// handles, which keep their size) while the maps are cleared: each answer
// is the text or nothing, never a torn read (the sanitizer build reports a
// read of a map being cleared).
TEST_F(ErrorTextsTest, ClearingTheMapsWhileThreadsAskWaitsForTheReaders) {
  Write("errfiles/d-errors.txt", File(Entry(2, "two\n")));
  ASSERT_EQ(AllText(2), "two\n");
  std::atomic<bool> cleared{false};
  std::atomic<int32> asked{0}, wrong{0};
  std::vector<std::thread> threads;
  for (int32 i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      LStrHandle h = nullptr;
      int32 afterClear = 0;
      for (int32 round = 0; round < 200000 && afterClear < 50; ++round) {
        const bool after = cleared.load();
        const uInt8 found = GGetOneErrorCode(2, &h);
        const std::string text =
            found && h ? std::string(reinterpret_cast<const char *>((*h)->str), size_t((*h)->cnt)) : "";
        if (found && text != "two\n") ++wrong;  // a found text is whole
        if (after && found) ++wrong;            // nothing once cleared
        asked.fetch_add(1);
        if (after) ++afterClear;
      }
      if (h) DSDisposeHandle(reinterpret_cast<UHandle>(h));
    });
  while (asked.load() < 200) std::this_thread::yield();
  ClearErrorMaps();
  cleared = true;
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  uInt8 found = 1;
  EXPECT_EQ(AllText(2, &found), "<null>");
  EXPECT_EQ(found, 0);
}

// Once every file is loaded the codes are looked up in a table of their
// own: every code of a large map is found with its own text, among them
// neighbours, negative codes and the extremes, and a code without text
// (between two, or beside an extreme) is not. The first question loads the
// files; the later ones read the whole map.
TEST_F(ErrorTextsTest, EveryCodeOfALargeWholeMapIsFound) {
  std::vector<int32> codes = {-2147483647 - 1, 2147483647, -1, 0, 1};
  for (int32 i = 0; i < 600; ++i) codes.push_back(5000 + 7 * i);
  for (int32 i = 1; i <= 64; ++i) codes.push_back(i << 24);
  std::string body;
  for (const int32 code : codes) body += Entry(code, "text " + std::to_string(code) + "\n");
  Write("errfiles/many-errors.txt", File(body));
  for (int32 pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "while loading" : "whole");
    for (const int32 code : codes) ASSERT_EQ(AllText(code), "text " + std::to_string(code) + "\n") << code;
    for (const int32 missing : {2, 5001, 5000 + 7 * 600, -2147483647, 2147483646, (1 << 24) + 1}) {
      uInt8 found = 1;
      EXPECT_EQ(AllText(missing, &found), "<null>") << missing;
      EXPECT_EQ(found, 0) << missing;
    }
  }
  EXPECT_EQ(ErrorFilesRead(), 1);
}

// Each thread that asks has a reader flag of its own, taken again by a
// later thread once it ends: waves of threads that ask and end leave no
// reader behind (clearing would wait for ever) and every wave is answered.
TEST_F(ErrorTextsTest, ThreadsThatAskedAndEndedLeaveNoReaderBehind) {
  Write("errfiles/d-errors.txt", File(Entry(2, "two\n")));
  ASSERT_EQ(AllText(2), "two\n");
  std::atomic<int32> found{0};
  for (int32 wave = 0; wave < 3; ++wave) {
    std::vector<std::thread> threads;
    for (int32 i = 0; i < 4; ++i)
      threads.emplace_back([&] {
        LStrHandle h = nullptr;
        for (int32 round = 0; round < 100; ++round) found += GGetOneErrorCode(2, &h);
        if (h) DSDisposeHandle(reinterpret_cast<UHandle>(h));
      });
    for (std::thread &t : threads) t.join();
  }
  EXPECT_EQ(found.load(), 3 * 4 * 100);
  ClearErrorMaps();
  uInt8 answered = 1;
  EXPECT_EQ(AllText(2, &answered), "<null>");
  EXPECT_EQ(answered, 0);
}

// With the Japanese language and a table row that recognises an installed
// file by its first text line, the file is replaced by its copy in the
// old-errors folder and the copy is read in its place.
TEST_F(ErrorTextsTest, AnOldJapaneseFileIsReplaced) {
  UseRegion(14);
  std::filesystem::create_directories(Native("engine/errors/Japanese/OldErrors"));
  std::filesystem::create_directories(Native("errfiles/Japanese"));
  const OldErrorFile rows[] = {{5000, "acme:  Old beginning!"}, {5001, "nocolon Old"}};
  const OldErrorFileTable previous = SetOldErrorFileTable({rows, 2});
  Write("errfiles/acme-errors.txt", File(Entry(4999, "") + Entry(5000, "acme:  Old beginning of the text\n")));
  Write("engine/errors/Japanese/OldErrors/acme-errors.txt", File(Entry(5000, "replacement\n")));
  Write("errfiles/other-errors.txt", File(Entry(5001, "nocolon Old text\n")));
  uInt8 lang[256];
  GetLangStr(lang);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(lang + 1), lang[0]), "Japanese");
  EXPECT_TRUE(ErrorTextsJapanese());
  EXPECT_EQ(AllText(5000), "replacement\n");
  EXPECT_EQ(AllText(4999), "<null>");
  EXPECT_EQ(Read("errfiles/acme-errors.txt"), File(Entry(5000, "replacement\n"))) << "the old file is installed";
  EXPECT_EQ(AllText(5001), "nocolon Old text\n") << "a row without a colon names no file: read as usual";
  ASSERT_NE(OldErrorsFolder(), nullptr);
  SetOldErrorFileTable(previous);
}

TEST_F(ErrorTextsTest, TheLanguageNames) {
  const struct {
    int16_t region;
    const char *name;
  } rows[] = {{0, "English"}, {1, "French"}, {3, "German"}, {2, "English"}, {-7, "English"}};
  for (const auto &r : rows) {
    CloseEngineResources();
    UseRegion(r.region);
    uInt8 lang[256];
    GetLangStr(lang);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(lang + 1), lang[0]), r.name) << r.region;
  }
  EXPECT_FALSE(ErrorTextsJapanese());
}

// Outside the engine's run (no mutex) each question reads for itself.
TEST_F(ErrorTextsTest, OutsideTheRunEachQuestionReadsTheFiles) {
  DestroyErrorTextMutex();
  Write("errfiles/g-errors.txt", File(Entry(1, "first\n")));
  EXPECT_EQ(AllText(1), "first\n");
  Write("errfiles/g-errors.txt", File(Entry(1, "changed\n")));
  EXPECT_EQ(AllText(1), "changed\n");
  ClearErrorMaps();
}

}  // namespace
