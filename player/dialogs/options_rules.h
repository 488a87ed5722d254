// The options dialog's rules that need no window: the summary texts, the
// bitrate ceiling's choices, the version text, how a typed folder is written
// and what counts as a disk space.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace player {

inline constexpr int kMaxRecentStations = 10;
inline constexpr int kMaxRewindCacheDigits = 4;

inline constexpr char kNoFavoriteStations[] = "No favorite stations";
inline constexpr char kNoArtistRestrictions[] = "No artist restrictions";
inline constexpr char kNoStationsConfigured[] = "No stations configured";

// The choices of the bitrate ceiling, in list order; 0 stores "no ceiling".
struct RateChoice {
  const char* entry;
  qint32 rate;
};
inline constexpr std::array<RateChoice, 5> kRateChoices{{{"28", 28}, {"33", 33}, {"56", 56}, {"128", 128}, {"ALL", 0}}};

// The list position that shows a stored ceiling ("ALL" for 0 and any rate not listed).
int RateIndexOf(qint32 storedRate);
// The rate a list position stores.
qint32 RateAt(int index);

// "No favorite stations", or "[n] favorite stations".
QString FavoriteStationText(qsizetype count);
// The restriction summary of a type; `current` for a type it has no text for.
QString RecordingRestrictionsText(qint16 type, const QString& current);
// "No stations configured", or "[n] stations on " + the stored date text.
QString MasterStationText(qint32 count, const QString& lastRefresh);
// major.minor(2 digits).revision(3 digits): 1, 9, 42 give "1.09.042".
QString VersionText(int major, int minor, int revision);
// The program's version as the options dialog shows it.
QString ProgramVersionText();

// The list position that shows a stored count of recent stations (the
// nearest of 0 to 10).
int RecentCountIndexOf(qint32 storedCount);
// The list position that shows a stored output format (1 MP3, 2 WMA): -1 (no
// choice) for 0 and below, WMA for anything above 2.
int OutputFormatIndexOf(qint16 storedFormat);

// A folder as typed, written the program's way: every "\" becomes "/", a
// leading "~" alone or before "/" stands for the home folder, and a final "/"
// is added when missing.
QString NormalisedFolder(const QString& typed);

// True for a folder written from the root ("/..."). Any other folder would
// mean another place whenever the program starts from another folder.
bool IsAbsoluteFolder(const QString& folder);

// The disk space typed (blanks around it ignored) when it is a whole number
// from 0 to 2147483647; nothing otherwise.
std::optional<qint32> WholeMegabytes(const QString& typed);

}  // namespace player
