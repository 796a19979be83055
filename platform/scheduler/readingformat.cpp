/*
 * Cuts a format into runs of letters and runs of separators and reverses them for a right-to-left
 * box, so "dd/MM/yyyy" is set as "yyyy/MM/dd".
 */
#include "readingformat.h"

#include <QDateTimeEdit>
#include <QStringList>

#include <algorithm>

namespace Platform {

void setReadingFormat(QDateTimeEdit *edit, const QString &format)
{
    if (!edit->isRightToLeft()) {
        edit->setDisplayFormat(format);
        return;
    }
    // The sections and the separators between them, in reverse.
    QStringList parts;
    QString current;
    for (const QChar c : format) {
        const bool letter = c.isLetter();
        // A change between letter and separator closes the current run.
        if (!current.isEmpty() && current.back().isLetter() != letter) {
            parts.append(current);
            current.clear();
        }
        current += c;
    }
    if (!current.isEmpty())
        parts.append(current);
    std::reverse(parts.begin(), parts.end());
    edit->setDisplayFormat(parts.join(QString()));
    // AlignAbsolute keeps the right edge from being mirrored to the left in a right-to-left box.
    edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
}

} // namespace Platform
