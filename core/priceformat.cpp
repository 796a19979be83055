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
    // The options are read when the company is opened: a change takes effect from then on.
    return QString::fromUtf8("تحدد المنازل العشرية للأسعار في خصائص المجموعة ← خيارات المجموعة "
                             "← «عدد الكسور العشرية للسعر (2-5)»، ويسري تغييرها عند فتح "
                             "المجموعة من جديد");
}

} // namespace Core
