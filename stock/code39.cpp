/*
 * Turns a text into bar rectangles through libzint's vector output. The text is normalised and
 * checked, encoded in memory, and the result copied into plain Qt values that outlive the
 * library's symbol.
 */
#include "code39.h"

#include <zint.h>

#include <memory>

namespace Stock {

std::optional<Code39> Code39::encode(const QString &text)
{
    const QString upper = text.trimmed().toUpper();
    if (upper.isEmpty())
        return std::nullopt;
    // toLatin1() cannot keep characters outside Latin-1, so an Arabic text comes back different
    // and is refused here.
    const QByteArray data = upper.toLatin1();
    if (QString::fromLatin1(data) != upper)
        return std::nullopt;
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(),
                                                                        ZBarcode_Delete);
    if (!symbol)
        return std::nullopt;
    symbol->symbology = BARCODE_CODE39;
    symbol->show_hrt = 0;
    symbol->height = 50;
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
        int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings, with which the symbol is still usable.
    if (result >= ZINT_ERROR || !symbol->vector)
        return std::nullopt;
    Code39 code;
    code.text = upper;
    code.size = QSizeF(symbol->vector->width, symbol->vector->height);
    // The linked rectangles belong to the symbol and are freed with it on return, hence the copy.
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
        code.bars.append(QRectF(rect->x, rect->y, rect->width, rect->height));
    return code;
}

} // namespace Stock
