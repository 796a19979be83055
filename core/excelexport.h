#pragma once

#include <QString>

namespace Platform {
class Dataset;
}

namespace Core {

// Exports a dataset to an Excel workbook, as the export window's button does: asks "هل ترغب في
// حذف القديم" before replacing a workbook of that name (No stops silently), writes the rows into
// the sheet "Export" (title row of field names, typed cells; see Platform::DatasetWorkbook) and
// says what was saved where (exportDoneMessage). The workbook is "<folder>/<fileName>.xlsx"
// (always the .xlsx format). A failure to write is shown with the writer's message and no
// success message. Returns true when written.
bool exportDataSetToExcel(Platform::Dataset &dataset, const QString &folder,
                          const QString &fileName);

// The message that ends a successful export to the workbook `target`: "تم عملية التصدير", then
// in words the file the rows were saved in, with its whole path.
QString exportDoneMessage(const QString &target);

} // namespace Core
