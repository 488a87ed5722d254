// An _IApplicationEvents sink for tests: records every event it receives
// (its arguments in parameter order, the thread it ran on) in a log shared
// by several sinks, and can run a hook while the event is being handled.
#pragma once

#include "engine/application/engine_event.h"
#include "engine/library/type_library.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/win/thread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct IApplicationEventsSink : com::IDispatch {
  static constexpr com::IID iid = DIID__IApplicationEvents;
  using base_interface = com::IDispatch;
};

struct ReceivedEvent {
  int sink = 0;
  com::DISPID dispid = 0;
  std::vector<EventArgument> arguments;
  win::DWORD thread = 0;
  int startedAt = 0;  // steps of the shared clock around the sink's work
  int returnedAt = 0;
};

// The log the sinks of one test share, with a step counter that orders what
// sinks and posters do.
class EventLog {
 public:
  int Step() { return ++clock_; }
  void Add(ReceivedEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<ReceivedEvent> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<ReceivedEvent> EventsOf(int sink) const {
    std::vector<ReceivedEvent> result;
    for (auto& event : Events()) {
      if (event.sink == sink) result.push_back(event);
    }
    return result;
  }

 private:
  std::atomic<int> clock_{0};
  mutable std::mutex mutex_;
  std::vector<ReceivedEvent> events_;
};

class RecordingSink : public IApplicationEventsSink {
 public:
  RecordingSink(std::shared_ptr<EventLog> log, int id, com::HRESULT answer = com::S_OK)
      : log_(std::move(log)), id_(id), answer_(answer) {}

  com::HRESULT InternalQueryInterface(com::REFIID riid, void** ppv) {
    return com::QueryInterfaceOf<IApplicationEventsSink>(this, riid, ppv);
  }

  // Runs inside Invoke, after the event was noted as started.
  std::function<void(const ReceivedEvent&)> onEvent;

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
    ReceivedEvent event;
    event.sink = id_;
    event.dispid = dispid;
    event.thread = win::GetCurrentThreadId();
    event.startedAt = log_->Step();
    for (com::UINT i = params->cArgs; i-- > 0;) {  // the last parameter comes first
      const com::VARIANT& v = params->rgvarg[i];
      if (v.vt == com::VT_BSTR) {
        event.arguments.emplace_back(com::Utf8FromBstr(v.bstrVal));
      } else {
        event.arguments.emplace_back(v.vt == com::VT_I4 ? v.lVal : win::LONG{-999999});
      }
    }
    if (onEvent) onEvent(event);
    event.returnedAt = log_->Step();
    log_->Add(event);
    return answer_;
  }

 private:
  std::shared_ptr<EventLog> log_;
  int id_;
  com::HRESULT answer_;
};
