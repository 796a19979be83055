#include "boxcaption.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>

namespace Platform {

namespace {

// How many panels around a box are searched for its caption: the box's own row, the panel
// pairing it with a name, the row of the form holding that panel.
constexpr int CaptionLevels = 3;

QString captionText(const QLabel *label)
{
    if (!label)
        return QString();
    // "&&" shows an ampersand; a single one marks the mnemonic letter.
    QString text = label->text();
    text.replace(QStringLiteral("&&"), QString(QChar(1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text = text.chopped(1).trimmed();
    return text;
}

bool holds(QLayoutItem *item, const QWidget *box)
{
    if (item->widget() == box)
        return true;
    if (QLayout *inner = item->layout()) {
        for (int i = 0; i < inner->count(); ++i)
            if (holds(inner->itemAt(i), box))
                return true;
    }
    return false;
}

// The label laid out just before item `index` of `layout`, in the layout's own order.
const QLabel *labelBefore(QLayout *layout, int index)
{
    QLayoutItem *before = nullptr;
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        int row = -1;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        form->getItemPosition(index, &row, &role);
        if (row >= 0 && role == QFormLayout::FieldRole)
            before = form->itemAt(row, QFormLayout::LabelRole);
    } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        if (column > 0)
            before = grid->itemAtPosition(row, column - 1);
    } else if (qobject_cast<QBoxLayout *>(layout)) {
        for (int i = index - 1; i >= 0 && !before; --i)
            if (!layout->itemAt(i)->spacerItem())
                before = layout->itemAt(i);
    }
    return before ? qobject_cast<const QLabel *>(before->widget()) : nullptr;
}

// The caption laid out before `box` within `layout` (searched from the innermost row out).
QString captionIn(QLayout *layout, const QWidget *box)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (!holds(item, box))
            continue;
        if (item->layout()) {
            const QString inner = captionIn(item->layout(), box);
            if (!inner.isEmpty())
                return inner;
        }
        return captionText(labelBefore(layout, i));
    }
    return QString();
}

} // namespace

QString boxCaption(const QWidget *box)
{
    if (!box)
        return QString();
    const auto labels = box->window()->findChildren<QLabel *>();
    for (const QLabel *label : labels)
        if (label->buddy() == box && !captionText(label).isEmpty())
            return captionText(label);
    const QWidget *level = box;
    for (int up = 0; up < CaptionLevels && level && !level->isWindow(); ++up) {
        const QWidget *parent = level->parentWidget();
        if (!parent)
            break;
        if (QLayout *layout = parent->layout()) {
            const QString caption = captionIn(layout, level);
            if (!caption.isEmpty())
                return caption;
        }
        if (const auto *group = qobject_cast<const QGroupBox *>(parent))
            if (!group->title().trimmed().isEmpty())
                return group->title().trimmed();
        level = parent;
    }
    return QString();
}

} // namespace Platform
