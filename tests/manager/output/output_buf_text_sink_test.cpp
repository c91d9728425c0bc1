// Text sinks, output-file names and the file-load timing log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "manager/output/string_output.h"
#include "platform/files/file_system.h"
#include "tests/support/child_process.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/except.h"
#include "zr/memory.h"

namespace {
// Exercises the path from a file name to written text: OutFileName turns a place and a name into a
// path, FileSink opens it and writes formatted lines there, and other sinks send theirs to the
// debug output or a string handle. Printf is the common entry, and its result shows whether a call
// was counted even where no text was written. File contents are read back only after a Flush or
// Stop.
class TextSinkTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  std::string folder_;
};

// Turns the exception from the OutFileName constructor into an error code, so limits can be
// checked as plain comparisons. The message is set only on failure; after a success the caller's
// string keeps its old text.
MgErr NameError(int32 place, const char *name, bool addTxt, std::string *message = nullptr) {
  try {
    OutFileName made(place, name, addTxt);
    return kErrNone;
  } catch (const ZRExcept &e) {
    if (message) *message = e.Message();
    return e.Error();
  }
}

TEST_F(TextSinkTest, OutFileNameLimitsAndPlaces) {
  std::string message;
  // The limit is 288 characters including any added suffix: 284 + 4 for ".txt" just fits, 285 + 4
  // = 289 does not.
  EXPECT_EQ(NameError(kOutFileAsGiven, std::string(289, 'n').c_str(), false), kErrNotFound);
  EXPECT_EQ(NameError(kOutFileAsGiven, std::string(288, 'n').c_str(), false), kErrNone);
  EXPECT_EQ(NameError(kOutFileAsGiven, std::string(284, 'n').c_str(), true), kErrNone);
  EXPECT_EQ(NameError(kOutFileAsGiven, std::string(285, 'n').c_str(), true, &message), kErrNotFound);
  EXPECT_EQ(message, "Path too long");
  EXPECT_EQ(NameError(kOutFileAsGiven, nullptr, false, &message), kErrArg);
  EXPECT_EQ(message, "inFilename is NULL");
  // Where the constructor throws, this factory returns nullptr instead.
  EXPECT_EQ(NewOutFileName(kOutFileAsGiven, nullptr, false), nullptr);

  std::string temp;
  ASSERT_EQ(platform::PrivateTempFolder(&temp), 0);
  EXPECT_STREQ(OutFileName(kOutFileTempFolder, "a", true).Path(), (temp + "/a.txt").c_str());
  EXPECT_STREQ(OutFileName(kOutFileTempFolderToo, "b", false).Path(), (temp + "/b").c_str());
  EXPECT_STREQ(OutFileName(kOutFileAsGiven, "/x/y", false).Path(), "/x/y");
  std::string path;
  // The path is copied into a string because the temporary OutFileName is gone once the statement
  // ends.
  std::string log = CaptureDebugOutput([&] { path = OutFileName(kOutFileProgramFolder, "c", false).Path(); });
  EXPECT_NE(log.find("You shouldn't be using this option in Zorrel"), std::string::npos) << log;
  ASSERT_GT(path.size(), 2u);
  EXPECT_EQ(path.substr(path.size() - 2), "/c");
  EXPECT_EQ(path[0], '/');

  OutputFileNameBase *name = NewOutFileName(kOutFileAsGiven, "/p/q", true);
  ASSERT_NE(name, nullptr);
  // The clone must hold its own path, since the original is deleted before the clone is read.
  OutputFileNameBase *copy = name->Clone();
  delete name;
  EXPECT_STREQ(copy->Path(), "/p/q.txt");
  delete copy;
}

TEST_F(TextSinkTest, FileSinkWritesLinesAndDropsOverlongOnes) {
  const OutFileName name(kOutFileAsGiven, (folder_ + "/sink.txt").c_str(), false);
  FileSink *sink = NewFileSink(name);
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(sink->Printf("not open %d\n", 1), 1);  // counted, not written
  sink->Open(0);
  ASSERT_TRUE(sink->IsOpen());
  EXPECT_EQ(sink->Printf("line %d\n", 2), 2);
  const std::string longLine(3000, 'x');
  // The overlong line is dropped whole rather than cut, yet still raises the count to 3. The 2047
  // characters that follow are written in full.
  EXPECT_EQ(sink->Printf("%s\n", longLine.c_str()), 3);
  const std::string exact(2047, 'y');
  EXPECT_EQ(sink->Printf("%s", exact.c_str()), 4);
  sink->Flush();
  EXPECT_EQ(ReadFile(folder_ + "/sink.txt"), "line 2\n" + exact);
  delete sink;

  // Appending keeps the text; starting afresh empties it.
  FileSink appender(name);
  // Open(1) keeps what the file holds, while Open(0) empties it, even if nothing is then written.
  appender.Open(1);
  appender.Printf("more\n");
  appender.Flush();
  EXPECT_EQ(ReadFile(folder_ + "/sink.txt"), "line 2\n" + exact + "more\n");
  FileSink fresh(name);
  fresh.Open(0);
  fresh.Flush();
  EXPECT_EQ(ReadFile(folder_ + "/sink.txt"), "");
}

TEST_F(TextSinkTest, FileSinkRefusesPlantedLinksAndSharedFolders) {
  // A link planted at the log's name is not followed.
  const std::string target = folder_ + "/target.txt";
  WriteFile(target, "keep");
  ASSERT_EQ(symlink(target.c_str(), (folder_ + "/planted.txt").c_str()), 0);
  FileSink planted(OutFileName(kOutFileAsGiven, (folder_ + "/planted.txt").c_str(), false));
  planted.Open(0);
  EXPECT_FALSE(planted.IsOpen());
  planted.Open(1);
  EXPECT_FALSE(planted.IsOpen());
  // Open(0) would have emptied the target had it followed the link, so the surviving text shows
  // that the refusal came before any truncation.
  EXPECT_EQ(ReadFile(target), "keep");
  // A second name of another file is refused too.
  ASSERT_EQ(link(target.c_str(), (folder_ + "/hard.txt").c_str()), 0);
  FileSink hard(OutFileName(kOutFileAsGiven, (folder_ + "/hard.txt").c_str(), false));
  hard.Open(0);
  EXPECT_FALSE(hard.IsOpen());
  EXPECT_EQ(ReadFile(target), "keep");
  // A folder that other users may write to is not a place for logs.
  const std::string shared = folder_ + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  // The mode given to mkdir is reduced by the process umask; chmod is not, so the folder really
  // becomes writable by others.
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  FileSink inShared(OutFileName(kOutFileAsGiven, (shared + "/log.txt").c_str(), false));
  inShared.Open(0);
  EXPECT_FALSE(inShared.IsOpen());
  struct stat info;
  // The refusal must also leave no empty file behind.
  EXPECT_NE(stat((shared + "/log.txt").c_str(), &info), 0);
}

// Calls Printf from inside its own Write, which would recurse without end if nested calls were not
// dropped. It stores the raw format, which is enough because the formats used with it take no
// arguments.
class SelfReportingSink final : public CountingOutput {
 public:
  void Write(const char *format, va_list) override {
    text += format;
    Printf("nested");  // dropped: the sink is writing
  }
  std::string text;
};

TEST_F(TextSinkTest, CountingSinkDropsCallsWhileWriting) {
  SelfReportingSink sink;
  EXPECT_EQ(sink.Printf("a"), 1);
  EXPECT_EQ(sink.Printf("b"), 2);
  EXPECT_EQ(sink.text, "ab");
  // Nested calls are not counted either: two outer calls give 2, not 4.
  EXPECT_EQ(sink.LineCount(), 2);
}

TEST_F(TextSinkTest, DbgOutputSendsTraceLinesWithoutLineEnds) {
  DbgOutput sink;
  std::string log = CaptureDebugOutput([&] { sink.Printf("trace %d\r\n", 7); });
  // The "\r\n" of the format is replaced by the single "\n" that ends the trace line.
  EXPECT_NE(log.find("trace 7\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("trace 7\r"), std::string::npos) << log;
  EXPECT_EQ(sink.LineCount(), 1);
}

// Takes the length from cnt instead of looking for a terminator.
std::string Text(LStrHandle h) { return std::string(reinterpret_cast<const char *>(LStrBuf(*h)), (*h)->cnt); }

TEST_F(TextSinkTest, LongStringSinkAppendsOnlyWhenEnabled) {
  LStrOutput sink;
  ASSERT_NE(sink.Handle(), nullptr);
  // A disabled sink does not count the call, unlike a FileSink that is not open.
  EXPECT_EQ(sink.Printf("ignored"), 0);
  EXPECT_EQ(Text(sink.Handle()), "");
  sink.SetEnabled(true);
  sink.Printf("%s-%d", "a", 1);
  sink.Printf("%s", std::string(100, 'b').c_str());
  EXPECT_EQ(Text(sink.Handle()), "a-1" + std::string(100, 'b'));
  // Copying carries over the enabled state and duplicates the text into a separate handle, so the
  // Reset below empties only the original.
  LStrOutput copy(sink);
  EXPECT_TRUE(copy.Enabled());
  EXPECT_NE(copy.Handle(), sink.Handle());
  sink.Reset();
  EXPECT_EQ(Text(sink.Handle()), "");
  EXPECT_EQ(Text(copy.Handle()), "a-1" + std::string(100, 'b'));
  // Ownership passes to the test, which disposes the handle at the end. The copy is left without
  // one, and its later Printf must not touch the taken text.
  LStrHandle taken = copy.TakeHandle();
  EXPECT_EQ(copy.Handle(), nullptr);
  copy.Printf("dropped");
  EXPECT_EQ(Text(taken), "a-1" + std::string(100, 'b'));
  DSDisposeHandle(reinterpret_cast<UHandle>(taken));
}

TEST_F(TextSinkTest, FileLoadTimingLog) {
  FileLoadTimingLog log;
  log.Log("skipped", "off.vi");  // off: nothing
  std::string trace = CaptureDebugOutput([&] { log.Start("timing.log"); });
  EXPECT_NE(trace.find("Writing File Load Timing Log to "), std::string::npos) << trace;
  ASSERT_TRUE(log.Enabled());
  log.Log("load", "a.vi");
  // The first byte is the length, 4. The literal is split because 'b' is a hex digit and would
  // otherwise be read as part of the escape.
  const uInt8 name[] = "\x04" "b.vi";
  log.LogPStr("link", name);
  log.Stop();
  EXPECT_FALSE(log.Enabled());
  std::string temp;
  ASSERT_EQ(platform::PrivateTempFolder(&temp), 0);
  const std::string text = ReadFile(temp + "/timing.log");
  // Searching backwards from position 0 matches only at the very start, so the entry logged before
  // Start left nothing ahead of this one.
  EXPECT_EQ(text.rfind("File:\ta.vi\tPhase:\tload\tTimestamp:\t", 0), 0u) << text;
  EXPECT_NE(text.find("\nFile:\tb.vi\tPhase:\tlink\tTimestamp:\t"), std::string::npos) << text;
  EXPECT_EQ(text.find("off.vi"), std::string::npos);
  // The log lies in the private temp folder, not in folder_, so it is removed separately.
  unlink((temp + "/timing.log").c_str());
}
}  // namespace
