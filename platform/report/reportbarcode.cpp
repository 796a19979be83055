/*
 * Encodes a value as a linear barcode with zint and copies the resulting vector rectangles out, so
 * that nothing of the zint symbol outlives the call. A name is mapped to a zint symbology number,
 * with 0 for an unknown one, and a value that cannot be encoded ends in an empty optional rather
 * than an error.
 */
#include "reportbarcode.h"

#include <zint.h>

#include <memory>

namespace Platform {

namespace {

int symbologyOf(const QString &name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("codabar"))
        return BARCODE_CODABAR;
    if (key == QLatin1String("code93"))
        return BARCODE_CODE93;
    if (key == QLatin1String("code128") || key == QLatin1String("code128a")
        || key == QLatin1String("code128c") || key == QLatin1String("ean128c"))
        return BARCODE_CODE128;
    return 0;
}

bool isCodabarGuard(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('D');
}

} // namespace

bool ReportBarcode::isKnown(const QString &symbology)
{
    return symbologyOf(symbology) != 0;
}

std::optional<ReportBarcode> ReportBarcode::encode(const QString &symbology, const QString &value,
                                                   bool checkDigit)
{
    const int type = symbologyOf(symbology);
    QString text = value.trimmed();
    if (type == 0 || text.isEmpty())
        return std::nullopt;
    if (type == BARCODE_CODABAR) {
        text = text.toUpper();
        // Works on the upper-cased text: "1234" becomes "A1234A", "b12c" stays "B12C". A lone "A"
        // counts as the start letter only, so the size test adds the stop letter.
        if (!isCodabarGuard(text.front()))
            text.prepend(QLatin1Char('A'));
        if (text.size() < 2 || !isCodabarGuard(text.back()))
            text.append(QLatin1Char('A'));
    }
    const QByteArray data = text.toLatin1();
    // toLatin1 replaces characters it cannot hold, so the way back differs for them and the value
    // is refused instead of printing other data.
    if (QString::fromLatin1(data) != text)
        return std::nullopt;
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(),
                                                                        ZBarcode_Delete);
    if (!symbol)
        return std::nullopt;
    symbol->symbology = type;
    symbol->show_hrt = 0;
    symbol->height = 50;
    if (type == BARCODE_CODABAR && checkDigit)
        symbol->option_2 = 1;
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()),
        0);
    // Results below ZINT_ERROR are warnings and still give bars.
    if (result >= ZINT_ERROR || !symbol->vector)
        return std::nullopt;
    ReportBarcode barcode;
    barcode.text = text;
    barcode.size = QSizeF(symbol->vector->width, symbol->vector->height);
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
        barcode.bars.append(QRectF(rect->x, rect->y, rect->width, rect->height));
    return barcode;
}

} // namespace Platform
