// Loading a class's library ahead of its first creation, on another thread:
// the creation by ProgID then finds the library loaded, or waits for the load
// under way, and answers exactly as it would without it, failures included.
#include "platform/com/create.h"
#include "platform/com/registry.h"

#include "tests/platform/com/component_fixture.h"
#include "tests/platform/com/test_component.h"

#include <dlfcn.h>

#include <thread>

using namespace com;

namespace {

// folder_ and ComponentPath() come from ComponentTest.
class LoadInAdvanceTest : public ComponentTest {
 protected:
  // A copy of the test component at a path of its own: a library this
  // process has not loaded yet, registered as the widget's server.
  std::string RegisterFreshCopy(const std::string& name) {
    // A new file name gives dlopen a path this process has not loaded. The canonical form lets
    // Loaded check exactly the path written to the registry.
    const std::filesystem::path copy = folder_ / name;
    std::filesystem::copy_file(ComponentPath(), copy);
    const std::string library = std::filesystem::canonical(copy).string();
    Registry registry;
    // Writes three entries: ProgID to CLSID, version-independent ProgID to CurVer, and CLSID to
    // InprocServer32 library.
    EXPECT_TRUE(registry.SetValue(std::string(widget::kProgId) + "\\CLSID", "", GuidToString(widget::kClsid)));
    EXPECT_TRUE(registry.SetValue(std::string(widget::kVersionIndependentProgId) + "\\CurVer", "", widget::kProgId));
    EXPECT_TRUE(registry.SetValue("CLSID\\" + GuidToString(widget::kClsid) + "\\InprocServer32", "", library));
    return library;
  }

  static bool Loaded(const std::string& library) {
    // RTLD_NOLOAD returns a handle only if the library is already loaded, and never loads it.
    // dlclose drops the reference this call added.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }

  static HRESULT CreateByProgId(const char* progId) {
    CLSID clsid;
    // A failure from CLSIDFromProgID is returned unchanged, so the CO_E_CLASSSTRING cases are
    // reported here.
    if (HRESULT hr = CLSIDFromProgID(progId, &clsid); FAILED(hr)) return hr;
    ComPtr<IDispatch> object;
    return CoCreateInstance(clsid, &object);
  }
};

TEST_F(LoadInAdvanceTest, TheCreationFindsTheLibraryLoadedOnAnotherThread) {
  const std::string library = RegisterFreshCopy("early.so");
  ASSERT_FALSE(Loaded(library));

  // Joining first means the advance load has finished before Loaded is checked. The
  // version-independent ProgID has to be followed through CurVer.
  std::thread([] { LoadServerInAdvance(widget::kVersionIndependentProgId); }).join();
  EXPECT_TRUE(Loaded(library));
  EXPECT_EQ(CreateByProgId(widget::kVersionIndependentProgId), S_OK);
}

TEST_F(LoadInAdvanceTest, ACreationDuringTheLoadWaitsForItAndSucceeds) {
  const std::string library = RegisterFreshCopy("racing.so");
  // Not joined before the creation, so the load and the creation may overlap; both orders must
  // give S_OK.
  std::thread early([] { LoadServerInAdvance(widget::kProgId); });
  EXPECT_EQ(CreateByProgId(widget::kProgId), S_OK);
  early.join();
  EXPECT_TRUE(Loaded(library));
}

TEST_F(LoadInAdvanceTest, WhatTheRegistryLacksIsLeftForTheCreationToReport) {
  Registry registry;
  const std::string missingLibrary = (folder_ / "gone.so").string();
  auto registerClass = [&](const char* progId, const char* clsid, const std::string& library) {
    ASSERT_TRUE(registry.SetValue(std::string(progId) + "\\CLSID", "", clsid));
    // An empty library leaves the class with no InprocServer32 key, which the case list expects as
    // REGDB_E_CLASSNOTREG.
    if (!library.empty()) {
      ASSERT_TRUE(registry.SetValue(std::string("CLSID\\") + clsid + "\\InprocServer32", "", library));
    }
  };
  registerClass("Unknown.Class", "{00000000-1111-2222-3333-444444444444}", "");
  registerClass("Missing.Library", "{00000000-1111-2222-3333-444444444445}", missingLibrary);
  registerClass("No.Exports", "{00000000-1111-2222-3333-444444444446}", COM_NOT_A_COMPONENT);
  ASSERT_TRUE(registry.SetValue("Bad.ProgId\\CLSID", "", "not a guid"));

  struct Case {
    const char* progId;
    HRESULT expected;
  };
  for (const Case& c : {Case{"No.Such.ProgId", CO_E_CLASSSTRING}, Case{"Bad.ProgId", CO_E_CLASSSTRING},
                        Case{"Unknown.Class", REGDB_E_CLASSNOTREG}, Case{"Missing.Library", CO_E_DLLNOTFOUND},
                        Case{"No.Exports", CO_E_ERRORINDLL}}) {
    // The advance load completes first, and the creation afterwards must still report the same
    // error.
    std::thread([&c] { LoadServerInAdvance(c.progId); }).join();
    EXPECT_EQ(CreateByProgId(c.progId), c.expected) << c.progId;
  }
  // Neither call created the missing library file.
  EXPECT_FALSE(std::filesystem::exists(missingLibrary));
}

}  // namespace
