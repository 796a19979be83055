/*
 * Checks that the guide's PDF exists before asking for a viewer, so that a missing file and a
 * desktop without a viewer get different messages, and the caller gets false for both.
 */
#include "guideopener.h"

#include "platform/documentviewer.h"
#include "platform/messageservice.h"

#include <QDir>
#include <QFileInfo>

namespace Help {

bool openGuide(Guide guide)
{
    const QString path = QDir::toNativeSeparators(guidePdf(guide));
    if (!QFileInfo::exists(path)) {
        Platform::messages().showMessage(
            QStringLiteral("لم يتم العثور على ملف الدليل:\n%1").arg(path));
        return false;
    }
    if (!Platform::documentViewer().openDocument(path)) {
        Platform::messages().showMessage(
            QStringLiteral("لا يوجد على هذا الجهاز برنامج لعرض ملفات PDF.\n"
                           "افتح الدليل من الملف:\n%1").arg(path));
        return false;
    }
    return true;
}

} // namespace Help
