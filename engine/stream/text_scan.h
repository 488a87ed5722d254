// Small text helpers of the stream side: the searches here are on byte
// strings, lower-casing is ASCII only, and numbers never overflow.
#pragma once

#include "platform/win/types.h"

#include <string>
#include <string_view>

// Reads a decimal number the way the station texts are read: white space
// first is skipped, then an optional sign and the leading digits; no digits
// give 0. Values beyond the 32-bit range stop at its ends.
win::LONG ReadLeadingNumber(std::string_view text);

std::string ToLowerAscii(std::string_view text);

bool IsWhiteSpace(char c);
std::string TrimLeft(std::string_view text);
std::string Trim(std::string_view text);
