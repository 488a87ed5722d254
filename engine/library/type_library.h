// The library's type information: IApplication, _IApplicationEvents and the
// class, with every name, dispatch identifier, parameter and help text.
#pragma once

#include "engine/application/application_interface.h"
#include "platform/com/type_info.h"

inline constexpr com::CLSID CLSID_Application = com::MakeGuid(tolvarine_stream::kClassId);
inline constexpr com::GUID LIBID_TOLVARINESTREAMLib = com::MakeGuid(tolvarine_stream::kTypeLibraryId);
inline constexpr com::IID IID_IApplication = com::MakeGuid(tolvarine_stream::kApplicationInterfaceId);
inline constexpr com::IID DIID__IApplicationEvents = com::MakeGuid(tolvarine_stream::kEventsInterfaceId);

const com::TypeLibInfo& TolvarineStreamTypeLib();
const com::InterfaceInfo& ApplicationInterfaceInfo();
const com::InterfaceInfo& ApplicationEventsInfo();
