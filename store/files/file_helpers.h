// Plain helpers about files and folders shared by the store and the player.
// Paths use "/" as the separator.
#pragma once

#include <QString>

#include <functional>

// True when the path, with spaces trimmed, is not empty and names an existing
// file or folder (the untrimmed path is the one looked up). Never fails.
bool PathExists(const QString& path);

// True when the path is a file that can be opened for reading and holds at
// least one byte. Never fails.
bool FileHasData(const QString& path);

// Creates every missing folder level below the path's root ("/" for an
// absolute path; "//server/share/" for a path that starts with two slashes;
// else its first part). False, and nothing created, when the root does not
// exist or the path is empty. A folder that cannot be created fails with a
// StoreError naming it.
bool CreatePath(const QString& path);

// CreatePath for callers that answer every failure alike: a folder that
// cannot be created (a file in the way, no permission) gives false too, and
// the failure is logged. Never fails.
bool TryCreatePath(const QString& path);

// True when the program can make a new file in the folder and write to it:
// a hidden file is made, written and removed again. False for an empty
// text. Never fails.
bool FolderTakesNewFiles(const QString& folder);

// The special folder's path (shell::kFolderMyMusic and friends), without a
// final "/"; "" when there is none. Never creates the folder.
QString GetSpecialFolderPath(int folder);

// True when both paths name the same folder: the same path once cleaned
// ("a/./b", "a//b/"), or two paths of one existing folder (a link to it).
// Letter case counts. Never fails.
bool IsSameFolder(const QString& first, const QString& second);

// The path with a final "/" (added unless it ends in one).
QString WithFinalSlash(const QString& path);

// The engine's own file-name rule (platform/shell/safe_file_name.h) on a QString.
void MakeSafeFileName(QString& text);

// A folder name made from outside text (a station or an artist): the text
// cleaned as above, or `fallback` when that leaves nothing or only dots, so the
// name can never climb out of the folder it is put in.
QString MakeSafeFolderName(QString text, const QString& fallback);

// Copies the file into `folder` (ending in "/") under `name`, or, when that
// name is taken (a file of that name is there, or `isTaken` says the path
// belongs to another), under the first free name numbered as the engine
// numbers clashing tracks: "name (2).ext", "name (3).ext"... Never replaces a
// file. Never fails: the new path, or "" when no copy arrived whole (nothing
// of it is then left behind).
QString CopyFileToFreeName(const QString& source, const QString& folder, const QString& name,
                           const std::function<bool(const QString& path)>& isTaken);

// Copies the file, overwriting the destination. Never fails; true only when
// the destination exists afterwards with the source's size. A file is never
// copied onto itself.
bool SafeFileCopy(const QString& source, const QString& destination);
