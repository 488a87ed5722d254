/*
 * Covers registration and creation end to end against the registry of each test. The regsvr tool
 * registers and unregisters the test library and reports each failure with its own exit code.
 * CLSIDFromProgID and CoCreateInstance reach the class through the registry, Invoke calls a method
 * by DISPID, and CanUnloadNow follows live objects and server locks. The last test writes broken
 * entries by hand and checks the HRESULT that each one gives.
 */
#include "platform/com/class_factory.h"
#include "platform/com/component_library.h"
#include "platform/com/create.h"
#include "platform/com/registry.h"

#include "tests/platform/com/component_fixture.h"
#include "tests/platform/com/test_component.h"

using namespace com;

namespace {

// Registry paths use backslashes, with the GUID in its braced, upper-case text form.
const std::string kClassKey = "CLSID\\" + GuidToString(widget::kClsid);
const std::string kLibKey = "TypeLib\\" + GuidToString(widget::kLibid);

using CreationTest = ComponentTest;

}  // namespace

TEST_F(CreationTest, RegsvrRegistersThenUnregistersTheLibrary) {
  // The path is quoted so that spaces in the folder cannot split the argument.
  ToolResult result = RunRegsvr("'" + ComponentPath() + "'");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // Without -s, the tool prints the name of the export it called.
  EXPECT_NE(result.output.find("DllRegisterServer"), std::string::npos);

  Registry registry;
  // The default value is the canonical path of the library, registered with the Apartment
  // threading model.
  EXPECT_EQ(registry.QueryValue(kClassKey + "\\InprocServer32"), ComponentPath());
  EXPECT_EQ(registry.QueryValue(kClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(registry.QueryValue("ComTest.Widget\\CurVer"), "ComTest.Widget.1");
  EXPECT_EQ(registry.QueryValue(kLibKey + "\\1.0"), "ComTest 1.0 Type Library");
  // The type library is listed under its version, locale 0 and the linux64 platform, and its
  // HELPDIR is the library's folder.
  EXPECT_EQ(registry.QueryValue(kLibKey + "\\1.0\\0\\linux64"), ComponentPath());
  EXPECT_EQ(registry.QueryValue(kLibKey + "\\1.0\\HELPDIR"),
            std::filesystem::path(ComponentPath()).parent_path().string());
  EXPECT_EQ(registry.QueryValue("Interface\\" + GuidToString(widget::kIidWidget)), "IWidget");

  result = RunRegsvr("-u -s '" + ComponentPath() + "'");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, "");  // silent
  // Unregistering removes only the library's keys; the shared CLSID key remains.
  EXPECT_TRUE(registry.KeyExists("CLSID"));
  for (const std::string& gone : {kClassKey, std::string("ComTest.Widget"), std::string("ComTest.Widget.1"), kLibKey,
                                  "Interface\\" + GuidToString(widget::kDiidWidgetEvents)}) {
    EXPECT_FALSE(registry.KeyExists(gone)) << gone;
  }
}

TEST_F(CreationTest, RegsvrReportsEachKindOfFailure) {
  const std::string notALibrary = (folder_ / "notes.txt").string();
  std::ofstream(notALibrary) << "text";
  // A plain file named blocker makes any folder below it impossible to create, which gives the
  // write failure in the last case.
  std::ofstream(folder_ / "blocker") << "a file where the data folder should be";

  struct Case {
    std::string arguments;
    std::string dataFolder;
    int exitCode;
    const char* message;
  };
  // The exit codes are 1 for bad usage, 3 when the file cannot be loaded, 4 when it lacks
  // DllRegisterServer, and 5 when the registry cannot be written.
  const Case cases[] = {
      {"", "", 1, "usage"},
      {"-x lib.so", "", 1, "usage"},
      {"'" + (folder_ / "missing.so").string() + "'", "", 3, "cannot load"},
      {"'" + notALibrary + "'", "", 3, "cannot load"},
      {std::string("'") + COM_NOT_A_COMPONENT + "'", "", 4, "does not export DllRegisterServer"},
      {"-s '" + ComponentPath() + "'", (folder_ / "blocker" / "data").string(), 5, "cannot write"},
  };
  for (const Case& c : cases) {
    // Only the last case changes the data folder, so the cases before it still use the fixture's
    // folder.
    if (!c.dataFolder.empty()) SetDataFolder(c.dataFolder);
    const ToolResult result = RunRegsvr(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << "\n" << result.output;
  }
}

TEST_F(CreationTest, CreatesByProgIdThroughCurVerAndCallsByDispid) {
  ASSERT_EQ(RunRegsvr("-s '" + ComponentPath() + "'").exitCode, 0);

  CLSID clsid;
  // The version-independent ProgID resolves through its CurVer entry. The versioned ProgID in
  // lower case also resolves, so the lookup ignores case.
  ASSERT_EQ(CLSIDFromProgID(widget::kVersionIndependentProgId, &clsid), S_OK);  // through CurVer
  EXPECT_EQ(clsid, widget::kClsid);
  ASSERT_EQ(CLSIDFromProgID("comtest.widget.1", &clsid), S_OK);
  EXPECT_EQ(clsid, widget::kClsid);

  const ComponentLibrary* library = ComponentLibrary::Load(ComponentPath());
  ASSERT_NE(library, nullptr);
  {
    ComPtr<IDispatch> widgetObject;
    ASSERT_EQ(CoCreateInstance(clsid, &widgetObject), S_OK);
    EXPECT_EQ(library->CanUnloadNow(), S_FALSE);  // an object lives

    BSTR text = nullptr;
    LONG length = 0;
    // DISPPARAMS holds its arguments in reverse order: args[2] is the first parameter, the name,
    // and args[0] is the last, a length passed by reference.
    VARIANT args[3];
    args[2].vt = VT_BSTR;
    args[2].bstrVal = SysAllocString(u"Bob");
    args[1].vt = VT_BSTR | VT_BYREF;
    args[1].pbstrVal = &text;
    args[0].vt = VT_I4 | VT_BYREF;
    args[0].plVal = &length;
    DISPPARAMS params{args, nullptr, 3, 0};
    ASSERT_EQ(widgetObject->Invoke(widget::kDispDescribe, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                   nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(Utf8FromBstr(text), "Widget named Bob");
    // "Widget named Bob" has 16 characters, and the method writes that count back through the
    // reference.
    EXPECT_EQ(length, 16);
    // The caller frees both the returned string and its own argument string.
    SysFreeString(text);
    SysFreeString(args[2].bstrVal);
  }
  // The object was released at the end of the block, so the library may unload again.
  EXPECT_EQ(library->CanUnloadNow(), S_OK);

  // A server lock keeps the library as an object does.
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, IClassFactory::iid, factory.PutVoid()), S_OK);
  // The lock outlives the factory it was taken on.
  ASSERT_EQ(factory->LockServer(1), S_OK);
  factory.reset();
  EXPECT_EQ(library->CanUnloadNow(), S_FALSE);
  ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, IClassFactory::iid, factory.PutVoid()), S_OK);
  // Another factory object can undo the lock, so the lock belongs to the library and not to one
  // factory.
  factory->LockServer(0);
  factory.reset();
  EXPECT_EQ(library->CanUnloadNow(), S_OK);
}

TEST_F(CreationTest, CreationFailsClearlyWhenTheRegistryDoesNotLeadToAClass) {
  Registry registry;
  const CLSID unknownClass = MakeGuid("{00000000-1111-2222-3333-444444444444}");
  const CLSID missingLibrary = MakeGuid("{00000000-1111-2222-3333-444444444445}");
  const CLSID noExports = MakeGuid("{00000000-1111-2222-3333-444444444446}");
  const CLSID wrongLibrary = MakeGuid("{00000000-1111-2222-3333-444444444447}");
  // Four CLSIDs: one not registered at all, one whose library path does not exist, one whose file
  // lacks the exports, and the real library registered under a CLSID it does not serve.
  ASSERT_TRUE(registry.SetValue("CLSID\\" + GuidToString(missingLibrary) + "\\InprocServer32", "",
                                (folder_ / "gone.so").string()));
  ASSERT_TRUE(registry.SetValue("CLSID\\" + GuidToString(noExports) + "\\InprocServer32", "", COM_NOT_A_COMPONENT));
  ASSERT_TRUE(registry.SetValue("CLSID\\" + GuidToString(wrongLibrary) + "\\InprocServer32", "", ComponentPath()));
  // Two ProgIDs whose CurVer entries point at each other; resolving them ends in an error rather
  // than looping.
  ASSERT_TRUE(registry.SetValue("Loop.A\\CurVer", "", "Loop.B"));
  ASSERT_TRUE(registry.SetValue("Loop.B\\CurVer", "", "Loop.A"));
  ASSERT_TRUE(registry.SetValue("Bad.ProgId\\CLSID", "", "not a guid"));

  struct Case {
    CLSID clsid;
    HRESULT expected;
  };
  for (const Case& c : {Case{unknownClass, REGDB_E_CLASSNOTREG}, Case{missingLibrary, CO_E_DLLNOTFOUND},
                        Case{noExports, CO_E_ERRORINDLL}, Case{wrongLibrary, CLASS_E_CLASSNOTAVAILABLE}}) {
    ComPtr<IUnknown> object;
    // Each failure leaves the output pointer empty.
    EXPECT_EQ(CoCreateInstance(c.clsid, &object), c.expected) << GuidToString(c.clsid);
    EXPECT_FALSE(object);
  }
  CLSID clsid;
  // Unknown, looping, non-GUID, empty and path-like ProgIDs all give CO_E_CLASSSTRING.
  for (const char* progId : {"No.Such.ProgId", "Loop.A", "Bad.ProgId", "", "CLSID\\x"}) {
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), CO_E_CLASSSTRING) << progId;
  }
}
