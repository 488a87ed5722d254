// The library's registry script: what DllRegisterServer enters under the
// classes root and DllUnregisterServer removes again. %MODULE% is the
// library's full path.
#pragma once

#include <string_view>

inline constexpr std::string_view kApplicationRegistryScript = R"(HKCR
{
	TolvarineStream.Application.1 = s 'Application Class'
	{
		CLSID = s '{9604791E-17E0-461E-8CFF-B69BAA100AEE}'
	}
	TolvarineStream.Application = s 'Application Class'
	{
		CLSID = s '{9604791E-17E0-461E-8CFF-B69BAA100AEE}'
		CurVer = s 'TolvarineStream.Application.1'
	}
	NoRemove CLSID
	{
		ForceRemove {9604791E-17E0-461E-8CFF-B69BAA100AEE} = s 'Application Class'
		{
			ProgID = s 'TolvarineStream.Application.1'
			VersionIndependentProgID = s 'TolvarineStream.Application'
			'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'Control'
			'Insertable'
			'ToolboxBitmap32' = s '%MODULE%, 103'
			'MiscStatus' = s '0'
			{
				'1' = s '131473'
			}
			'TypeLib' = s '{68671E21-8693-4A3B-BF9F-BC9F075AC969}'
			'Version' = s '1.0'
		}
	}
}
)";
