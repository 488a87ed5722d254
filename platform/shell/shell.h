// The user's desktop environment as the program sees it: special folders, the
// user's name, the temporary folder, where the program and its per-user data
// live, and opening a web page in the user's browser.
#pragma once

#include <QString>

namespace shell {

// Special folder numbers the program asks for.
inline constexpr int kFolderMyMusic = 13;
inline constexpr int kFolderPersonal = 5;  // the user's documents
inline constexpr int kFolderLocalAppData = 28;

// The folder's path as the desktop defines it, whether or not it exists yet:
// the XDG user directories (music, documents; their usual folders in the
// home folder when the user named none) or $XDG_DATA_HOME (local application
// data), without a final "/". The folder is never created; "" when the
// number is unknown.
QString SpecialFolderPath(int folder);

// USERNAME, else USER, else LOGNAME: the first whose value is not only blanks,
// with the blanks around it removed; "" when none is set.
QString UserName();

// TMP, else TMPDIR, else "/tmp", with the blanks around it removed.
QString TempFolder();

// The folder that holds the running executable, with a final "/".
QString ProgramFolder();

// The per-user data folder $XDG_DATA_HOME/Tolvarine/, with a final "/" (not created).
QString UserDataFolder();

// Opens an http or https address in the user's browser (xdg-open). Any other
// scheme, or a text that is no address, is refused: false and nothing runs.
bool OpenWebPage(const QString& url);

}  // namespace shell
