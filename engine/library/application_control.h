// The engine's COM control: what a container creates for the class
// "TolvarineStream.Application". It wraps one engine Application, answers
// IApplication by dispatch identifier, gives the engine its window while it is
// in-place active, and fires the engine's events to every connected
// _IApplicationEvents sink on the window's thread.
#pragma once

#include "engine/application/application.h"
#include "engine/library/type_library.h"
#include "platform/com/connection_point.h"
#include "platform/com/control.h"
#include "platform/com/dispatch_impl.h"

#include <memory>

// The dual dispatch interface of the control; callers reach its methods
// through Invoke.
struct IApplication : com::IDispatch {
  static constexpr com::IID iid = IID_IApplication;
  using base_interface = com::IDispatch;
};

class ApplicationControl : public com::Control, public com::DispatchImpl<IApplication> {
 public:
  ApplicationControl();
  ~ApplicationControl() override;

  com::HRESULT InternalQueryInterface(com::REFIID riid, void** ppv);
  // The control goes: its window is detached, the stream stopped and its
  // threads joined.
  void FinalRelease() override;

  Application& engine() { return *m_engine; }

 protected:
  com::HRESULT InvokeMember(const com::MemberInfo& member, com::DispArgs& args, com::VARIANT* result) override;
  bool ProcessWindowMessage(com::UINT msg, com::WPARAM wParam, com::LPARAM lParam, com::LRESULT& result) override;
  com::HRESULT OnDraw(com::HDC hdc, const com::RECTL& bounds) override;

 private:
  // Calls every connected sink in connection order; their results are ignored.
  void InvokeEvent(const EngineEvent& event);
  void CallGetMenuInfo(com::DispArgs& args);

  std::shared_ptr<Application> m_engine;
  com::ConnectionPoint m_eventsPoint{this, DIID__IApplicationEvents};
};
