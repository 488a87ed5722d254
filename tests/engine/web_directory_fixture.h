// Result pages in the form the station directory writes them, for the
// engine's web tests.
#pragma once

#include <string>
#include <vector>

namespace web_fixture {

struct Station {
  std::string name;
  std::string bitrate;
  std::string format;
  std::string link;
};

// One station row of the directory's result page: eleven cells, the link in
// the third, the name in the fifth, the bitrate in the ninth, the format in
// the eleventh.
inline std::string Row(const Station& s) {
  return "<tr><td align=\"right\"><font size=\"2\">1.</font></td>\n"
         "<td><font size=\"2\">&nbsp;</font></td>\n"
         "<td><a href=\"" + s.link + "\"><font size=\"2\">Listen</font></a></td>\n"
         "<td><font size=\"2\">&nbsp;</font></td>\n"
         "<td><font size=\"2\"><a href=\"http://site/\" target=\"_blank\">" + s.name + "</a></font></td>\n"
         "<td>&nbsp;</td><td align=\"center\"><font size=\"2\">10/100</font></td><td>&nbsp;</td>\n"
         "<td align=\"center\"><font size=\"2\">" + s.bitrate + "</font></td>\n"
         "<td>&nbsp;</td><td align=\"center\"><font size=\"2\">" + s.format + "</font></td></tr>\n";
}

inline const std::string kNowPlaying = "<tr><td colspan=\"11\"><font size=\"1\">Now playing: x</font></td></tr>\n";
inline const std::string kEnd = "<tr><td colspan=\"11\" align=\"center\">end of results</td></tr>\n</table>";
inline const std::string kHead =
    "<html><table><tr><td>Search</td></tr></table><table>\n"
    "<tr><td>#</td><td>[Genre] Station</td></tr>\n"
    "<tr><td colspan=\"11\"><hr></td></tr>\n";

// The page as the directory lays it out: each station row followed by a row
// of its own, then the end row.
inline std::string Page(const std::vector<Station>& stations, const std::string& tail = kEnd) {
  std::string page = kHead;
  for (const Station& s : stations) page += Row(s) + kNowPlaying;
  return page + tail;
}

}  // namespace web_fixture
