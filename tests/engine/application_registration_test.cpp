// Registering the engine library with the registration tool, and taking it
// out again, in this test's own classes registry.
#include "application_fixtures/engine_library.h"
#include "engine/library/type_library.h"
#include "platform/com/create.h"
#include "platform/com/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// One registry value the tool must write: the test first checks that the key exists, and compares
// the value only when `value` is not empty, so keys listed with an empty value are checked for
// presence alone.
struct Entry {
  std::string key;
  std::string name;   // "" = the key's default value
  std::string value;  // "" with name "" = an empty key
};

// Compares by file identity rather than by spelling, so a registered path that is relative or uses
// another route to the same file still matches; any filesystem error makes it false.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace

TEST(EngineRegistration, RegsvrEntersEveryKeyAndUnregisterTakesThemAllButTheClassRoot) {
  const std::string clsid = com::GuidToString(CLSID_Application);
  const std::string libid = com::GuidToString(LIBID_TOLVARINESTREAMLib);
  const std::string cls = "CLSID\\" + clsid;
  const std::string module = EngineLibraryPath();
  const Entry entries[] = {
      {"TolvarineStream.Application.1", "", "Application Class"},
      {"TolvarineStream.Application.1\\CLSID", "", clsid},
      {"TolvarineStream.Application", "", "Application Class"},
      {"TolvarineStream.Application\\CLSID", "", clsid},
      {"TolvarineStream.Application\\CurVer", "", "TolvarineStream.Application.1"},
      {cls, "", "Application Class"},
      {cls + "\\ProgID", "", "TolvarineStream.Application.1"},
      {cls + "\\VersionIndependentProgID", "", "TolvarineStream.Application"},
      {cls + "\\Programmable", "", ""},
      {cls + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {cls + "\\Control", "", ""},
      {cls + "\\Insertable", "", ""},
      {cls + "\\MiscStatus", "", "0"},
      {cls + "\\MiscStatus\\1", "", "131473"},
      {cls + "\\TypeLib", "", libid},
      {cls + "\\Version", "", "1.0"},
      {"TypeLib\\" + libid + "\\1.0", "", "TolvarineStream 1.0 Type Library"},
      {"Interface\\" + com::GuidToString(IID_IApplication), "", "IApplication"},
      {"Interface\\" + com::GuidToString(DIID__IApplicationEvents), "", "_IApplicationEvents"},
  };

  com::Registry registry;
  // An empty option string registers; 0 means the library's entry point succeeded.
  ASSERT_EQ(RunRegsvr(""), 0);
  for (const Entry& e : entries) {
    ASSERT_TRUE(registry.KeyExists(e.key)) << e.key;
    if (!e.value.empty()) {
      // A missing value becomes "(none)", which fails the comparison and shows in the message
      // instead of passing as empty.
      EXPECT_EQ(registry.QueryValue(e.key, e.name).value_or("(none)"), e.value) << e.key;
    }
  }
  // The default value of InprocServer32 is the module path, and the bitmap entry below is built
  // from that same string.
  const std::string server = registry.QueryValue(cls + "\\InprocServer32").value_or("");
  EXPECT_TRUE(SameFile(server, module)) << server;
  // The ToolboxBitmap32 value must be the server path followed by ", 103".
  EXPECT_EQ(registry.QueryValue(cls + "\\ToolboxBitmap32").value_or(""), server + ", 103");
  com::CLSID found;
  ASSERT_EQ(com::CLSIDFromProgID("TolvarineStream.Application", &found), com::S_OK);
  EXPECT_EQ(found, CLSID_Application);

  // Unregistering must remove every listed key and the whole type library key, but the shared
  // CLSID root must stay, and the ProgID must no longer resolve.
  ASSERT_EQ(RunRegsvr("-u"), 0);
  for (const Entry& e : entries) EXPECT_FALSE(registry.KeyExists(e.key)) << e.key;
  EXPECT_FALSE(registry.KeyExists("TypeLib\\" + libid));
  EXPECT_TRUE(registry.KeyExists("CLSID"));
  EXPECT_NE(com::CLSIDFromProgID("TolvarineStream.Application", &found), com::S_OK);
}
