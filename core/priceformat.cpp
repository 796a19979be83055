#include "priceformat.h"

#include "tdatamodule1.h"

#include <algorithm>

namespace Core {

QString keptPriceFormat(int priceDecimals)
{
    return TDataModule1::amountFormat(priceDecimals)
        + QString(std::max(MostShownPriceDecimals - priceDecimals, 0), QLatin1Char('#'));
}

} // namespace Core
