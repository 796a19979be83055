#include "arabiclook.h"

#include "arabicface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>
#include <QTextLayout>
#include <QTranslator>

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

// Menu and button captions keep their "&" keys (Alt and the letter still work). Qt's own
// underline of the key letter splits an Arabic word into separate letter forms, so the style
// never asks for it; the menu bar's titles draw their word whole and then a line of their own
// under the key letter's glyph, so that a person sees which letter Alt takes.
// The standard buttons of dialogs (OK, Cancel, Save in message boxes and Qt's own dialogs) show
// their caption without the style's icon, which pushes a right-to-left caption out of the
// button. A menu-bar title chosen by the keys (Alt or F10, then the arrows) shows highlighted as
// an opened one does: the base style highlights a title only while its menu is open. A check box
// or a radio button or a push button with the keyboard shows its focus frame however the keyboard
// came to it: the base style draws it only after Tab or an arrow key, and a person who moves on
// by Enter, as the windows let him, saw no mark on it (the button Enter is about to press). A list or a table with the keyboard has its frame in the
// highlight colour, rows or none (the data grid marks itself inside its frame).
class ArabicStyle : public QProxyStyle
{
public:
    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (marksFocusFrame(widget))
            widget->installEventFilter(&m_focusRepaint);
    }

    void unpolish(QWidget *widget) override
    {
        widget->removeEventFilter(&m_focusRepaint);
        QProxyStyle::unpolish(widget);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // The menu bar has the keyboard only while the keys choose among its titles.
        const auto *title = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element == CE_MenuBarItem) {
            m_underlineKey = true;
            const auto drawn = qScopeGuard([this] { m_underlineKey = false; });
            if (title && (title->state & State_Selected) && widget && widget->hasFocus()) {
                QStyleOptionMenuItem chosen = *title;
                chosen.state |= State_Sunken;
                QProxyStyle::drawControl(element, &chosen, painter, widget);
            } else {
                QProxyStyle::drawControl(element, option, painter, widget);
            }
            return;
        }
        if ((element == CE_CheckBox || element == CE_RadioButton || element == CE_PushButton)
            && option && (option->state & State_HasFocus)) {
            const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            if (button) {
                QStyleOptionButton marked = *button;
                marked.state |= State_KeyboardFocusChange;
                QProxyStyle::drawControl(element, &marked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element == CE_ShapedFrame && marksFocusFrame(widget) && widget->hasFocus()) {
            painter->save();
            QPen pen(option->palette.color(QPalette::Highlight));
            pen.setWidth(2);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                      bool enabled, const QString &text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override
    {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        if (m_underlineKey && (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)))
            underlineKey(painter, rect, flags, palette, enabled, text, textRole);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_UnderlineShortcut
            || hint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    // Draws a line under the glyph of the key letter of `text` (the letter after a single "&")
    // as drawItemText placed the text, the "&" left out, in `rect` by `flags`.
    static void underlineKey(QPainter *painter, const QRect &rect, int flags,
                             const QPalette &palette, bool enabled, const QString &text,
                             QPalette::ColorRole textRole)
    {
        QString shown;
        int key = -1;
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
                ++i;
                if (text.at(i) != QLatin1Char('&') && key < 0)
                    key = int(shown.size());
            }
            shown += text.at(i);
        }
        if (key < 0)
            return;
        QTextLayout layout(shown, painter->font());
        QTextOption placing(Qt::AlignLeft | Qt::AlignAbsolute);
        placing.setTextDirection(painter->layoutDirection());
        layout.setTextOption(placing);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            layout.endLayout();
            return;
        }
        line.setLineWidth(1e6);
        layout.endLayout();
        const QFontMetricsF metrics(painter->font());
        const QSize size(int(std::ceil(line.naturalTextWidth())),
                         int(std::ceil(metrics.height())));
        const Qt::Alignment alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
        const QRect placed =
            QStyle::alignedRect(painter->layoutDirection(), alignment, size, rect);
        const qreal from = line.cursorToX(key);
        const qreal to = line.cursorToX(key + 1);
        const qreal thickness = std::max<qreal>(1, metrics.lineWidth());
        const qreal below =
            placed.top() + metrics.ascent() + std::max<qreal>(1, metrics.underlinePos());
        const QColor colour = textRole == QPalette::NoRole
            ? painter->pen().color()
            : palette.color(enabled ? QPalette::Normal : QPalette::Disabled, textRole);
        painter->fillRect(QRectF(placed.left() + std::min(from, to), below,
                                 std::abs(to - from), thickness),
                          colour);
    }

    static bool marksFocusFrame(const QWidget *widget)
    {
        return qobject_cast<const QAbstractItemView *>(widget)
            && !widget->inherits("Platform::DataGrid");
    }

    // Paints the frame again as the keyboard comes and goes.
    class FocusRepaint : public QObject
    {
    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
                static_cast<QWidget *>(watched)->update();
            return false;
        }
    };
    FocusRepaint m_focusRepaint;
    // Set while a menu-bar title is drawn: its text's key letter is underlined.
    mutable bool m_underlineKey = false;
};

// Words of Qt's file dialog that Qt's Arabic catalogue leaves in English.
class MissingQtTerms : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(sourceText, "Folder") == 0)
            return QStringLiteral("مجلد");
        if (qstrcmp(sourceText, "Drive") == 0)
            return QStringLiteral("قرص");
        return {};
    }

    bool isEmpty() const override { return false; }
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
    application.installTranslator(new MissingQtTerms(&application));
    return true;
}

QString applyArabicLook(QApplication &application)
{
    application.setLayoutDirection(Qt::RightToLeft);
    application.setStyle(new ArabicStyle);
    // Qt's own dialogs (files, printing, input), in Arabic, rather than the desktop's.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    loadQtArabicTranslations(application);
    const QStringList faces = programFaces(QFontDatabase::families());
    if (faces.isEmpty())
        return {};
    QFont font;
    font.setFamilies(faces);
    font.setPointSize(11);
    application.setFont(font);
    // A main menu of a dozen Arabic captions fits an 800-pixel window.
    font.setPointSize(10);
    application.setFont(font, "QMenuBar");
    return faces.first();
}

} // namespace Platform
