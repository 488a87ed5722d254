// Identities of the small component library the tests build: one control
// class "Widget" with a dual interface and an event interface.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/win/message_queue.h"

namespace widget {

inline constexpr com::CLSID kClsid = com::MakeGuid("{5E1A7C3B-2D4F-4B8A-9C6E-1F0A2B3C4D5E}");
inline constexpr com::GUID kLibid = com::MakeGuid("{5E1A7C3B-2D4F-4B8A-9C6E-1F0A2B3C4D60}");
inline constexpr com::IID kIidWidget = com::MakeGuid("{5E1A7C3B-2D4F-4B8A-9C6E-1F0A2B3C4D61}");
inline constexpr com::IID kDiidWidgetEvents = com::MakeGuid("{5E1A7C3B-2D4F-4B8A-9C6E-1F0A2B3C4D62}");
inline constexpr const char* kProgId = "ComTest.Widget.1";
inline constexpr const char* kVersionIndependentProgId = "ComTest.Widget";

// IWidget
constexpr com::DISPID kDispDescribe = 1;  // Describe(name, out text, out length)

// _IWidgetEvents
constexpr com::DISPID kDispOnPing = 1;  // OnPing(value, text)

// Posted to the control's window: fires OnPing(wParam, "ping").
constexpr win::UINT kPingMessage = win::WM_USER + 7;

}  // namespace widget
