// The font set's answers kept between runs: a file written by hand read
// field by field, damaged files refused whole, and the kept answers dropped
// when their key or any file or folder they depend on changes.
#include "platform/font_set_kept.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace font_set_kept_test {
using namespace platform::font_detail;

// Gives the path a modification time a minute back, so that its stamp is
// settled (a change made in the same clock tick could not be told).
void Age(const std::string &path) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 60;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The stamp of the path as the file keeps it, from stat here.
std::string StampField(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
         std::to_string(st.st_mtim.tv_sec) + " " + std::to_string(st.st_mtim.tv_nsec) + " " +
         std::to_string(st.st_ctim.tv_sec) + " " + std::to_string(st.st_ctim.tv_nsec);
}

class KeptFontSetTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    conf_ = folder_ + "/fonts.conf";
    fonts_ = folder_ + "/fonts";
    kept_ = folder_ + "/cache/font-set";
    WriteFile(conf_, "<fontconfig/>\n");
    ASSERT_EQ(mkdir(fonts_.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder_ + "/cache").c_str(), 0700), 0);
    Age(conf_);
    Age(fonts_);
  }

  // The answers of a small set: two matches (one finding nothing) and a
  // listed face.
  static FontSetAnswers SomeAnswers() {
    FontSetAnswers answers;
    FaceMatch arial;
    arial.face = {"/f/LiberationSans-Regular.ttf", 0, "Liberation Sans", "Regular", 400, false, true, 0};
    arial.syntheticItalic = true;
    answers.matches[{"Arial", 400, true, 13}] = arial;
    answers.matches[{"", 700, false, 0}] = std::nullopt;
    answers.faces = std::vector<FaceFile>{{"/f/x.pcf", 1, "X", "Bold", 700, false, false, 16}};
    return answers;
  }

  std::vector<std::string> Watched() const { return {conf_, fonts_, folder_ + "/later"}; }

  std::string folder_, conf_, fonts_, kept_;
};

TEST_F(KeptFontSetTest, ReadsAFileWrittenByHand) {
  WriteFile(
      kept_,
      "zr font set 1\n"
      "key\tthe key\n"
      "watch\t" +
          conf_ + "\t" + StampField(conf_) + "\n" + "watch\t" + folder_ + "/absent\t-\n" +
          "match\tArial\t400\t0\t13\t/f/LiberationSans-Regular.ttf\t0\tLiberation Sans\tRegular\t400\t0\t1\t0\t0\t1\n"
          "match\tNowhere\t700\t1\t0\t-\n"
          "match\t\t400\t0\t-12\t/f/DejaVuSans.ttf\t3\tDejaVu Sans\tBook\t400\t0\t1\t0\t1\t0\n"
          "face\t/f/a.ttf\t2\tA\tBold Italic\t700\t1\t1\t0\n"
          "face\t/f/b.pcf\t0\tB\tRegular\t400\t0\t0\t13\n"
          "faces\t2\n"
          "end\n");
  const std::optional<FontSetAnswers> read = ReadKeptFontSet(kept_, "the key");
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->matches.size(), 3u);

  const auto &arial = read->matches.at({"Arial", 400, false, 13});
  ASSERT_TRUE(arial.has_value());
  EXPECT_EQ(arial->face.file, "/f/LiberationSans-Regular.ttf");
  EXPECT_EQ(arial->face.index, 0);
  EXPECT_EQ(arial->face.family, "Liberation Sans");
  EXPECT_EQ(arial->face.style, "Regular");
  EXPECT_EQ(arial->face.weight, 400);
  EXPECT_FALSE(arial->face.italic);
  EXPECT_TRUE(arial->face.scalable);
  EXPECT_EQ(arial->face.pixelSize, 0);
  EXPECT_FALSE(arial->syntheticBold);
  EXPECT_TRUE(arial->syntheticItalic);

  EXPECT_FALSE(read->matches.at({"Nowhere", 700, true, 0}).has_value());

  const auto &unnamed = read->matches.at({"", 400, false, -12});
  ASSERT_TRUE(unnamed.has_value());
  EXPECT_EQ(unnamed->face.index, 3);
  EXPECT_EQ(unnamed->face.style, "Book");
  EXPECT_TRUE(unnamed->syntheticBold);

  ASSERT_TRUE(read->faces.has_value());
  ASSERT_EQ(read->faces->size(), 2u);
  const FaceFile &a = (*read->faces)[0], &b = (*read->faces)[1];
  EXPECT_EQ(a.file, "/f/a.ttf");
  EXPECT_EQ(a.index, 2);
  EXPECT_EQ(a.family, "A");
  EXPECT_EQ(a.style, "Bold Italic");
  EXPECT_EQ(a.weight, 700);
  EXPECT_TRUE(a.italic);
  EXPECT_TRUE(a.scalable);
  EXPECT_EQ(b.file, "/f/b.pcf");
  EXPECT_FALSE(b.scalable);
  EXPECT_EQ(b.pixelSize, 13);

  EXPECT_FALSE(ReadKeptFontSet(kept_, "another key").has_value());
}

// Each a file that must not be used, whole.
TEST_F(KeptFontSetTest, RefusesDamagedFiles) {
  const std::string match = "match\tA\t400\t0\t13\t/f/a.ttf\t0\tA\tRegular\t400\t0\t1\t0\t0\t0\n";
  const struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"another heading", "zr font set 2\nkey\tk\nend\n"},
      {"no end", "zr font set 1\nkey\tk\n" + match},
      {"no key", "zr font set 1\n" + match + "end\n"},
      {"two keys", "zr font set 1\nkey\tk\nkey\tk\nend\n"},
      {"unknown record", "zr font set 1\nkey\tk\nfont\tA\nend\n"},
      {"a boolean of 2", "zr font set 1\nkey\tk\nmatch\tA\t400\t2\t13\t-\nend\n"},
      {"a number with more after it", "zr font set 1\nkey\tk\nmatch\tA\t400x\t0\t13\t-\nend\n"},
      {"an empty number", "zr font set 1\nkey\tk\nmatch\tA\t\t0\t13\t-\nend\n"},
      {"a match cut short", "zr font set 1\nkey\tk\nmatch\tA\t400\t0\t13\t/f/a.ttf\t0\tA\nend\n"},
      {"a face without a file", "zr font set 1\nkey\tk\nface\t\t0\tA\tRegular\t400\t0\t1\t0\nfaces\t1\nend\n"},
      {"a face count that is not the faces'",
       "zr font set 1\nkey\tk\nface\t/f/a\t0\tA\tR\t400\t0\t1\t0\nfaces\t2\nend\n"},
      {"a watched path without its stamp", "zr font set 1\nkey\tk\nwatch\t/\nend\n"},
      {"something after the end's name", "zr font set 1\nkey\tk\nend\tx\n"},
      {"a carriage return in a family name, which the writer never writes",
       "zr font set 1\nkey\tk\nmatch\tA\r2\t400\t0\t13\t-\nend\n"},
      {"a line ended by a carriage return", "zr font set 1\r\nkey\tk\r\nend\r\n"},
  };
  for (const auto &c : cases) {
    WriteFile(kept_, c.text);
    EXPECT_FALSE(ReadKeptFontSet(kept_, "k").has_value()) << c.what;
  }
  // The same file whole reads.
  WriteFile(kept_, "zr font set 1\nkey\tk\n" + match + "end\n");
  EXPECT_TRUE(ReadKeptFontSet(kept_, "k").has_value());
}

TEST_F(KeptFontSetTest, WrittenAnswersReadBackAsTheyWere) {
  const FontSetAnswers answers = SomeAnswers();
  ASSERT_TRUE(WriteKeptFontSet(kept_, "k", Watched(), answers));
  const std::optional<FontSetAnswers> read = ReadKeptFontSet(kept_, "k");
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->matches.size(), 2u);
  const auto &arial = read->matches.at({"Arial", 400, true, 13});
  ASSERT_TRUE(arial.has_value());
  EXPECT_EQ(arial->face.file, "/f/LiberationSans-Regular.ttf");
  EXPECT_EQ(arial->face.family, "Liberation Sans");
  EXPECT_TRUE(arial->syntheticItalic);
  EXPECT_FALSE(read->matches.at({"", 700, false, 0}).has_value());
  ASSERT_TRUE(read->faces.has_value());
  ASSERT_EQ(read->faces->size(), 1u);
  EXPECT_EQ((*read->faces)[0].file, "/f/x.pcf");
  EXPECT_EQ((*read->faces)[0].index, 1);
  EXPECT_FALSE((*read->faces)[0].scalable);
  EXPECT_EQ((*read->faces)[0].pixelSize, 16);

  // Without a listed face list none is read back.
  FontSetAnswers unlisted = answers;
  unlisted.faces.reset();
  ASSERT_TRUE(WriteKeptFontSet(kept_, "k", Watched(), unlisted));
  EXPECT_FALSE(ReadKeptFontSet(kept_, "k")->faces.has_value());
}

// Each change of what the set is read from makes the kept answers unusable.
TEST_F(KeptFontSetTest, AChangedFileOrFolderDropsTheKeptAnswers) {
  // Each change is given the test's folder, which holds fonts.conf, the
  // folder fonts and the place of the missing path later.
  const struct {
    const char *what;
    void (*change)(const std::string &folder);
  } cases[] = {
      {"a configuration file edited",
       [](const std::string &folder) {
         WriteFile(folder + "/fonts.conf", "<fontconfig><dir>/x</dir></fontconfig>\n");
       }},
      {"a font added to a folder", [](const std::string &folder) { WriteFile(folder + "/fonts/new.ttf", "x"); }},
      {"a watched path that was missing made", [](const std::string &folder) { WriteFile(folder + "/later", ""); }},
      {"a configuration file removed",
       [](const std::string &folder) { ASSERT_EQ(unlink((folder + "/fonts.conf").c_str()), 0); }},
  };
  for (const auto &c : cases) {
    SetUp();
    ASSERT_TRUE(WriteKeptFontSet(kept_, "k", Watched(), SomeAnswers())) << c.what;
    ASSERT_TRUE(ReadKeptFontSet(kept_, "k").has_value()) << c.what;
    c.change(folder_);
    EXPECT_FALSE(ReadKeptFontSet(kept_, "k").has_value()) << c.what;
  }
}

TEST_F(KeptFontSetTest, NothingIsKeptThatCouldHideAChange) {
  // A file changed a moment ago could change again in the same clock tick.
  WriteFile(conf_, "<fontconfig/>\n");
  EXPECT_FALSE(WriteKeptFontSet(kept_, "k", Watched(), SomeAnswers()));
  EXPECT_FALSE(ReadKeptFontSet(kept_, "k").has_value());
  Age(conf_);

  // Texts that would split their record.
  FontSetAnswers tabbed = SomeAnswers();
  tabbed.faces = std::vector<FaceFile>{{"/f/a\tb.ttf", 0, "A", "Regular", 400, false, true, 0}};
  EXPECT_FALSE(WriteKeptFontSet(kept_, "k", Watched(), tabbed));
  EXPECT_FALSE(WriteKeptFontSet(kept_, "k\nk", Watched(), SomeAnswers()));
  EXPECT_FALSE(ReadKeptFontSet(kept_, "k").has_value());

  // A file in a folder others may write is not read.
  ASSERT_TRUE(WriteKeptFontSet(kept_, "k", Watched(), SomeAnswers()));
  ASSERT_EQ(chmod((folder_ + "/cache").c_str(), 0777), 0);
  EXPECT_FALSE(ReadKeptFontSet(kept_, "k").has_value());
}
}  // namespace font_set_kept_test
