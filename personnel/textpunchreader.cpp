#include "textpunchreader.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// How many bytes of a file in UTF-16 or UTF-32 are decoded at a time.
constexpr qint64 ChunkBytes = 64 * 1024;
// How many lines may come before the first punch of an export.
constexpr size_t MaxLinesBeforeFirstPunch = 1000;

// Hands the lines of an export over one at a time, decoded: in the encoding its byte-order mark
// names, else each line in UTF-8 when it is valid UTF-8 and in the Arabic Windows code page
// clocks' programs write when it is not (the fields read are digits either way). It keeps no
// more than the line being read (and, for UTF-16 and UTF-32, the rest of one chunk).
class LineReader
{
public:
    enum class Result { Line, End, TooLong, Failed };

    explicit LineReader(QIODevice &file)
        : m_file(file)
        , m_arabic("windows-1256")
    {
        if (const auto marked = QStringConverter::encodingForData(file.peek(4))) {
            if (*marked == QStringConverter::Utf8)
                m_file.read(3);   // the mark itself
            else
                m_wide.emplace(*marked);
        }
    }

    // The next line, without its line end.
    Result next(QString &line) { return m_wide ? nextWide(line) : nextNarrow(line); }

private:
    // The file is read a chunk at a time into one buffer, its lines found there: the buffer
    // holds the rest of the last chunk and the line being read, no more.
    Result nextNarrow(QString &line)
    {
        QByteArrayView bytes;
        for (;;) {
            const QByteArrayView pending = QByteArrayView(m_chunk).sliced(m_start);
            const qsizetype end = pending.indexOf('\n');
            if (end >= 0) {
                if (end > TextPunchReader::MaxLineBytes)
                    return Result::TooLong;
                bytes = pending.first(end);
                m_start += end + 1;
                break;
            }
            if (pending.size() > TextPunchReader::MaxLineBytes)
                return Result::TooLong;
            if (m_file.atEnd()) {
                if (pending.isEmpty())
                    return Result::End;
                bytes = pending;
                m_start = m_chunk.size();
                break;
            }
            // The rest moved to the front, a new chunk read after it.
            const qsizetype kept = pending.size();
            std::memmove(m_chunk.data(), pending.data(), size_t(kept));
            m_chunk.resize(kept + ChunkBytes);
            const qint64 read = m_file.read(m_chunk.data() + kept, ChunkBytes);
            m_chunk.resize(kept + std::max<qint64>(read, 0));
            m_start = 0;
            if (read <= 0 && !m_file.atEnd())
                return Result::Failed;
        }
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        m_utf8.resetState();
        line = m_utf8.decode(bytes);
        if (m_utf8.hasError()) {
            m_arabic.resetState();
            line = m_arabic.isValid() ? m_arabic.decode(bytes) : QString::fromLatin1(bytes);
        }
        return Result::Line;
    }

    Result nextWide(QString &line)
    {
        for (;;) {
            const qsizetype end = m_pending.indexOf(QLatin1Char('\n'), m_start);
            if (end >= 0) {
                line = m_pending.mid(m_start, end - m_start);
                m_start = end + 1;
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                return Result::Line;
            }
            if (m_pending.size() - m_start > TextPunchReader::MaxLineBytes)
                return Result::TooLong;
            if (m_file.atEnd()) {
                if (m_start >= m_pending.size())
                    return Result::End;
                line = m_pending.mid(m_start);
                m_start = m_pending.size();
                return Result::Line;
            }
            const QByteArray chunk = m_file.read(ChunkBytes);
            if (chunk.isEmpty())
                return Result::Failed;
            const QString decoded = m_wide->decode(chunk);
            m_pending = m_pending.mid(m_start) + decoded;
            m_start = 0;
        }
    }

    QIODevice &m_file;
    std::optional<QStringDecoder> m_wide;   // UTF-16 or UTF-32, named by the mark
    QString m_pending;                      // decoded text of a wide file not yet handed over
    qsizetype m_start = 0;                  // where the next line of m_pending (or m_chunk) starts
    QByteArray m_chunk;                     // bytes of a narrow file read and not yet handed over
    QStringDecoder m_utf8{QStringDecoder::Utf8};
    QStringDecoder m_arabic;
};

// The value of the ASCII digits of `text` from `from`, `count` of them; -1 when one is no digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// How many ASCII digits `text` holds from `from` on.
qsizetype digitRun(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text[end].unicode() >= u'0' && text[end].unicode() <= u'9')
        ++end;
    return end - from;
}

// A field that is a clock's plain date and nothing else ("3/15/2024"): its month, day and
// year; nothing for any other text, which the patterns read.
std::optional<QDate> plainDate(QStringView text)
{
    const qsizetype month = digitRun(text, 0);
    if (month < 1 || month > 2 || month >= text.size() || text[month] != u'/')
        return std::nullopt;
    const qsizetype day = digitRun(text, month + 1);
    const qsizetype year = month + 1 + day + 1;
    if (day < 1 || day > 2 || text.size() != year + 4 || text[year - 1] != u'/'
        || digitRun(text, year) != 4)
        return std::nullopt;
    return QDate(digitsAt(text, year, 4), digitsAt(text, 0, month),
                 digitsAt(text, month + 1, day));
}

// A field that is a clock's plain 24-hour time and nothing else ("7:40", "16:25:10").
std::optional<QTime> plainTime(QStringView text)
{
    const qsizetype hour = digitRun(text, 0);
    if (hour < 1 || hour > 2 || (text.size() != hour + 3 && text.size() != hour + 6)
        || text[hour] != u':' || digitRun(text, hour + 1) != 2)
        return std::nullopt;
    int second = 0;
    if (text.size() == hour + 6) {
        if (text[hour + 3] != u':' || digitRun(text, hour + 4) != 2)
            return std::nullopt;
        second = digitsAt(text, hour + 4, 2);
    }
    return QTime(digitsAt(text, 0, hour), digitsAt(text, hour + 1, 2), second);
}

} // namespace

TextPunchReader::TextPunchReader(const QString &path)
    : m_path(path)
{
}

QDate TextPunchReader::clockDate(const QString &text)
{
    if (const auto plain = plainDate(text))
        return *plain;
    static const QRegularExpression monthFirst(s("(\\d{1,2})/(\\d{1,2})/(\\d{4})"));
    static const QRegularExpression yearFirst(s("(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    if (const auto match = monthFirst.match(text); match.hasMatch())
        return QDate(match.captured(3).toInt(), match.captured(1).toInt(),
                     match.captured(2).toInt());
    if (const auto match = yearFirst.match(text); match.hasMatch())
        return QDate(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    return {};
}

QTime TextPunchReader::clockTime(const QString &text)
{
    if (const auto plain = plainTime(text))
        return *plain;
    static const QRegularExpression time(
        s("(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(AM|PM|ص|م)?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = time.match(text);
    if (!match.hasMatch())
        return {};
    int hour = match.captured(1).toInt();
    const QString half = match.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return {};
        const bool afternoon = half == s("PM") || half == s("م");
        hour = hour % 12 + (afternoon ? 12 : 0);
    }
    return QTime(hour, match.captured(2).toInt(), match.captured(3).toInt());
}

QStringList TextPunchReader::fields(const QString &line, QChar separator)
{
    QStringList result;
    // Most lines quote nothing: their fields are the pieces between separators.
    if (!line.contains(QLatin1Char('"'))) {
        for (const QStringView field : QStringView(line).split(separator))
            result.append(field.trimmed().toString());
        return result;
    }
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            const bool doubled = i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"');
            if (c == QLatin1Char('"') && doubled) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            result.append(field.trimmed());
            field.clear();
        } else {
            field += c;
        }
    }
    result.append(field.trimmed());
    return result;
}

bool TextPunchReader::read(const std::function<void(const ClockPunch &)> &sink)
{
    m_error.clear();
    // A FIFO or a device would block the program or read without end: refused unread, as is
    // a file larger than any export of a clock.
    Platform::RegularFile opened(m_path, Platform::FileKind::ClockPunches);
    if (!opened.isOpen()) {
        m_error = opened.refusal() + QLatin1Char('\n') + m_path;
        return false;
    }
    QIODevice &file = opened.device();
    const qint64 total = opened.size();

    LineReader lines(file);
    QString line;
    int number = 0;
    int shown = -1;
    bool headerRead = false;
    QChar separator;
    bool anyPunch = false;
    std::vector<ClockPunch> waiting;
    for (;;) {
        const LineReader::Result result = lines.next(line);
        if (result == LineReader::Result::End)
            break;
        if (result == LineReader::Result::TooLong) {
            m_error = s("السطر %1 من الملف أطول من %2 حرف، وليس هذا في ملف حركات من ساعة "
                        "الدوام: ")
                          .arg(number + 1)
                          .arg(MaxLineBytes)
                + m_path;
            return false;
        }
        if (result == LineReader::Result::Failed) {
            m_error = s("لا يمكن قراءة الملف: ") + m_path + QLatin1Char('\n') + file.errorString();
            return false;
        }
        ++number;
        if (progress && total > 0 && number % 1024 == 0) {
            const int percent = int(file.pos() * 100 / total);
            if (percent != shown)
                progress(shown = percent);
        }
        if (line.trimmed().isEmpty())
            continue;
        if (!headerRead) {
            headerRead = true;
            separator = line.contains(QLatin1Char('\t')) ? QChar(QLatin1Char('\t'))
                                                         : QChar(QLatin1Char(','));
            continue;
        }
        ClockPunch punch;
        punch.line = number;
        if (line.contains(QLatin1Char('"'))) {
            const QStringList columns = fields(line, separator);
            auto column = [&columns](int place) {
                return place <= columns.size() ? columns.at(place - 1) : QString();
            };
            punch.employee = column(3);
            punch.dateText = column(5);
            punch.timeText = column(6);
            punch.code = column(8);
        } else {
            // Nothing quoted: the four fields read are taken from between their separators.
            QString *const wanted[] = {nullptr, nullptr, nullptr, &punch.employee, nullptr,
                                       &punch.dateText, &punch.timeText, nullptr, &punch.code};
            qsizetype from = 0;
            for (int place = 1; place <= 8; ++place) {
                const qsizetype end = line.indexOf(separator, from);
                if (wanted[place])
                    *wanted[place] =
                        QStringView(line).sliced(from, (end < 0 ? line.size() : end) - from)
                            .trimmed()
                            .toString();
                if (end < 0)
                    break;
                from = end + 1;
            }
        }
        const QDate date = clockDate(punch.dateText);
        const QTime time = clockTime(punch.timeText);
        if (date.isValid() && time.isValid())
            punch.when = QDateTime(date, time, Qt::UTC);
        // Lines before the first punch wait (a few at most), so that a file of other text hands
        // nothing over; from the first punch on each line goes straight on.
        if (!anyPunch) {
            anyPunch = punch.when.isValid() && !punch.employee.isEmpty() && !punch.code.isEmpty();
            waiting.push_back(std::move(punch));
            if (!anyPunch && waiting.size() < MaxLinesBeforeFirstPunch)
                continue;
            if (!anyPunch)
                break;   // no export of a clock starts with so many lines of other text
            for (const ClockPunch &waited : waiting)
                sink(waited);
            waiting.clear();
            continue;
        }
        sink(punch);
    }
    if (!headerRead) {
        m_error = s("الملف فارغ، لا يحوي سطر العناوين: ") + m_path;
        return false;
    }
    // A file of other text (or only a header) is no export: not one line holds a punch.
    if (!anyPunch) {
        m_error = s("الملف ليس ملف حركات من ساعة الدوام: لا يحوي أي سطر فيه رقم الموظف في "
                    "العمود الثالث وتاريخ الحركة في الخامس ووقتها في السادس ورمزها في الثامن: ")
            + m_path;
        return false;
    }
    if (progress)
        progress(100);
    return true;
}

} // namespace Personnel
