#pragma once

#include <QString>

namespace Platform {

class Dataset;

// Writes a dataset into an Excel workbook (.xlsx): one sheet, a title row of the field names,
// then one row per record with typed cells (numbers, dates, yes/no, text). A column named
// "Bl_SerNo" gets the rows' own numbers 1, 2, 3... (the line numbers of the exported list).
class DatasetWorkbook
{
public:
    // Walks the dataset from its first row to its end (it stays after the last row) and writes
    // `path`, replacing a file of that name. Throws AppError with the writer's message when the
    // workbook cannot be written.
    static void write(Dataset &dataset, const QString &path,
                      const QString &sheetName = QStringLiteral("Export"));
};

} // namespace Platform
