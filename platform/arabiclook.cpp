#include "arabiclook.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace Platform {

QString applyArabicLook(QApplication &application)
{
    application.setLayoutDirection(Qt::RightToLeft);
    const QStringList families = QFontDatabase::families(QFontDatabase::Arabic);
    for (const QString &wanted : {QStringLiteral("Noto Sans Arabic"),
                                  QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Amiri")}) {
        if (families.contains(wanted)) {
            QFont font(wanted);
            font.setPointSize(11);
            application.setFont(font);
            return wanted;
        }
    }
    return {};
}

} // namespace Platform
