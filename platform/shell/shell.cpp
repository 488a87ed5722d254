/*
 * Answers the program's questions about the desktop from environment variables, the user-dirs.dirs
 * file, Qt's standard paths and /proc. SpecialFolderPath returns folder paths without a final
 * slash, while ProgramFolder and UserDataFolder return them with one so that file names can be
 * appended. No folder is created here.
 */
#include "platform/shell/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace shell {

namespace {

QString FirstSetVariable(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // Values are trimmed before the test, so a variable holding only blanks counts as unset and
    // the next name is tried.
    QString value = qEnvironmentVariable(name).trimmed();
    if (!value.isEmpty()) return value;
  }
  return {};
}

QString WithFinalSlash(QString path) {
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

// One of the desktop's user folders, as user-dirs.dirs names it (a line
// KEY="$HOME/..." or KEY="/..."), else the usual folder in the home folder.
// Whether the folder exists does not matter: it is where the desktop puts it.
QString UserDirectory(const char* key, const char* usualName) {
  const QString home = QDir::homePath();
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = home + QStringLiteral("/.config");
  QFile file(config + QStringLiteral("/user-dirs.dirs"));
  const QString prefix = QString::fromLatin1(key) + QStringLiteral("=\"");
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    while (!file.atEnd()) {
      const QString line = QString::fromUtf8(file.readLine()).trimmed();
      // The size test skips a line that is only KEY=", whose closing quote is the prefix's own.
      if (!line.startsWith(prefix) || !line.endsWith(u'"') || line.size() <= prefix.size()) continue;
      QString value = line.mid(prefix.size(), line.size() - prefix.size() - 1);
      // Only a leading $HOME is expanded: "$HOME/Music" becomes the home folder plus "/Music".
      // Relative values are skipped, and later lines are still tried.
      if (value.startsWith(QStringLiteral("$HOME"))) value = home + value.mid(5);
      // cleanPath removes a trailing slash and resolves "." and ".." parts, so the result matches
      // the no-final-slash form of the other folders.
      if (QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    }
  }
  return home + u'/' + QString::fromLatin1(usualName);
}

}  // namespace

QString SpecialFolderPath(int folder) {
  switch (folder) {
    case kFolderMyMusic:
      return UserDirectory("XDG_MUSIC_DIR", "Music");
    case kFolderPersonal:
      return UserDirectory("XDG_DOCUMENTS_DIR", "Documents");
    case kFolderLocalAppData:
      return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    default:
      return {};
  }
}

QString UserName() { return FirstSetVariable({"USERNAME", "USER", "LOGNAME"}); }

QString TempFolder() {
  QString folder = FirstSetVariable({"TMP", "TMPDIR"});
  return folder.isEmpty() ? QStringLiteral("/tmp") : folder;
}

QString ProgramFolder() {
  // The /proc/self/exe link names the executable's real path, so a program started through a
  // symbolic link still finds its own folder.
  const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  return WithFinalSlash(QFileInfo(executable).absolutePath());
}

QString UserDataFolder() {
  return WithFinalSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
         QStringLiteral("Tolvarine/");
}

bool OpenWebPage(const QString& url) {
  const QUrl address(url);
  const QString scheme = address.scheme().toLower();
  // Only http and https addresses with a host are handed on, so file: and other schemes never
  // reach xdg-open.
  if (!address.isValid() || (scheme != u"http" && scheme != u"https") || address.host().isEmpty()) return false;
  // The address goes to the opener as one argument, never through a shell.
  return QProcess::startDetached(QStringLiteral("xdg-open"), {address.toString(QUrl::FullyEncoded)});
}

}  // namespace shell
