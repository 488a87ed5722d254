// An event sink for tests: answers for one event interface and records every
// call it receives as text ("1:Artist|Title|128"), on the thread it runs on.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/win/thread.h"

#include <functional>
#include <string>
#include <vector>

// Implements only IDispatch itself.
class RecordingSink : public com::IDispatch {
 public:
  explicit RecordingSink(const com::IID& events, com::HRESULT answer = com::S_OK)
      : events_(events), answer_(answer) {}

  // Answers the events IID given at construction with its IDispatch pointer, and otherwise defers
  // to QueryInterfaceOf<IDispatch>.
  com::HRESULT InternalQueryInterface(com::REFIID riid, void** ppv) {
    if (riid == events_) {
      *ppv = static_cast<com::IDispatch*>(this);
      AddRef();
      return com::S_OK;
    }
    return com::QueryInterfaceOf<com::IDispatch>(this, riid, ppv);
  }

  // Reports no type info and refuses name lookup, so senders must call by dispid.
  com::HRESULT GetTypeInfoCount(com::UINT* count) override {
    *count = 0;
    return com::S_OK;
  }
  com::HRESULT GetTypeInfo(com::UINT, com::LCID, com::ITypeInfo**) override { return com::E_NOTIMPL; }
  com::HRESULT GetIDsOfNames(com::REFIID, com::LPOLESTR*, com::UINT, com::LCID, com::DISPID*) override {
    return com::E_NOTIMPL;
  }
  com::HRESULT Invoke(com::DISPID dispid, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS* params,
                      com::VARIANT*, com::EXCEPINFO*, com::UINT*) override {
    std::string call = std::to_string(dispid) + ":";
    // Arguments arrive last first; record them in declaration order.
    for (com::UINT i = params->cArgs; i-- > 0;) {
      const com::VARIANT& arg = params->rgvarg[i];
      // Only BSTR is read as text; any other type is read through lVal. Three arguments give, for
      // example, "1:Artist|Title|128".
      call += arg.vt == com::VT_BSTR ? com::Utf8FromBstr(arg.bstrVal) : std::to_string(arg.lVal);
      if (i > 0) call += "|";
    }
    calls.push_back(call);
    // Each entry matches the entry in calls at the same index.
    threads.push_back(win::GetCurrentThreadId());
    // Runs after the call is recorded and before the answer is returned.
    if (onCall) onCall();
    // The answer chosen at construction, so a test can make the sink report failure.
    return answer_;
  }

  std::vector<std::string> calls;
  std::vector<win::DWORD> threads;
  std::function<void()> onCall;

 private:
  com::IID events_;
  com::HRESULT answer_;
};
