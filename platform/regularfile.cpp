#include "regularfile.h"

#include "sqlitefile.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// The words a kind's refusals use: the kind named without article ("ملف صورة") and what to do
// about a file too large.
struct KindWords
{
    const char *noun;
    const char *tooLargeAdvice;
};

KindWords wordsOf(FileKind kind)
{
    switch (kind) {
    case FileKind::Picture:
        return {"ملف صورة", "صغّر الصورة ببرنامج للصور ثم اخترها من جديد."};
    case FileKind::SavedReport:
        return {"ملف تقرير محفوظ", "اعرض التقرير من جديد من نافذته بدل فتح الملف المحفوظ."};
    case FileKind::ReportTemplate:
        return {"تصميم تقرير", "انسخ تصاميم التقارير من جديد من نسخة البرنامج."};
    case FileKind::ClockPunches:
        return {"ملف حركات من ساعة الدوام",
                "صدّر الحركات من برنامج الساعة على فترات أقصر واستورد كل ملف على حدة."};
    case FileKind::ClockDatabase:
        return {"قاعدة بيانات من ساعة الدوام",
                "لا تكبر قاعدة بيانات اكسيس عن ذلك: اختر ملف الساعة نفسه."};
    case FileKind::Database:
        return {"ملف بيانات من ملفات البرنامج",
                "اختر ملف المجموعة أو نسخته الاحتياطية نفسها."};
    case FileKind::InstallationKey:
        return {"ملف مفتاح تشفير", "أرجع الملف Installation.key من آخر نسخة احتياطية لمجلد البيانات."};
    }
    return {"ملف", ""};
}

// A size in megabytes, or in gigabytes from ten of them on, rounded up.
QString sizeText(qint64 bytes)
{
    constexpr qint64 Megabyte = 1024 * 1024;
    constexpr qint64 Gigabyte = 1024 * Megabyte;
    if (bytes >= 10 * Gigabyte)
        return QStringLiteral("%1 غيغابايت").arg((bytes + Gigabyte - 1) / Gigabyte);
    return QStringLiteral("%1 ميغابايت").arg((bytes + Megabyte - 1) / Megabyte);
}

// What a file that is not a regular one is, for the refusal.
QString whatItIs(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("قناة (FIFO) تنتظر من يكتب فيها");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("جهاز من أجهزة النظام (مثل /dev/zero) لا ينتهي ما يُقرأ منه");
    if (S_ISDIR(mode))
        return QStringLiteral("مجلد");
    if (S_ISSOCK(mode))
        return QStringLiteral("مقبس اتصال");
    return QStringLiteral("ملف خاص من ملفات النظام");
}

FileOpening failedOpening(int error)
{
    return error == ENOENT || error == ENOTDIR ? FileOpening::Missing : FileOpening::Refused;
}

} // namespace

// The opened file as a device that ends where the file ended when it was opened. It keeps no
// buffer of its own (only what is peeked), so that its position is always the file's.
class RegularFile::Bounded : public QIODevice
{
public:
    Bounded(QFile &file, qint64 size)
        : m_file(file)
        , m_size(size)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return m_size; }

    bool seek(qint64 position) override
    {
        return position >= 0 && position <= m_size && m_file.seek(position)
            && QIODevice::seek(position);
    }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 left = m_size - m_file.pos();
        if (left <= 0)
            return 0;
        return m_file.read(data, std::min(most, left));
    }

    // A line at a time through the file's own buffer, not a byte at a time.
    qint64 readLineData(char *data, qint64 most) override
    {
        const qint64 wanted = std::min(most, m_size - m_file.pos());
        qint64 total = 0;
        while (total < wanted) {
            const QByteArray ahead = m_file.peek(std::min<qint64>(wanted - total, 64 * 1024));
            if (ahead.isEmpty())
                break;
            const qsizetype end = ahead.indexOf('\n');
            const qint64 read = m_file.read(data + total, end >= 0 ? end + 1 : ahead.size());
            if (read <= 0)
                break;
            total += read;
            if (end >= 0)
                break;
        }
        return total;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile &m_file;
    qint64 m_size;
};

// A database opened through SQLite's file layer, read from its start up to the size it had when
// it was looked at.
class RegularFile::DatabaseDevice : public QIODevice
{
public:
    DatabaseDevice(SqliteFile &file, qint64 size)
        : m_file(file)
        , m_size(size)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return m_size; }

    bool seek(qint64 position) override
    {
        return position >= 0 && position <= m_size && QIODevice::seek(position);
    }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 left = m_size - pos();
        if (left <= 0)
            return 0;
        return m_file.read(data, std::min(most, left), pos());
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    SqliteFile &m_file;
    qint64 m_size;
};

RegularFile::RegularFile(const QString &path, FileKind kind)
    : m_path(path)
    , m_kind(kind)
{
    if (path.startsWith(QLatin1Char(':'))) {   // a resource of the program
        const QFileInfo resource(path);
        if (!resource.isFile()) {
            m_opening = resource.exists() ? FileOpening::NotARegularFile : FileOpening::Missing;
            m_whatItIs = whatItIs(S_IFDIR);
            return;
        }
        m_size = resource.size();
        m_file.setFileName(path);
        if (m_size > maxFileBytes(kind))
            m_opening = FileOpening::TooLarge;
        else
            m_opening = m_file.open(QIODevice::ReadOnly) ? FileOpening::Opened
                                                          : FileOpening::Refused;
    } else {
        const QByteArray native = QFile::encodeName(path);
        // The path first: a device is not even opened (opening some has effects of its own).
        struct stat named {};
        if (path.isEmpty() || ::stat(native.constData(), &named) != 0) {
            m_opening = path.isEmpty() ? FileOpening::Missing : failedOpening(errno);
            return;
        }
        if (!S_ISREG(named.st_mode)) {
            m_opening = FileOpening::NotARegularFile;
            m_whatItIs = whatItIs(named.st_mode);
            return;
        }
        // A database is only looked at through a descriptor of its path (O_PATH): closing a
        // descriptor that reads the file would give up every lock this program holds on it,
        // and a company open in this program would then be written by another as if nobody
        // read it. Its contents are read, when they are, through SQLite's file layer, which
        // closes its descriptor only once the program holds no lock on the file (readable()).
        const bool lookOnly = kind == FileKind::Database;
        const int descriptor = lookOnly
            ? ::open(native.constData(), O_PATH | O_CLOEXEC)
            : ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0) {
            m_opening = failedOpening(errno);
            return;
        }
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)
            || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
            ::close(descriptor);
            m_opening = FileOpening::NotARegularFile;
            m_whatItIs = whatItIs(opened.st_mode);
            return;
        }
        m_size = opened.st_size;
        if (m_size > maxFileBytes(kind)) {
            ::close(descriptor);
            m_opening = FileOpening::TooLarge;
            return;
        }
        if (lookOnly) {
            if (::access(native.constData(), R_OK) != 0) {
                const int error = errno;
                ::close(descriptor);
                m_opening = failedOpening(error);
                return;
            }
            m_pathDescriptor = descriptor;
            m_opening = FileOpening::Opened;
            return;
        }
        if (!openForReading(descriptor))
            return;
        m_opening = FileOpening::Opened;
    }
    if (m_opening == FileOpening::Opened)
        m_device = std::make_unique<Bounded>(m_file, m_size);
}

bool RegularFile::openForReading(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    if (!m_file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        m_opening = FileOpening::Refused;
        return false;
    }
    return true;
}

bool RegularFile::readable()
{
    if (m_device)
        return true;
    if (m_pathDescriptor < 0)
        return false;
    // The very file looked at, through its descriptor: not another put at its path since.
    m_database = std::make_unique<SqliteFile>(m_pathDescriptor, m_path);
    if (!m_database->isOpen()) {
        m_database.reset();
        return false;
    }
    m_device = std::make_unique<DatabaseDevice>(*m_database, m_size);
    return true;
}

SqliteFile *RegularFile::sqliteFile()
{
    return m_pathDescriptor >= 0 && readable() ? m_database.get() : nullptr;
}

RegularFile::~RegularFile()
{
    m_device.reset();
    m_database.reset();
    m_file.close();
    if (m_pathDescriptor >= 0)
        ::close(m_pathDescriptor);   // a descriptor of the path only: no lock goes with it
}

QString RegularFile::refusal() const
{
    const KindWords words = wordsOf(m_kind);
    const QString noun = QString::fromUtf8(words.noun);
    switch (m_opening) {
    case FileOpening::Opened:
        return {};
    case FileOpening::Missing:
        return QStringLiteral("الملف غير موجود.");
    case FileOpening::NotARegularFile:
        return QStringLiteral("الملف المختار ليس %1 عادياً بل %2، ولا يقرأ البرنامج منه شيئاً. "
                              "اختر الملف نفسه، لا رابطاً إلى جهاز أو قناة.")
            .arg(noun, m_whatItIs);
    case FileOpening::TooLarge:
        return QStringLiteral("الملف أكبر من أن يكون %1: %2، وأكبر %1 يقرؤه البرنامج %3. ")
                   .arg(noun, sizeText(m_size), sizeText(maxFileBytes(m_kind)))
            + QString::fromUtf8(words.tooLargeAdvice);
    case FileOpening::Refused:
        return QStringLiteral("لا يسمح النظام للبرنامج بقراءة الملف: راجع صلاحيات الملف.");
    }
    return {};
}

QIODevice &RegularFile::device()
{
    if (readable())
        return *m_device;
    return m_file;
}

QByteArray RegularFile::readAll()
{
    if (!readable() || !m_device->seek(0))
        return {};
    QByteArray bytes = m_device->readAll();
    return bytes.size() == m_size ? bytes : QByteArray();
}

QString RegularFile::openedName() const
{
    if (!isOpen())
        return {};
    const int descriptor = m_pathDescriptor >= 0 ? m_pathDescriptor : m_file.handle();
    if (descriptor >= 0) {
        const QString name = QStringLiteral("/proc/self/fd/%1").arg(descriptor);
        if (QFileInfo::exists(name))
            return name;
    }
    return m_path;
}

FileContents readRegularFile(const QString &path, FileKind kind)
{
    RegularFile file(path, kind);
    FileContents contents;
    contents.opening = file.opening();
    contents.refusal = file.refusal();
    if (file.isOpen())
        contents.bytes = file.readAll();
    return contents;
}

} // namespace Platform
