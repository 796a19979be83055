/*
 * Copies, restores and deletes databases for the copy window, turning each failure into a Result
 * that pairs an Arabic reason with an optional text for the log. copyRefusal and deleteRefusal
 * only answer whether a path may be touched; copyFile and remove do not call them, so the window
 * has to ask first. restoreFile checks the source with foreignDatabase and then hands over to
 * copyFile, which picks one of three ways: replace a database, copy a database, or copy a plain
 * file. isUsersDatabase is the check shared by copying, refusing and deleting. No state is kept
 * between calls.
 */
#include "datacopy.h"

#include "autobackup.h"

#include "core/databasefiles.h"
#include "platform/connection.h"
#include "platform/databaseinuse.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/privatefiles.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

namespace Admin::DataCopy {

namespace {

// Bytes read at a time by copyPlainFile: 1 << 20 is 1048576, so a file of 2.5 MiB takes three
// reads and is never held whole in memory.
constexpr qint64 ChunkSize = 1 << 20;

// Shared by remove, which deletes these beside a database, and isCompanionFile, which recognises
// them by name. A suffix added here changes both what is deleted and what the listing leaves out.
const char *const CompanionSuffixes[] = {"-wal", "-shm", "-journal", ".part"};

// A failure: `detail` in Arabic for the message, `logDetail` for the program's log.
Result failed(const QString &target, const QString &detail, const QString &logDetail = {})
{
    Result result;
    result.target = target;
    result.detail = detail;
    result.logDetail = logDetail;
    return result;
}

Result succeeded(const QString &target)
{
    Result result;
    result.ok = true;
    result.target = target;
    return result;
}

// Copies field by field because AutoBackup has a Result type of its own; a field added to either
// type has to be carried over here by hand.
Result fromBackup(const AutoBackup::Result &backup)
{
    Result result;
    result.ok = backup.ok;
    result.target = backup.target;
    result.detail = backup.detail;
    result.logDetail = backup.logDetail;
    return result;
}

QString usersDatabaseRefusal()
{
    return QString::fromUtf8("الملف قاعدة بيانات المستخدمين، ولا يكتب البرنامج فوقها ولا يحذفها "
                             "من نافذة النسخ");
}

// Judges where `path` lies after links in its parent folder are followed. The last name is left
// unresolved, so a target that does not exist yet can be judged, and a link counts by the place it
// stands in, not by what it points to.
bool isInside(const QString &path, const QString &folder)
{
    const QString inner = QFileInfo(path).absoluteFilePath();
    QString outer = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist; the cleaned absolute path then
    // stands in for it, so the comparison below never runs against an empty string.
    if (outer.isEmpty())
        outer = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString resolved = QFileInfo(QFileInfo(inner).absolutePath()).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = QFileInfo(inner).absolutePath();
    // With /data/link leading to /srv/d, the path /data/link/1.mdb becomes /srv/d/1.mdb here and
    // counts as inside /srv/d.
    resolved = QDir(resolved).filePath(QFileInfo(inner).fileName());
    // The added slash keeps /data2/1.mdb from counting as inside /data. The folder itself does
    // count as inside.
    return resolved == outer || resolved.startsWith(outer + QLatin1Char('/'));
}

// Whether `path` lies in the data folder of a drive other than the one `dataFolder` is.
bool inOtherDataFolder(const QString &path, const QString &dataFolder)
{
    const QString own = QFileInfo(dataFolder).absoluteFilePath();
    for (const QString &letter : Platform::Paths::driveLetters()) {
        const QString root = Platform::Paths::dataRootOfDrive(letter);
        // A root that holds the current data folder, or lies within it, is passed over. Without
        // this the window's own files would count as belonging to another drive and every copy
        // among them would be refused.
        if (isInside(own, root) || isInside(root, own))
            continue;
        if (isInside(path, root))
            return true;
    }
    return false;
}

QString otherDataFolderRefusal()
{
    return QString::fromUtf8("المجلد من مجلدات بيانات حاوية أخرى، ولا تنسخ نافذة النسخ إليه ولا "
                             "تحذف منه: افتح الحاوية من ملف المجموعات ثم انسخ من نافذتها");
}

// A plain file: written whole beside the target, then renamed over it.
Result copyPlainFile(const QString &source, const QString &target)
{
    Platform::RegularFile opened(source, Platform::FileKind::Database);
    if (!opened.isOpen())
        return failed(target, opened.refusal());
    QIODevice &from = opened.device();
    // Until commit succeeds the target keeps its old content: each early return below destroys the
    // QSaveFile, which drops the temporary file.
    QSaveFile to(target);
    const QString notWritten = QString::fromUtf8("تعذرت كتابة الملف: راجع صلاحيات المجلد والمساحة "
                                                 "الفارغة على القرص");
    if (!to.open(QIODevice::WriteOnly))
        return failed(target, notWritten, to.errorString());
    // An empty chunk before the end of the file can only be a failed read, so it ends the copy
    // instead of looping for ever or passing a short file off as whole.
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(ChunkSize);
        if (chunk.isEmpty())   // QSaveFile discards what it wrote
            return failed(target, QString::fromUtf8("تعذرت قراءة الملف المصدر"),
                          QStringLiteral("cannot read ") + source);
        if (to.write(chunk) != chunk.size())
            return failed(target, notWritten, to.errorString());
    }
    // The rename happens here, and write errors held back until the flush show up here too, so
    // success may be reported only after this call.
    if (!to.commit())
        return failed(target, notWritten, to.errorString());
    return succeeded(target);
}

} // namespace

// The checks run from the path to the content: the source exists, is a regular file, the target is
// not a folder, the two are not one file, and only then is either file looked at as a database.
// Nothing is written before the last refusal has been passed.
Result copyFile(const QString &source, const QString &target)
{
    const QFileInfo from(source);
    if (!from.exists())
        return failed(target, QString::fromUtf8("الملف المصدر غير موجود: ")
                                  + QDir::toNativeSeparators(source),
                      QStringLiteral("file does not exist: ") + source);
    // A FIFO or a device would block the copy or feed it without end: refused at once.
    if (const Platform::RegularFile file(source, Platform::FileKind::Database); !file.isOpen())
        return failed(target, file.refusal());
    const QFileInfo to(target);
    if (to.exists() && !to.isFile())
        return failed(target, QString::fromUtf8("يوجد في مكان النسخة مجلد بهذا الاسم"),
                      QStringLiteral("a folder has that name: ") + target);
    // Resolved paths catch one file reached by two names, such as through a link. A target that
    // does not exist resolves to an empty string, which cannot equal the path of the source, known
    // to exist by now.
    if (from.canonicalFilePath() == to.canonicalFilePath())
        return failed(target, QString::fromUtf8("الملف المصدر والنسخة ملف واحد"),
                      QStringLiteral("source and target are the same file"));

    const bool sourceIsDatabase = AutoBackup::isDatabaseFile(source);
    const bool targetIsDatabase = to.exists() && AutoBackup::isDatabaseFile(target);
    // Asked before the kind of the source matters, and for any existing target, since
    // isUsersDatabase also goes by name and so covers a GroupsUsers.mdb that is not a readable
    // database.
    if (to.exists() && isUsersDatabase(target))
        return failed(target, usersDatabaseRefusal());
    if (targetIsDatabase) {
        if (!sourceIsDatabase)
            return failed(target,
                          QString::fromUtf8("الملف المصدر ليس قاعدة بيانات، وبقيت قاعدة البيانات "
                                            "الموجودة كما هي"),
                          QStringLiteral("not a database, the database is kept: ") + source);
        // A company someone is working in (here or on another workstation) is never written
        // over: his open windows would go on over books that changed under them.
        if (Platform::isDatabaseInUse(target))
            return failed(target, inUseRefusal(target, QString::fromUtf8("النسخ")),
                          QStringLiteral("in use: ") + target);
        return fromBackup(AutoBackup::replaceDatabase(source, target));
    }
    // Reached when the target is absent or is a file that is not a database, so there is no
    // database to keep and no open connection to look for.
    if (sourceIsDatabase)
        return fromBackup(AutoBackup::copyDatabase(source, target));
    return copyPlainFile(source, target);
}

// The name alone is enough, in any letter case and whether or not the file exists. Under another
// name the file must be a database that holds all three tables, so a dated copy of the users
// database is recognised as well.
bool isUsersDatabase(const QString &path)
{
    if (QFileInfo(path).fileName().compare(QString::fromLatin1(Core::DatabaseFiles::UsersFile),
                                           Qt::CaseInsensitive) == 0)
        return true;
    if (!QFileInfo(path).isFile() || !AutoBackup::isDatabaseFile(path))
        return false;
    // The look is read-only, and a DatabaseError ends in false, so callers in this namespace need
    // no handler of their own.
    try {
        Platform::Connection look(QStringLiteral("users-database-look"));
        look.openReadOnly(path);
        return look.hasTable(QStringLiteral("Users")) && look.hasTable(QStringLiteral("Groups"))
            && look.hasTable(QStringLiteral("GroupsUsers"));
    } catch (const Platform::DatabaseError &) {
        return false;
    }
}

std::optional<QString> copyRefusal(const QString &source, const QString &target,
                                   const QString &dataFolder)
{
    if (inOtherDataFolder(target, dataFolder))
        return otherDataFolderRefusal();
    // The existence test comes first because isUsersDatabase answers true for the bare name.
    // Without it the users database could not be copied as GroupsUsers.mdb into a folder that has
    // none.
    if (QFileInfo::exists(target) && isUsersDatabase(target))
        return usersDatabaseRefusal();
    if (!QFileInfo(source).isFile() || !AutoBackup::isDatabaseFile(source))
        return QString::fromUtf8("لا تنسخ نافذة النسخ إلا ملفات المجموعات وقاعدة بيانات "
                                 "المستخدمين ونسخها الاحتياطية");
    return std::nullopt;
}

std::optional<QString> deleteRefusal(const QString &path, const QString &dataFolder)
{
    if (inOtherDataFolder(path, dataFolder))
        return otherDataFolderRefusal();
    const QFileInfo info(path);
    // A link to a folder is not treated as a folder; it falls through to the checks below and is
    // refused there, as it is neither a plain file nor a database.
    if (info.isDir() && !info.isSymLink())
        return std::nullopt;   // only an empty one goes (remove)
    if (isUsersDatabase(path))
        return usersDatabaseRefusal();
    if (!info.isFile() || info.isSymLink() || !AutoBackup::isDatabaseFile(path))
        return QString::fromUtf8("لا تحذف نافذة النسخ إلا ملفات المجموعات ونسخها الاحتياطية "
                                 "والمجلدات الفارغة");
    return std::nullopt;
}

// Goes from the cheapest test to the closest: is it a database, does it have the required tables,
// are its columns known, are its triggers and views known. The first three stop at the first
// mismatch; the last gathers all the strange names for one message.
std::optional<QString> foreignDatabase(const QString &file, const QString &reference,
                                       const QStringList &requiredTables)
{
    const QString notOurs = QString::fromUtf8("الملف ليس قاعدة بيانات من قواعد هذا البرنامج");
    if (!AutoBackup::isDatabaseFile(file))
        return QString::fromUtf8("الملف ليس قاعدة بيانات");
    try {
        Platform::Connection theirs(QStringLiteral("restore-source"));
        theirs.openReadOnly(file);
        Platform::Connection ours(QStringLiteral("restore-reference"));
        ours.openReadOnly(reference);
        for (const QString &table : requiredTables)
            if (!theirs.hasTable(table))
                return notOurs + QLatin1Char('\n') + QString::fromUtf8("لا يوجد فيه الجدول ")
                    + table;
        // Names are lower-cased because SQLite ignores the case of column names. The sets are then
        // compared as a subset: against reference columns a, b, c a file with a, b passes, and one
        // with a, x is refused.
        auto columnsOf = [](Platform::Connection &connection, const QString &table) {
            QSet<QString> names;
            for (const QString &name : connection.columnNames(QStringLiteral("main"), table))
                names.insert(name.toLower());
            return names;
        };
        // A file made before a column was added lacks it (the database upgrade adds it); a
        // column the program never had is someone else's.
        for (const QString &table : ours.tables())
            if (theirs.hasTable(table)
                && !columnsOf(ours, table).contains(columnsOf(theirs, table)))
                return notOurs + QLatin1Char('\n') + QString::fromUtf8("أعمدة الجدول ") + table
                    + QString::fromUtf8(" ليست أعمدة البرنامج");
        // Triggers and views run with the program's rights on every later write or read:
        // only the program's own, word for word.
        QHash<QString, QString> known;
        // The kind is part of the key, so a view cannot pass under the name of a trigger.
        // simplified() folds runs of spaces and line breaks into one space, so layout makes no
        // difference, but any other change in the SQL does, even in letter case.
        for (const Platform::Connection::SchemaObject &object : ours.triggersAndViews())
            known.insert(object.kind + QLatin1Char(':') + object.name.toLower(),
                         object.sql.simplified());
        QStringList strange;
        // A name the reference does not have yields an empty string from known.value, so an object
        // new to the reference is caught by the same comparison as an altered one.
        for (const Platform::Connection::SchemaObject &object : theirs.triggersAndViews())
            if (known.value(object.kind + QLatin1Char(':') + object.name.toLower())
                != object.sql.simplified())
                strange.append(object.name);
        if (!strange.isEmpty())
            return QString::fromUtf8("الملف يحمل مشغلات أو طرق عرض ليست من البرنامج: ")
                + strange.join(QString::fromUtf8("، "));
    } catch (const Platform::DatabaseError &error) {
        return QString::fromUtf8("تعذر قراءة الملف: ") + Platform::messageToShow(error);
    }
    return std::nullopt;
}

Result restoreFile(const QString &source, const QString &dataFolder)
{
    const QString name = QFileInfo(source).fileName();
    const QString target = QDir(dataFolder).filePath(name);
    if (const Platform::RegularFile file(source, Platform::FileKind::Database); !file.isOpen())
        return failed(target, file.refusal());
    if (QFileInfo::exists(target))
        return failed(target, QString::fromUtf8("يوجد في مجلد البيانات ملف بهذا الاسم، ولا يكتب "
                                                "الإرجاع فوق ملف موجود"));
    // The file name chooses the reference: GroupsUsers.mdb in any letter case is measured against
    // the users database, and everything else against the empty company file with its own list of
    // required tables.
    const bool users = name.compare(QString::fromLatin1(Core::DatabaseFiles::UsersFile),
                                    Qt::CaseInsensitive) == 0;
    const std::optional<QString> refusal = users
        ? foreignDatabase(source, Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::UsersFile),
                          {QStringLiteral("Users"), QStringLiteral("Groups"),
                           QStringLiteral("GroupsUsers")})
        : foreignDatabase(source,
                          Core::DatabaseFiles::referenceFile(Core::DatabaseFiles::EmptyCompanyFile),
                          {QStringLiteral("GroupOptions"), QStringLiteral("Counters"),
                           QStringLiteral("Facmast"), QStringLiteral("AcDaly"),
                           QStringLiteral("AcTran"), QStringLiteral("Fbills"),
                           QStringLiteral("Fborder"), QStringLiteral("Finmast")});
    if (refusal)
        return failed(target, *refusal);
    // The target was found absent above, so copyFile does not meet its refusal to write over a
    // users database, and a missing GroupsUsers.mdb can be restored.
    return copyFile(source, target);
}

// The date follows the extension and has no time of day, so two copies of one file on one day get
// the same name.
QString datedCopyName(const QString &fileName, const QDate &day)
{
    return fileName + QStringLiteral("__") + day.toString(QStringLiteral("dd_MM_yyyy"));
}

// For the folder /data, the file 1.mdb and 5 March 2026 this gives
// /data/QmBuckUp/1.mdb__05_03_2026. Only the path is built; the folder is not created here.
QString datedCopyTarget(const QString &dataFolder, const QString &file, const QDate &day)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(DatedCopiesFolder) + QLatin1Char('/')
                                     + datedCopyName(QFileInfo(file).fileName(), day));
}

Result remove(const QString &path)
{
    const QFileInfo info(path);
    const QString notRemoved = QString::fromUtf8("تعذر الحذف: راجع صلاحيات المجلد");
    // exists() follows links, so a link whose target is gone would look absent; the second test
    // lets such a link be deleted.
    if (!info.exists() && !info.isSymLink())
        return failed(path, QString::fromUtf8("الملف غير موجود"),
                      QStringLiteral("does not exist: ") + path);
    if (info.isDir() && !info.isSymLink()) {
        // Hidden and system entries are asked for by name because QDir's default filter leaves
        // them out, and a folder holding only those would be called empty and then fail at rmdir
        // without a clear reason.
        if (!QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                | QDir::System))
            return failed(path, QString::fromUtf8("المجلد غير فارغ: احذف ما فيه أولاً"),
                          QStringLiteral("the folder is not empty: ") + path);
        if (!QDir().rmdir(path))
            return failed(path, notRemoved, QStringLiteral("the folder cannot be removed: ") + path);
        return succeeded(path);
    }
    if (isUsersDatabase(path))
        return failed(path, usersDatabaseRefusal());
    // On Unix an open file can be unlinked, and the program holding it would go on writing to a
    // file that no longer has a name; hence the check before the delete.
    if (Platform::isDatabaseInUse(path))
        return failed(path, inUseRefusal(path, QString::fromUtf8("الحذف")),
                      QStringLiteral("in use: ") + path);
    // The database goes first and its companions after it. When a companion cannot be removed the
    // result names that companion, and the database itself is already gone.
    QFile file(path);
    if (!file.remove())
        return failed(path, notRemoved, file.errorString());
    // A journal left beside a deleted database would be taken for the next file of that name.
    for (const char *suffix : CompanionSuffixes)
        if (QFileInfo::exists(path + QLatin1String(suffix))
            && !QFile::remove(path + QLatin1String(suffix)))
            return failed(path + QLatin1String(suffix), notRemoved,
                          QStringLiteral("cannot be removed: ") + path + QLatin1String(suffix));
    return succeeded(path);
}

Result makeFolder(const QString &parent, const QString &name)
{
    const QString trimmed = name.trimmed();
    const QString path = QDir(parent).filePath(trimmed);
    // Only a single name is accepted: a slash or ".." would place the folder somewhere other than
    // directly in `parent`. Spaces at the ends are dropped first, so " 2026 " makes 2026 and a
    // name of spaces alone is refused.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || trimmed == QLatin1String(".")
        || trimmed == QLatin1String(".."))
        return failed(path, QString::fromUtf8("اسم المجلد غير صالح: اكتب اسماً بلا الحرف / "),
                      QStringLiteral("not a folder name: ") + name);
    if (QFileInfo::exists(path))
        return failed(path, QString::fromUtf8("يوجد مجلد أو ملف بهذا الاسم"),
                      QStringLiteral("exists already: ") + path);
    if (!Platform::PrivateFiles::makeFolder(path))
        return failed(path, QString::fromUtf8("تعذر إنشاء المجلد: راجع صلاحيات المجلد"),
                      QStringLiteral("cannot create the folder: ") + path);
    return succeeded(path);
}

// Goes by the end of the name alone, in any letter case, without looking for the database it
// belongs to: "1.mdb-WAL" is a companion, "1.mdb" is not.
bool isCompanionFile(const QString &fileName)
{
    for (const char *suffix : CompanionSuffixes)
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

QString inUseRefusal(const QString &path, const QString &operation)
{
    QString message = QString::fromUtf8("الملف مفتوح الآن في البرنامج أو عند مستخدم آخر: أغلق "
                                        "المجموعة ثم أعد ")
        + operation;
    // The holders' line can be empty, and the message then ends with the operation to repeat, with
    // no blank line after it.
    if (const QString holders = Platform::databaseHoldersLine(path); !holders.isEmpty())
        message += QLatin1Char('\n') + holders;
    return message;
}

// Besides building the text this writes to the log, so call it once per failure. The detail goes
// through "%s" so that a percent sign in a path is not read as a format.
QString failureMessage(const QString &what, const Result &result)
{
    if (!result.logDetail.isEmpty())
        qWarning("%s", qUtf8Printable(result.logDetail));
    return what + QLatin1Char('\n') + QDir::toNativeSeparators(result.target) + QLatin1Char('\n')
        + result.detail;
}

} // namespace Admin::DataCopy
