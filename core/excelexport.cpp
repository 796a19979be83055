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
    Platform::messages().showMessage(QDir::toNativeSeparators(folder));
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
            Platform::messages().showMessage(QDir::toNativeSeparators(target));
            return false;
        }
    }
    try {
        if (!dataset.isActive())
            dataset.open();
        Platform::DatasetWorkbook::write(dataset, target);
    } catch (const Platform::AppError &error) {
        Platform::messages().showMessage(error.userMessage());
        return false;
    }
    Platform::messages().showMessage(QStringLiteral("تم عملية التصدير"));
    return true;
}

} // namespace Core
