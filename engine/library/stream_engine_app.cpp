// The library object and the four exports of the engine library.
#include "engine/application/application.h"
#include "engine/library/application_control.h"
#include "engine/library/registry_script.h"
#include "engine/library/type_library.h"
#include "engine/relay/relay_ring.h"
#include "platform/com/class_factory.h"
#include "platform/com/exports.h"
#include "platform/com/module.h"
#include "platform/com/self_registration.h"

namespace {

// Starts and ends with the library: the process-wide relay ring holds no
// buffer before the first stream and gives its buffer back when the library
// goes.
class CStreamEngineApp {
 public:
  CStreamEngineApp() { InitInstance(); }
  ~CStreamEngineApp() { ExitInstance(); }

  // The ring itself is never destroyed (engine threads may still use it
  // while exit() runs this destructor); only its buffer is given back.
  void InitInstance() { FreeRelayRing(); }
  void ExitInstance() { FreeRelayRing(); }
};

CStreamEngineApp theApp;

com::ServerRegistration ApplicationServer() {
  return com::ServerRegistration{kApplicationRegistryScript, &TolvarineStreamTypeLib(), {}};
}

}  // namespace

com::HRESULT DllCanUnloadNow() {
  // An engine object kept only by a thread of its own still runs this
  // library's code.
  if (Application::LiveObjectCount() != 0) return com::S_FALSE;
  return com::ThisModule().CanUnloadNow();
}

com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** ppv) {
  if (!ppv) return com::E_POINTER;
  *ppv = nullptr;
  if (clsid != CLSID_Application) return com::CLASS_E_CLASSNOTAVAILABLE;
  return com::GetClassFactory<ApplicationControl>(iid, ppv);
}

com::HRESULT DllRegisterServer() { return com::RegisterServer(ApplicationServer()); }

com::HRESULT DllUnregisterServer() { return com::UnregisterServer(ApplicationServer()); }
