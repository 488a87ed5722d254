#include "platform/shell/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace shell;

namespace {

// The test's own folder (ctest sets it). These tests replace HOME and the
// opener on PATH with folders below it, so they refuse to run without it.
QString TestTmp() {
  const QString folder = qEnvironmentVariable("TOLVARINE_TEST_TMP");
  if (folder.isEmpty()) {
    std::fprintf(stderr, "TOLVARINE_TEST_TMP is not set: run this test through ctest\n");
    std::abort();
  }
  return folder;
}

void WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

// Sets or unsets environment variables for one test and restores them after.
class ScopedEnvironment {
 public:
  void Set(const char* name, const char* value) {
    saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    if (value) qputenv(name, value);
    else qunsetenv(name);
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->wasSet) qputenv(it->name, it->value);
      else qunsetenv(it->name);
    }
  }

 private:
  struct Saved {
    const char* name;
    bool wasSet;
    QByteArray value;
  };
  std::vector<Saved> saved_;
};

}  // namespace

// Special folders are where the desktop puts them (the user's own choice in
// user-dirs.dirs, else the usual folder in the home folder), whether or not
// they exist yet; asking never creates them.
TEST(Shell, SpecialFoldersAreWhereTheDesktopPutsThemWhetherOrNotTheyExist) {
  const QString home = TestTmp() + "/home";
  QDir(home).removeRecursively();
  QDir().mkpath(home);
  ScopedEnvironment env;
  env.Set("HOME", home.toUtf8().constData());
  const QString data = TestTmp() + "/data-not-made";
  env.Set("XDG_DATA_HOME", data.toUtf8().constData());
  const QString userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
  WriteFile(userDirs, "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");

  EXPECT_EQ(SpecialFolderPath(kFolderMyMusic), home + "/Tunes");
  EXPECT_EQ(SpecialFolderPath(kFolderPersonal), home + "/Documents");
  EXPECT_EQ(SpecialFolderPath(kFolderLocalAppData), data);
  EXPECT_EQ(SpecialFolderPath(99), "");
  EXPECT_EQ(UserDataFolder(), data + "/Tolvarine/");
  EXPECT_TRUE(QDir(home).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(data));

  QFile::remove(userDirs);
  EXPECT_EQ(SpecialFolderPath(kFolderMyMusic), home + "/Music");
  QDir().mkpath(home + "/Music");
  EXPECT_EQ(SpecialFolderPath(kFolderMyMusic), home + "/Music");
}

TEST(Shell, UserNameAndTempFolderFallBackInOrder) {
  struct Case {
    const char* first;
    const char* second;
    const char* third;
    const char* user;
    const char* temp;
  };
  // For the user: USERNAME, USER, LOGNAME. For the temporary folder: TMP, TMPDIR.
  const Case cases[] = {
      {" ann ", "bob", "cid", "ann", "ann"},
      {"   ", "bob", "cid", "bob", "bob"},
      {nullptr, nullptr, "cid", "cid", "/tmp"},
      {nullptr, nullptr, nullptr, "", "/tmp"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment env;
    env.Set("USERNAME", c.first);
    env.Set("USER", c.second);
    env.Set("LOGNAME", c.third);
    env.Set("TMP", c.first);
    env.Set("TMPDIR", c.second);
    EXPECT_EQ(UserName(), c.user);
    EXPECT_EQ(TempFolder(), c.temp);
  }
}

TEST(Shell, ProgramFolderHoldsTheRunningProgram) {
  const QString folder = ProgramFolder();
  ASSERT_TRUE(folder.endsWith('/'));
  EXPECT_TRUE(QFileInfo(folder + "platform_shell_shell_test").isExecutable()) << folder.toStdString();
}

TEST(Shell, OpensOnlyWebAddresses) {
  // A stand-in opener on PATH records what it was asked to open.
  const QString bin = TestTmp() + "/bin";
  const QString log = TestTmp() + "/opened.txt";
  QFile::remove(log);
  WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log.toUtf8() + "'\n");
  QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ScopedEnvironment env;
  env.Set("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8().constData());

  for (const char* refused : {"", "ftp://127.0.0.1/file", "file:///etc/passwd", "javascript:alert(1)", "http://",
                              "--help", "127.0.0.1/page"}) {
    EXPECT_FALSE(OpenWebPage(refused)) << refused;
  }
  EXPECT_TRUE(OpenWebPage("HTTPS://127.0.0.1:8080/page?q=a b"));

  QByteArray opened;
  for (int i = 0; i < 500 && opened.isEmpty(); ++i) {
    QThread::msleep(20);
    QFile file(log);
    if (file.open(QIODevice::ReadOnly)) opened = file.readAll();
  }
  EXPECT_EQ(opened, "https://127.0.0.1:8080/page?q=a%20b\n");
}
