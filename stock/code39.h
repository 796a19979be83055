#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace Stock {

// The bars of a Code 39 barcode, as the item card shows an item's original number under its
// field. Encoded by libzint: no start or stop character is added by the caller, and no check
// digit. Only what Code 39 can carry is encoded: the digits, the Latin capitals, the blank and
// "-", ".", "$", "/", "+", "%"; lower-case letters are taken as capitals.
struct Code39
{
    QList<QRectF> bars;   // in modules, the symbol's top left at 0, 0
    QSizeF size;          // the whole symbol (quiet zones included), in modules
    QString text;         // what was encoded

    // The barcode of `text`; nothing for an empty text or one Code 39 cannot carry.
    static std::optional<Code39> encode(const QString &text);
};

} // namespace Stock
