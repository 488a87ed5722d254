// The catalog update file as text. A line ends with a carriage return, or a
// carriage return and a line feed; a line feed alone is part of the line. The
// file is UTF-8 when it is valid UTF-8 throughout, and Windows-1252 otherwise.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace catalog_import {

enum class TextEncoding { Utf8, Windows1252 };

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsValidUtf8(const char* data, qsizetype size);

// The bytes read as Windows-1252 (the five unassigned bytes keep their values).
QString DecodeWindows1252(const char* data, qsizetype size);

// Splits an open file into raw lines, reading it in blocks.
class RawLineReader {
 public:
  // Fails with StoreError when the file cannot be opened.
  explicit RawLineReader(const QString& path);
  // The next line without its end; false at the end of the file.
  bool Next(QByteArray& line);

 private:
  // Appends the next block, first dropping the lines already handed out
  // (positions in the buffer then count from the unread rest). False, with
  // the buffer untouched, at the end of the file.
  bool Fill();

  QFile file_;
  QByteArray buffer_;
  qsizetype position_ = 0;
  bool atEnd_ = false;
};

// What a first reading of the file tells: its lines and its encoding.
struct UpdateFileSurvey {
  qint64 lineCount = 0;
  TextEncoding encoding = TextEncoding::Utf8;
};
UpdateFileSurvey SurveyUpdateFile(const QString& path);

// The file's lines as text in the surveyed encoding.
class UpdateFileReader {
 public:
  UpdateFileReader(const QString& path, TextEncoding encoding) : lines_(path), encoding_(encoding) {}
  bool Next(QString& line);

 private:
  RawLineReader lines_;
  TextEncoding encoding_;
  bool first_ = true;
};

}  // namespace catalog_import
