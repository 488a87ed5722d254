#include "platform/shell/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace shell {

namespace {

QString FirstSetVariable(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    QString value = qEnvironmentVariable(name).trimmed();
    if (!value.isEmpty()) return value;
  }
  return {};
}

QString WithFinalSlash(QString path) {
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

}  // namespace

QString SpecialFolderPath(int folder) {
  QStandardPaths::StandardLocation location;
  switch (folder) {
    case kFolderMyMusic:
      location = QStandardPaths::MusicLocation;
      break;
    case kFolderPersonal:
      location = QStandardPaths::DocumentsLocation;
      break;
    case kFolderLocalAppData:
      location = QStandardPaths::GenericDataLocation;
      break;
    default:
      return {};
  }
  const QString path = QStandardPaths::writableLocation(location);
  if (path.isEmpty() || !QFileInfo(path).isDir()) return {};
  return path;
}

QString UserName() { return FirstSetVariable({"USERNAME", "USER", "LOGNAME"}); }

QString TempFolder() {
  QString folder = FirstSetVariable({"TMP", "TMPDIR"});
  return folder.isEmpty() ? QStringLiteral("/tmp") : folder;
}

QString ProgramFolder() {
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
  if (!address.isValid() || (scheme != u"http" && scheme != u"https") || address.host().isEmpty()) return false;
  // The address goes to the opener as one argument, never through a shell.
  return QProcess::startDetached(QStringLiteral("xdg-open"), {address.toString(QUrl::FullyEncoded)});
}

}  // namespace shell
