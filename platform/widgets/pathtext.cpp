#include "pathtext.h"

#include <QLineEdit>

namespace Platform {

bool readsAsPath(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first == QLatin1Char('/') || first == QLatin1Char('\\'))
        return true;
    if (text.startsWith(QLatin1String("~/")))
        return true;
    // A drive letter: "C:\..." or "C:/...".
    return text.size() >= 3 && first.isLetter() && first.unicode() < 128
        && text.at(1) == QLatin1Char(':')
        && (text.at(2) == QLatin1Char('\\') || text.at(2) == QLatin1Char('/'));
}

void showPathLeftToRight(QWidget *widget)
{
    if (!widget)
        return;
    // Set first: the layout-direction change re-aligns a data-bound box, the edge is set after.
    widget->setLayoutDirection(Qt::LeftToRight);
    // A box keeps its text at the right edge as the window's other boxes do; a label keeps the
    // place its window gave it.
    const Qt::Alignment edge = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    if (auto *box = qobject_cast<QLineEdit *>(widget))
        box->setAlignment(edge);
}

} // namespace Platform
