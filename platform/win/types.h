// Basic handle and number types of the threading layer, under the names the
// engine's code uses for them.
#pragma once

#include <cstdint>
#include <memory>

namespace win {

using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD STILL_ACTIVE = 259;

class Waitable;
// A waitable kernel object (event or thread). Closing a handle is dropping the
// last copy of it; the object lives while anyone holds it.
using HANDLE = std::shared_ptr<Waitable>;

// Opaque identifier of a message window; 0 is "no window".
using HWND = std::uintptr_t;

}  // namespace win
