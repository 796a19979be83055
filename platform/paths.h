#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Where the program's files live. The folders the program's messages and options speak of
// map onto three roots:
//   the data root     (default ~/DafatirDB): GroupsUsers.mdb and the company files;
//                     --data DIR or DAFATIR_DATA changes it;
//   the share folder  (the installed reference databases "Accnt.mdb", "Templates.mdb",
//                     templates and help); DAFATIR_SHARE changes it;
//   the backup root   (default ~/DafatirDbBackUp); DAFATIR_BACKUP changes it.
// A drive letter shown in a window ("C") maps to a data root: C is the default one, others
// come from DAFATIR_DRIVES ("D=/mnt/d/DafatirDB;E=/srv/DafatirDB").
namespace Paths {

QString dataRoot();
void setDataRoot(const QString &folder);
QString shareFolder();
void setShareFolder(const QString &folder);
QString backupRoot();
void setBackupRoot(const QString &folder);

// Reads --data DIR (or --data=DIR) from the command line and the environment variables.
void configure(const QStringList &arguments);

QStringList driveLetters();
// The data root of a drive letter; the default data root for an unknown letter.
QString dataRootOfDrive(const QString &letter);
// The drive letter of a data root, "C" when it is the default one.
QString driveOfDataRoot(const QString &folder);

// Maps a path written with a drive letter and backslashes, as the program's stored options and
// messages have them ("\DafatirDB\GroupsUsers.mdb", "C:\DafatirDB\x.mdb", "\Dafatir\Accnt.mdb",
// ":\DafatirDbBackUp\"), onto the configured roots. Other paths are returned with backslashes
// turned into slashes.
QString resolve(const QString &storedPath);

QString usersDatabase();          // <data root>/GroupsUsers.mdb
QString companyFile(const QString &companyCode);   // <data root>/<code>.mdb
QString referenceDatabase(const QString &fileName); // <share>/<file>

} // namespace Paths
} // namespace Platform
