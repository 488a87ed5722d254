/*
 * Exercises the text-file Registry. Each test opens, under a fresh data folder, a file that no
 * other test shares. Every Registry in a test opens that same path, so what one writes is seen by
 * another only through the file. The tests cover survival across a reopen and the readable file
 * format, case-blind names that keep their first spelling, delete rules, refused paths, and
 * skipping of damaged lines. They also cover separate processes writing at once and Update
 * applying all its changes or none.
 */
#include "platform/com/registry.h"

#include "tests/platform/com/test_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace com;

namespace {

// Each test gets a registry file of its own under the test's data folder.
class RegistryTest : public ::testing::Test {
 protected:
  // DefaultPath is checked against XDG_DATA_HOME, which must be set by the time that test runs.
  void SetUp() override {
    folder_ = FreshTestFolder("XDG_DATA_HOME");
    path_ = (folder_ / "classes-registry").string();
  }

  std::filesystem::path folder_;
  std::string path_;
};

}  // namespace

TEST_F(RegistryTest, DefaultFileLivesUnderTheDataFolder) {
  // The default file is the data folder plus "/Tolvarine/classes-registry".
  EXPECT_EQ(Registry::DefaultPath(), std::string(std::getenv("XDG_DATA_HOME")) + "/Tolvarine/classes-registry");
}

TEST_F(RegistryTest, KeysAndValuesSurviveAReopen) {
  {
    // Scoped so this Registry is gone before the file is reopened.
    Registry registry(path_);
    ASSERT_TRUE(registry.SetValue("CLSID\\{A}\\InprocServer32", "", "/opt/lib/libx.so"));
    ASSERT_TRUE(registry.SetValue("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Apartment"));
    ASSERT_TRUE(registry.CreateKey("CLSID\\{A}\\Programmable"));
    // Texts that the file format has to escape.
    ASSERT_TRUE(registry.SetValue("Odd", "quote\"and\\slash", "line one\nline \"two\" \\ end"));
  }

  Registry reopened(path_);
  EXPECT_EQ(reopened.QueryValue("CLSID\\{A}\\InprocServer32"), "/opt/lib/libx.so");
  // Key paths and value names match regardless of case.
  EXPECT_EQ(reopened.QueryValue("clsid\\{a}\\INPROCSERVER32", "threadingmodel"), "Apartment");
  EXPECT_EQ(reopened.QueryValue("Odd", "quote\"and\\slash"), "line one\nline \"two\" \\ end");
  EXPECT_TRUE(reopened.KeyExists("CLSID\\{A}\\Programmable"));
  EXPECT_EQ(reopened.QueryValue("CLSID\\{A}\\Programmable"), std::nullopt);  // a key without default value
  // Subkeys come back as InprocServer32 then Programmable.
  EXPECT_EQ(reopened.EnumKeys("CLSID\\{A}"), (std::vector<std::string>{"InprocServer32", "Programmable"}));
  EXPECT_EQ(reopened.EnumValues("CLSID\\{A}\\InprocServer32"),
            (std::vector<std::pair<std::string, std::string>>{{"ThreadingModel", "Apartment"}}));

  // The file is plain text a person can read.
  std::ifstream file(path_);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A section line holds the key path, @ names the default value, and other names are quoted.
  EXPECT_NE(text.find("[CLSID\\{A}\\InprocServer32]\n@=\"/opt/lib/libx.so\"\n\"ThreadingModel\"=\"Apartment\"\n"),
            std::string::npos)
      << text;
}

TEST_F(RegistryTest, NamesKeepTheirFirstSpellingAndMatchWithoutCase) {
  Registry registry(path_);
  ASSERT_TRUE(registry.CreateKey("TolvarineStream.Application"));
  // The upper-case path reaches the existing key and does not create a second one.
  ASSERT_TRUE(registry.SetValue("TOLVARINESTREAM.APPLICATION\\CurVer", "", "v1"));
  EXPECT_EQ(registry.EnumKeys(""), std::vector<std::string>{"TolvarineStream.Application"});
  ASSERT_TRUE(registry.SetValue("TolvarineStream.Application", "Name", "a"));
  // NAME overwrites the value but keeps the spelling "Name".
  ASSERT_TRUE(registry.SetValue("TolvarineStream.Application", "NAME", "b"));
  EXPECT_EQ(registry.EnumValues("TolvarineStream.Application"),
            (std::vector<std::pair<std::string, std::string>>{{"Name", "b"}}));
}

TEST_F(RegistryTest, DeleteKeyRefusesKeysWithSubkeysDeleteTreeTakesAll) {
  Registry registry(path_);
  ASSERT_TRUE(registry.SetValue("A\\B\\C", "", "deep"));
  ASSERT_TRUE(registry.SetValue("A", "v", "1"));

  // Refused because A still has subkeys; nothing is removed.
  EXPECT_FALSE(registry.DeleteKey("A"));
  EXPECT_TRUE(registry.KeyExists("A\\B\\C"));
  EXPECT_TRUE(registry.DeleteKey("A\\B\\C"));
  EXPECT_FALSE(registry.KeyExists("A\\B\\C"));
  // Deleting the leaf leaves its parent in place.
  EXPECT_TRUE(registry.KeyExists("A\\B"));

  ASSERT_TRUE(registry.SetValue("A\\B\\C", "", "again"));
  EXPECT_TRUE(registry.DeleteTree("A"));
  EXPECT_FALSE(registry.KeyExists("A"));
  // A second DeleteTree finds no key and returns false.
  EXPECT_FALSE(registry.DeleteTree("A"));
  // Removing a value from a key that no longer exists fails.
  EXPECT_FALSE(registry.DeleteValue("A\\B\\C", ""));
}

TEST_F(RegistryTest, RefusesPathsThatCannotBeWrittenBack) {
  Registry registry(path_);
  // Covers an empty path, a doubled separator, a leading or trailing separator, and a newline.
  for (const char* bad : {"", "A\\\\B", "\\A", "A\\", "A\nB"}) {
    EXPECT_FALSE(registry.CreateKey(bad)) << bad;
    EXPECT_FALSE(registry.SetValue(bad, "v", "1")) << bad;
  }
  // A value name with a newline is refused too.
  EXPECT_FALSE(registry.SetValue("A", "two\nlines", "1"));
  EXPECT_TRUE(registry.EnumKeys("").empty());
}

TEST_F(RegistryTest, DamagedLinesAreSkippedTheRestIsRead) {
  // "not a line" and the unterminated name are skipped; the section after them is still read.
  std::ofstream(path_) << "[Good]\n@=\"kept\"\nnot a line\n\"unterminated=\"x\n[Also\\Good]\n\"v\"=\"1\"\n";
  Registry registry(path_);
  EXPECT_EQ(registry.QueryValue("Good"), "kept");
  EXPECT_EQ(registry.QueryValue("Also\\Good", "v"), "1");
}

TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kValuesEach = 25;
  for (int w = 0; w < kWriters; ++w) {
    // Each child opens its own Registry on the same file and writes 25 values under a key of its
    // own. _exit ends the child without running the test framework's teardown.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Registry registry(path_);
      for (int i = 0; i < kValuesEach; ++i) {
        if (!registry.SetValue("Shared\\Writer" + std::to_string(w), "v" + std::to_string(i), "x")) _exit(1);
      }
      _exit(0);
    }
  }
  for (int w = 0; w < kWriters; ++w) {
    int status = 0;
    // Collects each child and expects every one to have exited with 0.
    ASSERT_GT(wait(&status), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Registry registry(path_);
  for (int w = 0; w < kWriters; ++w) {
    // 25 values per writer means no write was lost.
    EXPECT_EQ(registry.EnumValues("Shared\\Writer" + std::to_string(w)).size(), std::size_t{kValuesEach});
  }
}

TEST_F(RegistryTest, UpdateAppliesAllOrNothing) {
  Registry registry(path_);
  ASSERT_TRUE(registry.SetValue("Keep", "", "old"));
  // Returning false from the callback discards both changes, and Update itself returns false.
  EXPECT_FALSE(registry.Update([](RegistryTree& tree) {
    tree.SetValue("Keep", "", "new");
    tree.CreateKey("Added");
    return false;  // dropped
  }));
  EXPECT_EQ(registry.QueryValue("Keep"), "old");
  EXPECT_FALSE(registry.KeyExists("Added"));
}
