/*
 * Matches artist names by substring against the application's inclusion and exclusion lists,
 * reading each list under m_cs.
 */
#include "engine/finisher/artist_rules.h"

#include "engine/application/application.h"

bool ArtistListMatches(const std::vector<std::string>& list, const std::string& artist) {
  for (const std::string& entry : list) {
    if (artist.find(entry) != std::string::npos) return true;
  }
  return false;
}

bool Application::IsArtistIncluded(const std::string& artist) {
  win::Lock lock(m_cs);
  // An empty inclusion list includes every artist.
  return m_aInclusionArtists.empty() || ArtistListMatches(m_aInclusionArtists, artist);
}

bool Application::IsArtistExcluded(const std::string& artist) {
  win::Lock lock(m_cs);
  return ArtistListMatches(m_aExclusionArtists, artist);
}
