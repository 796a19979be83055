#include "textpunchreader.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <vector>

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The text of an export: in the encoding its byte-order mark names, else UTF-8, else the
// Arabic Windows code page clocks' programs write (the fields read are digits either way).
QString decoded(const QByteArray &bytes)
{
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder arabic("windows-1256");
    return arabic.isValid() ? arabic.decode(bytes) : QString::fromLatin1(bytes);
}

} // namespace

TextPunchReader::TextPunchReader(const QString &path)
    : m_path(path)
{
}

QDate TextPunchReader::clockDate(const QString &text)
{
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
    QFile file(m_path);
    if (!file.exists()) {
        m_error = s("الملف غير موجود: ") + m_path;
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = s("لا يمكن قراءة الملف: ") + m_path + QLatin1Char('\n') + file.errorString();
        return false;
    }
    const QString content = decoded(file.readAll());
    const QStringList lines = content.split(QLatin1Char('\n'));
    qsizetype header = 0;
    while (header < lines.size() && lines.at(header).trimmed().isEmpty())
        ++header;
    if (header == lines.size()) {
        m_error = s("الملف فارغ، لا يحوي سطر العناوين: ") + m_path;
        return false;
    }
    const QChar separator = lines.at(header).contains(QLatin1Char('\t')) ? QChar(QLatin1Char('\t'))
                                                                         : QChar(QLatin1Char(','));
    std::vector<ClockPunch> punches;
    bool anyPunch = false;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList columns = fields(line, separator);
        auto column = [&columns](int number) {
            return number <= columns.size() ? columns.at(number - 1) : QString();
        };
        ClockPunch punch;
        punch.line = int(i + 1);
        punch.employee = column(3);
        punch.dateText = column(5);
        punch.timeText = column(6);
        punch.code = column(8);
        const QDate date = clockDate(punch.dateText);
        const QTime time = clockTime(punch.timeText);
        if (date.isValid() && time.isValid())
            punch.when = QDateTime(date, time, Qt::UTC);
        anyPunch = anyPunch
            || (punch.when.isValid() && !punch.employee.isEmpty() && !punch.code.isEmpty());
        punches.push_back(punch);
    }
    // A file of other text (or only a header) is no export: not one line holds a punch.
    if (!anyPunch) {
        m_error = s("الملف ليس ملف حركات من ساعة الدوام: لا يحوي أي سطر فيه رقم الموظف في "
                    "العمود الثالث وتاريخ الحركة في الخامس ووقتها في السادس ورمزها في الثامن: ")
            + m_path;
        return false;
    }
    for (const ClockPunch &punch : punches)
        sink(punch);
    return true;
}

} // namespace Personnel
