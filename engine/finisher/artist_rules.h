// The artist lists that decide which tracks are recorded.
#pragma once

#include <string>
#include <vector>

// True when one entry of the list occurs in the artist's name (case
// sensitive; an empty entry occurs in every name).
bool ArtistListMatches(const std::vector<std::string>& list, const std::string& artist);
