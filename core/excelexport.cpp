/*
 * Settles the target path before touching the data: a workbook already there must be given up by
 * the user and removed, and only then is the dataset opened and written. A refusal or a handled
 * failure ends in false, so true means that the writer finished and the success message was shown.
 */
#include "excelexport.h"

#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/report/datasetworkbook.h"

#include <QDir>
#include <QFile>

namespace Core {

bool exportDataSetToExcel(Platform::Dataset &dataset, const QString &folder,
                          const QString &fileName)
{
    using Platform::MessageService;
    const QString target = QDir(folder).filePath(fileName + QStringLiteral(".xlsx"));
    if (QFile::exists(target)) {
        MessageService::Message question;
        question.title = QStringLiteral("الملف موجود");
        question.text = QStringLiteral("هل ترغب في حذف القديم");
        question.buttons = MessageService::Buttons::YesNo;
        question.icon = MessageService::Icon::Question;
        question.defaultAnswer = MessageService::Answer::No;
        question.isQuestion = true;
        if (Platform::messages().ask(question) != MessageService::Answer::Yes)
            return false;
        if (!QFile::remove(target)) {
            Platform::messages().showMessage(QStringLiteral("لا يمكن حذف الملف القديم:\n")
                                             + QDir::toNativeSeparators(target));
            return false;
        }
    }
    try {
        // Opened inside the try so that a failure to open is shown like a failure to write; a
        // dataset opened here is left open. Exceptions other than AppError go on to the caller.
        if (!dataset.isActive())
            dataset.open();
        Platform::DatasetWorkbook::write(dataset, target);
    } catch (const Platform::AppError &error) {
        Platform::messages().showMessage(error.userMessage());
        return false;
    }
    Platform::messages().showMessage(exportDoneMessage(target));
    return true;
}

QString exportDoneMessage(const QString &target)
{
    return QStringLiteral("تم عملية التصدير\nحفظت البيانات في ملف إكسيل:\n")
        + QDir::toNativeSeparators(target);
}

} // namespace Core
