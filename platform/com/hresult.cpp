/*
 * Turns a result code into text for messages: the code's 32 bits as eight hex digits, followed by
 * a short meaning in parentheses when the code is one of those listed in Meaning.
 */
#include "platform/com/hresult.h"

#include <cstdio>

namespace com {
namespace {

// Returns null for any code not listed, and HResultText then prints only the number. Each case
// must be a distinct value, because two equal constants in one switch would not compile.
const char* Meaning(HRESULT hr) {
  switch (hr) {
    case S_OK: return "success";
    case S_FALSE: return "false";
    case E_NOTIMPL: return "not implemented";
    case E_NOINTERFACE: return "no such interface";
    case E_POINTER: return "null pointer";
    case E_ABORT: return "aborted";
    case E_FAIL: return "unspecified failure";
    case E_UNEXPECTED: return "unexpected failure";
    case E_ACCESSDENIED: return "access denied";
    case E_OUTOFMEMORY: return "out of memory";
    case E_INVALIDARG: return "invalid argument";
    case DISP_E_UNKNOWNINTERFACE: return "unknown interface";
    case DISP_E_MEMBERNOTFOUND: return "member not found";
    case DISP_E_PARAMNOTFOUND: return "parameter not found";
    case DISP_E_TYPEMISMATCH: return "type mismatch";
    case DISP_E_UNKNOWNNAME: return "unknown name";
    case DISP_E_NONAMEDARGS: return "named arguments not supported";
    case DISP_E_BADVARTYPE: return "bad variant type";
    case DISP_E_BADPARAMCOUNT: return "wrong number of arguments";
    case DISP_E_BADINDEX: return "bad index";
    case TYPE_E_ELEMENTNOTFOUND: return "element not found";
    case TYPE_E_LIBNOTREGISTERED: return "type library not registered";
    case OLE_E_NOTRUNNING: return "object not running";
    case OLE_E_NOCONNECTION: return "no connection";
    case OLE_E_INVALIDRECT: return "invalid rectangle";
    case DV_E_DVASPECT: return "invalid aspect";
    case CLASS_E_NOAGGREGATION: return "class does not support aggregation";
    case CLASS_E_CLASSNOTAVAILABLE: return "class not available from this library";
    case REGDB_E_READREGDB: return "cannot read the classes registry";
    case REGDB_E_WRITEREGDB: return "cannot write the classes registry";
    case REGDB_E_CLASSNOTREG: return "class not registered";
    case CONNECT_E_NOCONNECTION: return "no such connection";
    case CONNECT_E_ADVISELIMIT: return "connection limit reached";
    case CONNECT_E_CANNOTCONNECT: return "sink does not implement the events";
    case CO_E_CLASSSTRING: return "invalid class string";
    case CO_E_DLLNOTFOUND: return "library not found";
    case CO_E_ERRORINDLL: return "error in library";
    default: return nullptr;
  }
}

}  // namespace

std::string HResultText(HRESULT hr) {
  // The 16 bytes hold "0x", eight digits and the terminator. The cast to unsigned makes a failure
  // such as E_FAIL print as 0x80004005 rather than with a minus sign.
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  const char* meaning = Meaning(hr);
  // For example, E_NOINTERFACE gives "0x80004002 (no such interface)", and an unlisted code
  // 0x12345678 gives just "0x12345678".
  return meaning ? std::string(code) + " (" + meaning + ")" : std::string(code);
}

}  // namespace com
