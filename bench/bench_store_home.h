// What the store's benchmarks share: a private home for the store in a
// temporary folder, so that classOptions makes a fresh database there.
#pragma once

#include <QDir>
#include <QString>
#include <QtGlobal>

namespace bench {

// $XDG_DATA_HOME ("data"), $HOME and $TMP in `folder`, the user "bench", and
// the database folder made.
inline void UseStoreHome(const QString& folder) {
  qputenv("XDG_DATA_HOME", (folder + "/data").toUtf8());
  qputenv("HOME", folder.toUtf8());
  qputenv("TMP", folder.toUtf8());
  qputenv("USERNAME", "bench");
  QDir().mkpath(folder + "/data/Tolvarine/Database");
}

}  // namespace bench
