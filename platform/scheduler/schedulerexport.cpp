/*
 * Turns a list of events into one table of text cells and saves it in the chosen format. titles()
 * and values() supply the columns to every writer, so the formats differ only in how they wrap the
 * same cells. Text, HTML and XML are built whole in memory as UTF-8 and then saved by write(),
 * while the workbook is written straight to its path by libxlsxwriter. Failures to create or save
 * the file end in cannotWrite(), which throws.
 */
#include "schedulerexport.h"

#include "platform/errors.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

namespace Platform::SchedulerExport {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// An all-day event loses its time of day: 5 March 2024, 09:30 gives "2024/03/05" when all day and
// "2024/03/05 09:30" otherwise. An invalid date gives an empty cell.
QString dateTimeText(const QDateTime &value, bool allDay)
{
    if (!value.isValid())
        return {};
    return value.toString(allDay ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("yyyy/MM/dd HH:mm"));
}

QString stateText(SchedulerEvent::State state)
{
    // Indexed by the numeric value of State (0 to 3), so the order must follow the enum and a new
    // state needs a name here.
    static const char *const names[] = {"متاح", "مبدئي", "مشغول", "خارج المكتب"};
    return s(names[int(state)]);
}

[[noreturn]] void cannotWrite(const QString &path, const QString &detail)
{
    throw AppError(s("تعذر كتابة الملف: ") + path, detail);
}

void writeExcel(const QList<SchedulerEvent> &events, const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new(file.constData());
    if (!workbook)
        cannotWrite(path, QString::fromUtf8(lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE)));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Events");
    worksheet_right_to_left(sheet);
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    const QStringList header = titles();
    for (int c = 0; c < header.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c].toUtf8().constData(), bold);
    // Row 0 holds the titles, so event r goes to sheet row r + 1; the same r + 1 is the number
    // values() uses for an event without a subject.
    for (int r = 0; r < events.size(); ++r) {
        const QStringList row = values(events[r], r + 1);
        for (int c = 0; c < row.size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                                   row[c].toUtf8().constData(), nullptr);
    }
    // The library assembles and writes the file only here, so a full disk or a locked file shows
    // up in this result. The call also frees the workbook, which must not be used afterwards.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        cannotWrite(path, QString::fromUtf8(lxw_strerror(error)));
}

QByteArray text(const QList<SchedulerEvent> &events)
{
    QStringList lines{titles().join(QLatin1Char('\t'))};
    for (int r = 0; r < events.size(); ++r) {
        QStringList row = values(events[r], r + 1);
        // A tab or line feed inside a value would start a new column or row, so each becomes a
        // space.
        for (QString &value : row)
            value.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines.append(row.join(QLatin1Char('\t')));
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QByteArray html(const QList<SchedulerEvent> &events)
{
    QString page = s("<!DOCTYPE html>\n<html dir=\"rtl\" lang=\"ar\">\n<head><meta charset=\"utf-8\">"
                     "<title>المفكرة</title></head>\n<body>\n<table border=\"1\" "
                     "cellspacing=\"0\" cellpadding=\"4\">\n<tr>");
    for (const QString &title : titles())
        page += s("<th>") + title.toHtmlEscaped() + s("</th>");
    page += s("</tr>\n");
    for (int r = 0; r < events.size(); ++r) {
        page += s("<tr>");
        for (const QString &value : values(events[r], r + 1))
            page += s("<td>") + value.toHtmlEscaped() + s("</td>");
        page += s("</tr>\n");
    }
    page += s("</table>\n</body>\n</html>\n");
    return page.toUtf8();
}

QByteArray xml(const QList<SchedulerEvent> &events)
{
    // Matched to values() by position: a column added, removed or moved there needs the same
    // change here.
    static const char *const tags[] = {"Subject", "Start", "Finish", "AllDay", "Location",
                                       "Message", "Reminder", "Recurrence", "State"};
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Events"));
    for (int r = 0; r < events.size(); ++r) {
        writer.writeStartElement(QStringLiteral("Event"));
        const QStringList row = values(events[r], r + 1);
        for (int c = 0; c < row.size(); ++c)
            writer.writeTextElement(QString::fromLatin1(tags[c]), row[c]);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

} // namespace

QString suffix(Format format)
{
    switch (format) {
    case Format::Excel:
        return QStringLiteral("xlsx");
    case Format::Text:
        return QStringLiteral("txt");
    case Format::Html:
        return QStringLiteral("html");
    case Format::Xml:
        return QStringLiteral("xml");
    }
    return {};
}

QStringList titles()
{
    return {s("الموضوع"), s("البداية"), s("النهاية"), s("طوال اليوم"), s("المكان"),
            s("ملاحظات"), s("تذكير"), s("التكرار"), s("الحالة")};
}

QStringList values(const SchedulerEvent &event, int number)
{
    const bool allDay = event.isAllDay();
    // The order must match titles() and the XML tags. A subject of blanks only counts as missing,
    // so the third event then reads "Event 3"; other subjects are written untrimmed.
    return {
        event.caption.trimmed().isEmpty() ? QStringLiteral("Event %1").arg(number) : event.caption,
        dateTimeText(event.start, allDay),
        dateTimeText(event.finish, allDay),
        allDay ? s("نعم") : s("لا"),
        event.location,
        event.message,
        event.hasReminder() ? QString::number(event.reminderMinutes) + s(" دقيقة") : QString(),
        event.recurrence ? event.recurrence->describe() : QString(),
        stateText(event.state),
    };
}

void write(const QList<SchedulerEvent> &events, Format format, const QString &path)
{
    if (format == Format::Excel) {
        writeExcel(events, path);
        return;
    }
    const QByteArray content = format == Format::Text ? text(events)
        : format == Format::Html                      ? html(events)
                                                      : xml(events);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so an existing file
    // survives a failed open or a short write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        cannotWrite(path, file.errorString());
}

} // namespace Platform::SchedulerExport
