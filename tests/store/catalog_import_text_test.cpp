// The update file as text: progress arithmetic, line ends, encodings and the
// strict bitrate.
#include "store/catalog_import/catalog_update.h"
#include "store/catalog_import/import_progress.h"
#include "store/catalog_import/update_file_text.h"
#include "store_fixture.h"

using namespace catalog_import;

namespace {

class UpdateFileTextTest : public StoreTest {
 protected:
  QStringList Lines(const QByteArray& content) {
    const QString path = root + "/lines.txt";
    WriteFile(path, content);
    const UpdateFileSurvey survey = SurveyUpdateFile(path);
    UpdateFileReader reader(path, survey.encoding);
    QStringList lines;
    QString line;
    while (reader.Next(line)) lines << line;
    EXPECT_EQ(survey.lineCount, lines.size()) << content.left(40).toStdString();
    return lines;
  }
};

}  // namespace

TEST(ImportProgressTest, DownloadMaximumIsOneStepPerTenThousandBytes) {
  const struct {
    qint64 bytes;
    qint32 maximum;
  } cases[] = {{150000, 15}, {25000, 2}, {35000, 4}, {15000, 2}, {0, 1}, {-5, 1}, {4000, 0}};
  for (const auto& c : cases) EXPECT_EQ(DownloadProgressMaximum(c.bytes), c.maximum) << c.bytes;
}

TEST(ImportProgressTest, LinesSpreadOverAtMostTwoHundredSteps) {
  const struct {
    qint64 lines;
    qint32 step, maximum, finalValue;
  } cases[] = {
      {1000, 5, 200, 200},  // 200 moves, the last one stops at the maximum
      {150, 1, 150, 150},   // 0.75 rounds to 1
      {300, 2, 200, 151},   // 1.5 rounds to the even 2: one move every second line
      {500, 2, 200, 200},   // 2.5 rounds to the even 2
      {1, 1, 1, 1},        {0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImportProgressStep(c.lines), c.step) << c.lines;
    LineProgress progress(c.lines);
    EXPECT_EQ(progress.Counter().Maximum(), c.maximum) << c.lines;
    EXPECT_EQ(progress.Counter().Value(), kProgressMinimum);
    for (qint64 i = 0; i < c.lines; ++i) progress.LineRead();
    EXPECT_EQ(progress.Counter().Value(), c.finalValue) << c.lines;
  }
}

TEST_F(UpdateFileTextTest, CarriageReturnsEndLinesALineFeedAloneDoesNot) {
  EXPECT_EQ(Lines("a\r\nb\rc\nd\r\n"), QStringList({"a", "b", "c\nd"}));
  EXPECT_EQ(Lines("last line without an end"), QStringList({"last line without an end"}));
  EXPECT_EQ(Lines("\r\n\r\n"), QStringList({"", ""}));
  EXPECT_EQ(Lines("a\r\r\n"), QStringList({"a", ""}));
  EXPECT_EQ(Lines(""), QStringList());
}

TEST_F(UpdateFileTextTest, EveryLineEndAlsoAtTheEndOfTheFile) {
  const struct {
    const char* what;
    QByteArray content;
  } cases[] = {
      {"CR", "one\rtwo\rthree\r"},
      {"CR LF", "one\r\ntwo\r\nthree\r\n"},
      {"CR without a final end", "one\rtwo\rthree"},
      {"CR LF without a final end", "one\r\ntwo\r\nthree"},
      {"a lone CR as the last byte after CR LF lines", "one\r\ntwo\r\nthree\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.content), QStringList({"one", "two", "three"})) << c.what;
  // A line feed alone ends no line, at the end of the file neither.
  EXPECT_EQ(Lines("one\ntwo\nthree\n"), QStringList({"one\ntwo\nthree\n"}));
  EXPECT_EQ(Lines("one\r\ntwo\n"), QStringList({"one", "two\n"}));
}

TEST_F(UpdateFileTextTest, LineEndSplitAcrossReadBlocks) {
  // The reader takes 64 KiB at a time: put the CR at the end of the first block
  // and its LF at the start of the next.
  const QByteArray first(64 * 1024 - 1, 'x');
  const QStringList lines = Lines(first + "\r\nnext\r\n" + QByteArray(200000, 'y'));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0].size(), first.size());
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(lines[2].size(), 200000);
}

TEST_F(UpdateFileTextTest, ValidUtf8IsReadAsUtf8AnythingElseAsWindows1252) {
  EXPECT_EQ(Lines("Caf\xC3\xA9 \xE2\x82\xAC\r\n"), QStringList({u"Café €"_qs}));
  EXPECT_EQ(Lines("\xEF\xBB\xBFStart\r\nB"), QStringList({"Start", "B"}));  // byte order mark dropped
  EXPECT_EQ(Lines("Caf\xE9 \x80 \x96\r\n"), QStringList({u"Café € –"_qs}));
  // One byte that is not UTF-8 makes the whole file Windows-1252.
  EXPECT_EQ(Lines("Caf\xC3\xA9\r\nNa\xEFve\r\n"), QStringList({u"CafÃ©"_qs, u"Naïve"_qs}));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF", 2));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80", 3));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80", 4));  // above U+10FFFF
  EXPECT_FALSE(IsValidUtf8("\xE2\x82", 2));          // cut short
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x8E\xB5", 4));
}

TEST(BitrateTest, OnlyA32BitWholeNumberIsABitrate) {
  const struct {
    const char* field;
    qint32 value;
  } good[] = {
      {"128", 128}, {" 64 ", 64}, {"+56", 56}, {"0", 0}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
  for (const auto& c : good) EXPECT_EQ(ReadBitrate(c.field, "S"), c.value) << c.field;
  const char* bad[] = {"",
                       " ",
                       "128k",
                       "1e3",
                       "12 8",
                       "0x80",
                       "2147483648",
                       "-2147483649",
                       "99999999999999999999",
                       "128); DROP TABLE Stations; --",
                       "64.0",
                       "\t64",
                       "+",
                       "-"};
  for (const char* field : bad) EXPECT_THROW(ReadBitrate(field, "S"), StoreError) << field;
  // A message quotes only the start of a long field.
  EXPECT_LT(FailureOf([] { ReadBitrate(QString(100000, u'x'), QString(100000, u'y')); }).size(), 300);
}
