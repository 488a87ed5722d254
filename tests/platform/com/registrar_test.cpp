/*
 * Exercises the script-driven Registrar against a registry file that belongs to each test. SetUp
 * points a Registry at a fresh folder, builds the Registrar on it, and adds the %MODULE% and %WHO%
 * replacements. The tests then check the keys and values written from a script shaped like a
 * control server's, removal that keeps NoRemove keys and foreign entries, and ForceRemove
 * replacing a whole class key. They also check val-only removal, rejection of a malformed script
 * without writing anything, and the entries for type library registration.
 */
#include "platform/com/registrar.h"
#include "platform/com/typelib_registration.h"

#include "tests/platform/com/test_folder.h"

#include <gtest/gtest.h>


using namespace com;

namespace {

// The class key that the script marks ForceRemove; several tests inspect it.
constexpr char kClassKey[] = "CLSID\\{11111111-2222-3333-4444-555555555555}";

// Shaped like a control server's script: two ProgIDs, the CLSID key kept, the
// class key removed with everything below it.
constexpr char kScript[] = R"(
HKCR
{
	Sample.Control.1 = s 'Control Class'
	{
		CLSID = s '{11111111-2222-3333-4444-555555555555}'
	}
	Sample.Control = s 'Control Class'
	{
		CLSID = s '{11111111-2222-3333-4444-555555555555}'
		CurVer = s 'Sample.Control.1'
	}
	NoRemove CLSID
	{
		ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Control Class'
		{
			ProgID = s 'Sample.Control.1'
			VersionIndependentProgID = s 'Sample.Control'
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			ForceRemove 'Control'
			ToolboxBitmap32 = s '%MODULE%, 103'
			'MiscStatus' = s '0'
			{
			    '1' = s '131473'
			}
			'TypeLib' = s '{AAAAAAAA-2222-3333-4444-555555555555}'
			'Version' = s '1.0'
			'Quote' = s 'it''s 100%% %WHO%'
		}
	}
}
)";

class RegistrarTest : public ::testing::Test {
 protected:
  // The registry is set first, then the Registrar on it, then the replacements. The module path
  // holds a quote and a space to show a replacement is written as given.
  void SetUp() override {
    registry_ = Registry((FreshTestFolder("XDG_DATA_HOME") / "classes-registry").string());
    registrar_ = Registrar(registry_);
    registrar_.AddReplacement("MODULE", "/opt/o'neil x/libSample.so");
    registrar_.AddReplacement("WHO", "ours");
  }

  // Empty-path placeholders, replaced in SetUp.
  Registry registry_{""};
  Registrar registrar_{Registry("")};
};

}  // namespace

TEST_F(RegistrarTest, RegisterWritesEveryKeyWithReplacements) {
  std::string error;
  // On failure the error text is printed with the result.
  ASSERT_EQ(registrar_.Register(kScript, &error), S_OK) << error;

  const std::string inproc = std::string(kClassKey) + "\\InprocServer32";
  EXPECT_EQ(registry_.QueryValue("Sample.Control.1"), "Control Class");
  EXPECT_EQ(registry_.QueryValue("Sample.Control.1\\CLSID"), "{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(registry_.QueryValue("Sample.Control\\CurVer"), "Sample.Control.1");
  EXPECT_EQ(registry_.QueryValue(kClassKey), "Control Class");
  EXPECT_EQ(registry_.QueryValue(inproc), "/opt/o'neil x/libSample.so");
  EXPECT_EQ(registry_.QueryValue(inproc, "ThreadingModel"), "Apartment");
  // A replacement can sit inside a longer string.
  EXPECT_EQ(registry_.QueryValue(std::string(kClassKey) + "\\ToolboxBitmap32"), "/opt/o'neil x/libSample.so, 103");
  EXPECT_EQ(registry_.QueryValue(std::string(kClassKey) + "\\MiscStatus\\1"), "131473");
  // The doubled quote becomes one, %% becomes %, and %WHO% becomes "ours".
  EXPECT_EQ(registry_.QueryValue(std::string(kClassKey) + "\\Quote"), "it's 100% ours");
  // A bare quoted name under ForceRemove creates a key with no default value.
  EXPECT_TRUE(registry_.KeyExists(std::string(kClassKey) + "\\Programmable"));
  EXPECT_EQ(registry_.QueryValue(std::string(kClassKey) + "\\Control"), std::nullopt);
}

TEST_F(RegistrarTest, UnregisterRemovesWhatTheScriptAddedAndKeepsTheRest) {
  // Something else registered under CLSID and under a ProgID key.
  ASSERT_TRUE(registry_.SetValue("CLSID\\{99999999-0000-0000-0000-000000000000}", "", "Other"));
  ASSERT_TRUE(registry_.SetValue("Sample.Control\\Foreign", "", "kept"));
  ASSERT_EQ(registrar_.Register(kScript), S_OK);
  // Left under the class key by someone else: goes with the ForceRemove key.
  ASSERT_TRUE(registry_.SetValue(std::string(kClassKey) + "\\Extra\\Deeper", "", "x"));

  ASSERT_EQ(registrar_.Unregister(kScript), S_OK);
  // The ForceRemove class key goes with everything below it, including Extra\Deeper.
  EXPECT_FALSE(registry_.KeyExists(kClassKey));
  EXPECT_FALSE(registry_.KeyExists("Sample.Control.1"));
  // NoRemove keeps CLSID and the other class registered under it.
  EXPECT_TRUE(registry_.KeyExists("CLSID"));  // NoRemove
  EXPECT_EQ(registry_.QueryValue("CLSID\\{99999999-0000-0000-0000-000000000000}"), "Other");
  // A plain key that still holds another's subkey stays, without the script's parts.
  EXPECT_EQ(registry_.QueryValue("Sample.Control\\Foreign"), "kept");
  // The script's own subkey goes even though its parent stays.
  EXPECT_FALSE(registry_.KeyExists("Sample.Control\\CurVer"));

  // Unregistering again finds nothing to do.
  EXPECT_EQ(registrar_.Unregister(kScript), S_OK);
}

TEST_F(RegistrarTest, ForceRemoveReplacesAnOldRegistrationWhole) {
  // Left from an earlier registration. ForceRemove clears the key before writing, so this subkey
  // does not survive.
  ASSERT_TRUE(registry_.SetValue(std::string(kClassKey) + "\\Stale\\Key", "", "from an old version"));
  ASSERT_EQ(registrar_.Register(kScript), S_OK);
  EXPECT_FALSE(registry_.KeyExists(std::string(kClassKey) + "\\Stale"));
  EXPECT_TRUE(registry_.KeyExists(std::string(kClassKey) + "\\InprocServer32"));
}

TEST_F(RegistrarTest, UnregisterDeletesValValuesOnly) {
  // The value sits inside a NoRemove key, so only the value is the script's to remove.
  constexpr char kValueScript[] = "HKCR { NoRemove Shared { val Mine = s 'a' } }";
  ASSERT_TRUE(registry_.SetValue("Shared", "Theirs", "b"));
  ASSERT_EQ(registrar_.Register(kValueScript), S_OK);
  EXPECT_EQ(registry_.QueryValue("Shared", "Mine"), "a");
  ASSERT_EQ(registrar_.Unregister(kValueScript), S_OK);
  EXPECT_EQ(registry_.QueryValue("Shared", "Mine"), std::nullopt);
  // Values the script did not name stay.
  EXPECT_EQ(registry_.QueryValue("Shared", "Theirs"), "b");
}

TEST_F(RegistrarTest, MalformedScriptsChangeNothing) {
  ASSERT_TRUE(registry_.SetValue("Before", "", "untouched"));
  struct Case {
    const char* script;
    const char* expectedError;
  };
  // Each broken script follows a valid line; the Good key never appearing shows nothing is written
  // when any part fails.
  const Case cases[] = {
      {"HKCR { A = s 'x' { B = s 'y' }", "ends too early"},
      {"HKLM { A = s 'x' }", "only the HKCR root"},
      {"HKCR { A = s 'unclosed }", "quote not closed"},
      {"HKCR { A = s '%NOBODY%' }", "no value for %NOBODY%"},
      {"HKCR { A = b '0101' }", "unknown value type"},
      {"HKCR { A = d 'ten' }", "not a number"},
      {"HKCR { val A = s 'x' }", "cannot set value"},
      {"HKCR { Delete A }", "not supported"},
      {"HKCR { A = s x }", "must be in quotes"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Every malformed script is reported as E_INVALIDARG, with a message naming the problem.
    EXPECT_EQ(registrar_.Register(std::string("HKCR { Good = s 'g' }\n") + c.script, &error), E_INVALIDARG)
        << c.script;
    EXPECT_NE(error.find(c.expectedError), std::string::npos) << c.script << " -> " << error;
  }
  EXPECT_FALSE(registry_.KeyExists("Good"));
  // Only the key written before the loop remains.
  EXPECT_EQ(registry_.EnumKeys(""), std::vector<std::string>{"Before"});
}

TEST_F(RegistrarTest, TypeLibraryEntriesAppearAndGo) {
  TypeLibInfo lib;
  lib.libid = MakeGuid("{AAAAAAAA-2222-3333-4444-555555555555}");
  lib.name = "SAMPLELib";
  lib.helpString = "Sample 1.0 Type Library";
  // An interface with no members is enough for the registry entries.
  lib.interfaces.push_back({MakeGuid("{BBBBBBBB-2222-3333-4444-555555555555}"), "ISample", "ISample Interface",
                            TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE, {}});
  const std::string version = "TypeLib\\{AAAAAAAA-2222-3333-4444-555555555555}\\1.0";
  const std::string iface = "Interface\\{BBBBBBBB-2222-3333-4444-555555555555}";

  // The arguments are the library path and the help folder, written as the platform entry and
  // HELPDIR.
  ASSERT_EQ(RegisterTypeLib(lib, "/opt/libSample.so", "/opt", registry_), S_OK);
  EXPECT_EQ(registry_.QueryValue(version), "Sample 1.0 Type Library");
  // The platform path sits under the 0 subkey of the version key.
  EXPECT_EQ(registry_.QueryValue(version + "\\0\\linux64"), "/opt/libSample.so");
  EXPECT_EQ(registry_.QueryValue(version + "\\FLAGS"), "0");
  EXPECT_EQ(registry_.QueryValue(version + "\\HELPDIR"), "/opt");
  EXPECT_EQ(registry_.QueryValue(iface), "ISample");
  EXPECT_EQ(registry_.QueryValue(iface + "\\TypeLib"), "{AAAAAAAA-2222-3333-4444-555555555555}");
  EXPECT_EQ(registry_.QueryValue(iface + "\\TypeLib", "Version"), "1.0");

  ASSERT_EQ(UnRegisterTypeLib(lib, registry_), S_OK);
  EXPECT_FALSE(registry_.KeyExists("TypeLib\\{AAAAAAAA-2222-3333-4444-555555555555}"));
  EXPECT_FALSE(registry_.KeyExists(iface));
  // A second removal finds nothing and says so.
  EXPECT_EQ(UnRegisterTypeLib(lib, registry_), TYPE_E_LIBNOTREGISTERED);
}
