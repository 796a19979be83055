/*
 * Streams the records of a dataset into one worksheet through libxlsxwriter and turns the
 * library's errors into AppError. DatasetWorkbook::write makes the workbook and its formats,
 * writes the titles into row 0, then walks the dataset once, choosing the kind of cell from the
 * type of each value. The workbook is closed exactly once on every path: at the end of write,
 * where the result is checked, or by a local guard when an exception leaves early.
 */
#include "datasetworkbook.h"

#include "platform/dataset.h"
#include "platform/errors.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <xlsxwriter.h>

namespace Platform {

namespace {

// Takes the date and time as the QDateTime shows them, without converting its time zone;
// milliseconds are dropped.
lxw_datetime toExcel(const QDateTime &dateTime)
{
    lxw_datetime result{};
    result.year = dateTime.date().year();
    result.month = dateTime.date().month();
    result.day = dateTime.date().day();
    result.hour = dateTime.time().hour();
    result.min = dateTime.time().minute();
    result.sec = dateTime.time().second();
    return result;
}

// The first text given to AppError carries the path after the message, the second is the library's
// message alone.
[[noreturn]] void fail(const QString &path, lxw_error error)
{
    const QString message = QString::fromUtf8(lxw_strerror(error));
    throw AppError(QString(message + QStringLiteral(": ") + path), message);
}

} // namespace

void DatasetWorkbook::write(Dataset &dataset, const QString &path, const QString &sheetName)
{
    const QByteArray file = path.toUtf8();
    lxw_workbook *workbook = workbook_new(file.constData());
    if (!workbook)
        fail(path, LXW_ERROR_CREATING_XLSX_FILE);
    struct Closer
    {
        lxw_workbook *workbook;
        bool closed = false;
        // Runs its close only when an exception passes through write, for instance from the
        // dataset; libxlsxwriter frees the workbook nowhere but in workbook_close.
        ~Closer()
        {
            if (!closed)
                workbook_close(workbook);
        }
    } closer{workbook};

    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format *dateTimeFormat = workbook_add_format(workbook);
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
    lxw_format *timeFormat = workbook_add_format(workbook);
    format_set_num_format(timeFormat, "hh:mm:ss");

    const int count = dataset.fieldCount();
    int serialColumn = -1;
    for (int c = 0; c < count; ++c) {
        const Field &field = dataset.fieldAt(c);
        // The name matches in any letter case; if several fields matched, the last would get the
        // numbers.
        if (field.name().compare(QLatin1String("Bl_SerNo"), Qt::CaseInsensitive) == 0)
            serialColumn = c;
        worksheet_write_string(sheet, 0, lxw_col_t(c), field.name().toUtf8().constData(), bold);
    }
    lxw_row_t row = 1;
    for (dataset.first(); !dataset.eof(); dataset.next(), ++row) {
        for (int c = 0; c < count; ++c) {
            const lxw_col_t column = lxw_col_t(c);
            // The field's own value is not looked at, so a null is numbered too. Titles fill row
            // 0, so the first record is row 1 and gets 1.
            if (c == serialColumn) {
                worksheet_write_number(sheet, row, column, double(row), nullptr);
                continue;
            }
            const Field &field = dataset.fieldAt(c);
            const QVariant value = field.value();
            // A null leaves its cell blank instead of showing 0 or an empty text.
            if (!value.isValid() || value.isNull())
                continue;
            switch (value.typeId()) {
            case QMetaType::Double:
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                // A yes/no field may deliver its value as a number: 0 becomes FALSE, 1 or -1 TRUE.
                if (field.type() == FieldType::Boolean)
                    worksheet_write_boolean(sheet, row, column, value.toBool(), nullptr);
                else
                    worksheet_write_number(sheet, row, column, value.toDouble(), nullptr);
                break;
            case QMetaType::Bool:
                worksheet_write_boolean(sheet, row, column, value.toBool(), nullptr);
                break;
            case QMetaType::QDate: {
                lxw_datetime date = toExcel(QDateTime(value.toDate(), QTime(0, 0)));
                worksheet_write_datetime(sheet, row, column, &date, dateFormat);
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime dateTime = value.toDateTime();
                lxw_datetime excel = toExcel(dateTime);
                // Midnight counts as no time of day: 05/03/2024 00:00:00 is shown as 05/03/2024.
                worksheet_write_datetime(sheet, row, column, &excel,
                                         dateTime.time() == QTime(0, 0) ? dateFormat
                                                                        : dateTimeFormat);
                break;
            }
            case QMetaType::QTime: {
                // With the year left 0 the library stores only the fraction of a day: 06:00:00
                // becomes 0.25.
                lxw_datetime time{};
                time.hour = value.toTime().hour();
                time.min = value.toTime().minute();
                time.sec = value.toTime().second();
                worksheet_write_datetime(sheet, row, column, &time, timeFormat);
                break;
            }
            // Binary values leave the cell blank; the default branch would write their bytes as
            // text.
            case QMetaType::QByteArray:
                break;
            default:
                worksheet_write_string(sheet, row, column, value.toString().toUtf8().constData(),
                                       nullptr);
                break;
            }
        }
    }
    // Set before closing, because workbook_close frees the workbook even when it fails, and fail()
    // then throws past the guard, which must not close it again.
    closer.closed = true;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        fail(path, error);
}

} // namespace Platform
