#pragma once

#include <QString>

namespace Platform {

// The folders and files that hold the books (the data folders, the users database, company
// files, their backups and pictures) are made for their owner alone: folders 0700, files 0600,
// whatever the process's umask, so that no other account of the machine reads the books or
// the password hashes. Folders and files that exist already are left as they are (a firm may
// share a folder with a group on purpose).
namespace PrivateFiles {

// Makes `folder` with every missing folder above it, each new one open to its owner alone.
// True when the folder exists afterwards.
bool makeFolder(const QString &folder);

// Makes the empty file `path` (and its folder, as makeFolder) open to its owner alone, for a
// routine that then fills it (SQLite copies into an empty file). False, changing nothing,
// when a file of that name exists or it cannot be made.
bool createEmptyFile(const QString &path);

// Takes every right but its owner's off the file `path` (a copy made by a routine that keeps
// the source's rights). False when the rights cannot be changed.
bool restrictFile(const QString &path);

// Makes every file and folder the program creates from now on open to its owner alone, whatever
// the umask it was started with (the umask keeps what it took away and takes the rest).
void restrictNewFiles();

// Tightens the program's own files below `root` (a data or backup folder) to 0600 and their
// folders, `root` included, to 0700: databases (".mdb"), their journals ("-wal", "-shm",
// "-journal"), dated copies ("1.mdb__05_03_2026"), unfinished copies (".part") and the record
// pictures (in "InvImages", "AccImages", "Workers"). Other files and their folders, and links,
// are left alone: a root set to a folder of other things changes only in the program's files.
// A root that is a link to a folder stands for that folder, tightened the same way; the links
// inside it are not followed. Nothing happens when `root` is no folder. Never throws.
void tightenProgramFiles(const QString &root);

} // namespace PrivateFiles
} // namespace Platform
