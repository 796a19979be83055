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

} // namespace PrivateFiles
} // namespace Platform
