// Reading the catalog service's status reply.
#pragma once

#include "platform/win/types.h"

#include <string>

// Looks for "Tolvarine Menu UpdateFile:" and the "[path]" after it, then for
// "Tolvarine Menu UpdateFile Length:" and the "[size]" after it. An output is
// written only when its marker and both brackets, "]" after "[", are found;
// without the path marker neither is written.
void ReadMenuStatusReply(const std::string& reply, std::string* updateFile, win::LONG* updateFileSize);
