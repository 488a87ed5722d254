/*
 * File-system helpers for the store: path, folder and file tests, folder creation one level at a
 * time, safe names, and two ways to copy a file. CopyFileToFreeName tries numbered names in turn
 * and copies through CopyToNewFile, which only creates new files, so an existing file is never
 * written. SafeFileCopy instead overwrites the destination and then compares sizes.
 */
#include "store/files/file_helpers.h"

#include "platform/shell/numbered_file_name.h"
#include "platform/shell/safe_file_name.h"
#include "platform/shell/shell.h"
#include "store/database/db_link.h"
#include "store/database/store_error.h"
#include "store/failure_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Names tried before a copy gives up: far more clashes than a cache holds.
constexpr int kMaxNameNumber = 1000;
constexpr qint64 kCopyBlockBytes = 64 * 1024;

enum class NewFileCopy { Copied, NameTaken, Failed };

// Copies into a file that must not exist yet: it is created exclusively, so an
// existing file (or link) is never opened, and removed again when the copy
// fails half-way.
NewFileCopy CopyToNewFile(QFile& source, const QString& destination) {
  QFile target(destination);
  if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    const QFileInfo there(destination);
    // exists() follows a link, so a link to nowhere is caught by isSymLink; any other open failure
    // ends the copy.
    return there.exists() || there.isSymLink() ? NewFileCopy::NameTaken : NewFileCopy::Failed;
  }
  // The same open source is reused for every candidate name, so each copy rewinds it first.
  bool whole = source.seek(0);
  while (whole && !source.atEnd()) {
    const QByteArray block = source.read(kCopyBlockBytes);
    whole = !block.isEmpty() && target.write(block) == block.size();
  }
  // A short write, a failed flush or a size that differs from the source's all count as a failed
  // copy.
  whole = whole && target.flush() && target.size() == source.size();
  target.close();
  if (whole) return NewFileCopy::Copied;
  target.remove();
  return NewFileCopy::Failed;
}

}  // namespace

bool PathExists(const QString& path) {
  if (TrimSpaces(path).isEmpty()) return false;
  return QFileInfo::exists(path);
}

bool FileHasData(const QString& path) {
  if (!QFileInfo(path).isFile()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return file.size() >= 1;
}

bool CreatePath(const QString& path) {
  if (TrimSpaces(path).isEmpty()) return false;
  const QStringList parts = path.split(u'/');
  QString built;
  qsizetype next = 1;
  // For "//srv/share/a" the split gives "", "", "srv", "share", "a", so the base is "//srv/share/"
  // and creation starts at part 4; "C:/a" starts from "C:/" and part 1.
  if (parts.size() >= 4 && parts[0].isEmpty() && parts[1].isEmpty()) {
    built = QStringLiteral("//") + parts[2] + u'/' + parts[3] + u'/';
    next = 4;
  } else {
    built = parts[0] + u'/';
  }
  // The base itself is never created: if it is missing, the whole path fails.
  if (!PathExists(built)) return false;
  for (; next < parts.size(); ++next) {
    // Doubled or trailing slashes give empty parts, which are skipped.
    if (parts[next].isEmpty()) continue;
    built += parts[next] + u'/';
    if (PathExists(built)) continue;
    std::error_code error;
    // A folder that appeared meanwhile makes create_directory return false without an error, and
    // that case is accepted.
    if (!fs::create_directory(fs::path(built.toStdString()), error) && error)
      throw StoreError(QStringLiteral("Path/File access error: ") + built + QStringLiteral(" (") +
                       QString::fromStdString(error.message()) + u')');
  }
  return true;
}

bool TryCreatePath(const QString& path) {
  try {
    return CreatePath(path);
  } catch (const StoreError&) {
    LogCurrentFailure("Creating a folder");
    return false;
  }
}

bool FolderTakesNewFiles(const QString& folder) {
  if (folder.isEmpty()) return false;
  // The probe file is removed again when it goes out of scope.
  QTemporaryFile probe(WithFinalSlash(folder) + QStringLiteral(".tolvarine-write-check-XXXXXX"));
  return probe.open() && probe.write("x", 1) == 1 && probe.flush();
}

bool IsSameFolder(const QString& first, const QString& second) {
  if (QDir::cleanPath(first) == QDir::cleanPath(second)) return true;
  std::error_code error;
  return fs::equivalent(first.toStdString(), second.toStdString(), error) && !error;
}

QString WithFinalSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

QString GetSpecialFolderPath(int folder) { return TrimSpaces(shell::SpecialFolderPath(folder)); }

void MakeSafeFileName(QString& text) {
  std::string name = text.toStdString();
  MakeSafeFileName(name);
  text = QString::fromStdString(name);
}

QString MakeSafeFolderName(QString text, const QString& fallback) {
  MakeSafeFileName(text);
  // A name made of dots alone is not used as a folder name; the fallback replaces it.
  return IsOnlyDots(text.toStdString()) ? fallback : text;
}

bool SafeFileCopy(const QString& source, const QString& destination) {
  const fs::path from(source.toStdString());
  const fs::path to(destination.toStdString());
  std::error_code error;
  // copy_file refuses to copy a file onto itself, which would empty it.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) return false;
  const auto sourceSize = fs::file_size(from, error);
  if (error) return false;
  const auto copiedSize = fs::file_size(to, error);
  return !error && copiedSize == sourceSize;
}

QString CopyFileToFreeName(const QString& source, const QString& folder, const QString& name,
                           const std::function<bool(const QString& path)>& isTaken) {
  QFile from(source);
  if (!from.open(QIODevice::ReadOnly)) return QString();
  const std::string plainName = name.toStdString();
  for (int number = 1; number <= kMaxNameNumber; ++number) {
    // The folder is joined straight to the name, so it must already end with its slash.
    const QString candidate = folder + QString::fromStdString(NumberedFileName(plainName, number));
    // isTaken skips names the caller rules out even when no file has them; a name found taken on
    // disk is skipped below.
    if (isTaken && isTaken(candidate)) continue;
    switch (CopyToNewFile(from, candidate)) {
      case NewFileCopy::Copied: return candidate;
      case NewFileCopy::NameTaken: continue;
      // Any other failure ends the search with the empty result.
      case NewFileCopy::Failed: return QString();
    }
  }
  return QString();
}
