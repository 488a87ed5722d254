/*
 * Checks that NumberedFileName leaves a name unchanged for number 1 and otherwise puts " (n)"
 * before the extension after the last dot, or at the end when there is no dot or the name is only
 * an extension.
 */
#include "platform/shell/numbered_file_name.h"

#include <gtest/gtest.h>

TEST(NumberedFileNameTest, TheNumberGoesBeforeTheExtension) {
  const struct {
    const char* name;
    int number;
    const char* numbered;
  } cases[] = {
      {"Artist - Title.mp3", 1, "Artist - Title.mp3"},
      {"Artist - Title.mp3", 2, "Artist - Title (2).mp3"},
      {"Artist - Title.WMA", 17, "Artist - Title (17).WMA"},
      {"Mr. Big - Wild World.mp3", 3, "Mr. Big - Wild World (3).mp3"},  // only the last dot counts
      {"It's \"Live\".mp3", 2, "It's \"Live\" (2).mp3"},
      {"no extension", 2, "no extension (2)"},
      {".mp3", 2, ".mp3 (2)"},  // a name of an extension alone keeps it whole
      {"", 2, " (2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberedFileName(c.name, c.number), c.numbered) << c.name << " " << c.number;
}
