// Result codes of component calls. Negative values are failures.
#pragma once

#include <cstdint>
#include <string>

namespace com {

using HRESULT = std::int32_t;

// Only the sign decides, so S_FALSE (1) counts as a success just like S_OK. A caller that must
// tell the two apart compares with S_OK.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

namespace detail {
// Lets failures be written in their usual unsigned hex form. The conversion to the signed 32-bit
// type keeps the bits (it is modulo 2^32 from C++20 on), so 0x80004002u becomes a negative HRESULT
// and FAILED is true for it.
constexpr HRESULT Code(std::uint32_t value) { return static_cast<HRESULT>(value); }
}  // namespace detail

constexpr HRESULT S_OK = 0;
// A success meaning "no" or "nothing done". For example, Module::CanUnloadNow answers S_FALSE
// while objects or server locks remain.
constexpr HRESULT S_FALSE = 1;

// Every failure constant from here on has its top bit set, so each one is negative after
// detail::Code and fails the SUCCEEDED test.
constexpr HRESULT E_NOTIMPL = detail::Code(0x80004001u);
constexpr HRESULT E_NOINTERFACE = detail::Code(0x80004002u);
constexpr HRESULT E_POINTER = detail::Code(0x80004003u);
constexpr HRESULT E_ABORT = detail::Code(0x80004004u);
constexpr HRESULT E_FAIL = detail::Code(0x80004005u);
constexpr HRESULT E_UNEXPECTED = detail::Code(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = detail::Code(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = detail::Code(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = detail::Code(0x80070057u);

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = detail::Code(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = detail::Code(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = detail::Code(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = detail::Code(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = detail::Code(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = detail::Code(0x80020007u);
constexpr HRESULT DISP_E_BADVARTYPE = detail::Code(0x80020008u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = detail::Code(0x8002000Eu);
constexpr HRESULT DISP_E_BADINDEX = detail::Code(0x8002000Bu);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = detail::Code(0x8002802Bu);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = detail::Code(0x8002801Du);

constexpr HRESULT OLE_E_NOTRUNNING = detail::Code(0x80040005u);
constexpr HRESULT OLE_E_NOCONNECTION = detail::Code(0x80040004u);
constexpr HRESULT OLE_E_INVALIDRECT = detail::Code(0x8004000Du);
constexpr HRESULT DV_E_DVASPECT = detail::Code(0x8004006Bu);
constexpr HRESULT CLASS_E_NOAGGREGATION = detail::Code(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = detail::Code(0x80040111u);
constexpr HRESULT REGDB_E_READREGDB = detail::Code(0x80040150u);
constexpr HRESULT REGDB_E_WRITEREGDB = detail::Code(0x80040151u);
constexpr HRESULT REGDB_E_CLASSNOTREG = detail::Code(0x80040154u);
constexpr HRESULT CONNECT_E_NOCONNECTION = detail::Code(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = detail::Code(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = detail::Code(0x80040202u);
// CLSIDFromString and IIDFromString answer with this code when the text is not a braced GUID.
constexpr HRESULT CO_E_CLASSSTRING = detail::Code(0x800401F3u);
constexpr HRESULT CO_E_DLLNOTFOUND = detail::Code(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = detail::Code(0x800401F9u);

// "0x80004002 (no such interface)" for messages and test output.
std::string HResultText(HRESULT hr);

}  // namespace com
