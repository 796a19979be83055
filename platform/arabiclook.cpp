#include "arabiclook.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QTranslator>

namespace Platform {

namespace {

// Menu and button captions keep their "&" keys (Alt and the letter still work), but the letter
// is not underlined: an underline inside an Arabic word splits it into separate letter forms.
class ArabicStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_UnderlineShortcut)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

bool loadQtArabicTranslations(QApplication &application)
{
    auto *translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qt_ar"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    application.installTranslator(translator);
    return true;
}

QString applyArabicLook(QApplication &application)
{
    application.setLayoutDirection(Qt::RightToLeft);
    application.setStyle(new ArabicStyle);
    // Qt's own dialogs (files, printing, input), in Arabic, rather than the desktop's.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    loadQtArabicTranslations(application);
    const QStringList families = QFontDatabase::families(QFontDatabase::Arabic);
    for (const QString &wanted : {QStringLiteral("Noto Sans Arabic"),
                                  QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Amiri")}) {
        if (families.contains(wanted)) {
            QFont font(wanted);
            font.setPointSize(11);
            application.setFont(font);
            // A main menu of a dozen Arabic captions fits an 800-pixel window.
            font.setPointSize(10);
            application.setFont(font, "QMenuBar");
            return wanted;
        }
    }
    return {};
}

} // namespace Platform
