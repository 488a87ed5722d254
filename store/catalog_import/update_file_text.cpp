#include "store/catalog_import/update_file_text.h"

#include "store/database/store_error.h"

#include <array>

namespace catalog_import {

namespace {

constexpr qint64 kReadBlockBytes = 64 * 1024;
const QByteArray kUtf8ByteOrderMark("\xEF\xBB\xBF");

// The characters of bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte count of a sequence that starts with this byte (0 when it cannot start one).
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The allowed range of the byte after the lead; later bytes are plain continuations.
bool SecondByteFits(unsigned char lead, unsigned char second) {
  if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;  // no overlong forms
  if (lead == 0xED) return second >= 0x80 && second <= 0x9F;  // no surrogates
  if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
  if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;  // nothing above U+10FFFF
  return second >= 0x80 && second <= 0xBF;
}

}  // namespace

bool IsValidUtf8(const char* data, qsizetype size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  qsizetype i = 0;
  while (i < size) {
    const int length = SequenceLength(bytes[i]);
    if (length == 0 || i + length > size) return false;
    if (length > 1 && !SecondByteFits(bytes[i], bytes[i + 1])) return false;
    for (int k = 2; k < length; ++k)
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

QString DecodeWindows1252(const char* data, qsizetype size) {
  QString text(size, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  for (qsizetype i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    out[i] = byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : char16_t(byte);
  }
  return text;
}

RawLineReader::RawLineReader(const QString& path) : file_(path) {
  if (!file_.open(QIODevice::ReadOnly))
    throw StoreError(QStringLiteral("The station update file cannot be opened: ") + path);
}

bool RawLineReader::Fill() {
  if (atEnd_) return false;
  const QByteArray block = file_.read(kReadBlockBytes);
  if (block.isEmpty()) {
    if (file_.error() != QFileDevice::NoError)
      throw StoreError(QStringLiteral("The station update file cannot be read: ") + file_.errorString());
    // The buffer stays as it is: the caller still takes its last line from it.
    atEnd_ = true;
    return false;
  }
  // Only now are the lines already handed out dropped, which moves what is left to the front.
  buffer_.remove(0, position_);
  position_ = 0;
  buffer_.append(block);
  return true;
}

bool RawLineReader::Next(QByteArray& line) {
  qsizetype searchFrom = position_;
  for (;;) {
    const qsizetype end = buffer_.indexOf('\r', searchFrom);
    if (end >= 0) {
      // A line feed right after the carriage return belongs to the line's end.
      const qsizetype offset = end - position_;
      if (end + 1 == buffer_.size() && Fill()) {
        searchFrom = offset;
        continue;
      }
      line = buffer_.mid(position_, end - position_);
      position_ = end + 1;
      if (position_ < buffer_.size() && buffer_[position_] == '\n') ++position_;
      return true;
    }
    const qsizetype searched = buffer_.size() - position_;
    if (!Fill()) break;
    searchFrom = searched;
  }
  // The last line needs no end.
  if (position_ >= buffer_.size()) return false;
  line = buffer_.mid(position_);
  position_ = buffer_.size();
  return true;
}

UpdateFileSurvey SurveyUpdateFile(const QString& path) {
  UpdateFileSurvey survey;
  RawLineReader lines(path);
  QByteArray line;
  bool utf8 = true;
  while (lines.Next(line)) {
    ++survey.lineCount;
    // A line end never falls inside a UTF-8 sequence, so lines can be checked one by one.
    if (utf8) utf8 = IsValidUtf8(line.constData(), line.size());
  }
  survey.encoding = utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  return survey;
}

bool UpdateFileReader::Next(QString& line) {
  QByteArray raw;
  if (!lines_.Next(raw)) return false;
  if (first_ && encoding_ == TextEncoding::Utf8 && raw.startsWith(kUtf8ByteOrderMark)) raw.remove(0, 3);
  first_ = false;
  line = encoding_ == TextEncoding::Utf8 ? QString::fromUtf8(raw) : DecodeWindows1252(raw.constData(), raw.size());
  return true;
}

}  // namespace catalog_import
