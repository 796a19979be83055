#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace Platform {

// The bars of a linear barcode as the report engine draws them (the "barcode" object of a
// template), encoded by libzint. Symbologies by the names templates write:
//   codabar   Codabar; the start and stop letter "A" is added when the value has none (A to
//             D); with a check digit when asked
//   code93    Code 93 (its two check characters are part of the symbology)
//   code128   Code 128; "code128a", "code128c" and "ean128c" give the same bars: the encoder
//             chooses the code sets itself (the decoded text is the same), and GS1-128 needs
//             application identifiers a plain number lacks, so an EAN-128 C value prints as
//             Code 128
// The bars are in modules with the symbol's top left at 0, 0, quiet zones included.
struct ReportBarcode
{
    QList<QRectF> bars;
    QSizeF size;
    QString text;   // what was encoded (the human-readable line)

    // Whether `symbology` names a known symbology (any letter case).
    static bool isKnown(const QString &symbology);
    // The barcode of `value` (trimmed); nothing for an empty value, an unknown symbology or a
    // value the symbology cannot carry.
    static std::optional<ReportBarcode> encode(const QString &symbology, const QString &value,
                                               bool checkDigit = false);
};

} // namespace Platform
