#include "priceformat.h"

#include "tdatamodule1.h"

#include <algorithm>

namespace Core {

QString keptPriceFormat(int priceDecimals)
{
    return TDataModule1::amountFormat(priceDecimals)
        + QString(std::max(MostShownPriceDecimals - priceDecimals, 0), QLatin1Char('#'));
}

QString PriceDecimalsPlace()
{
    return QString::fromUtf8("تحدد المنازل العشرية للأسعار في خصائص المجموعة ← خيارات المجموعة "
                             "← «عدد الكسور العشرية للسعر (2-5)»");
}

} // namespace Core
