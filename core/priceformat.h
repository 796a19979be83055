#pragma once

#include <QString>

namespace Core {

// The most decimals a price shows, however finely it is kept.
inline constexpr int MostShownPriceDecimals = 6;

// The display format of prices in a company whose prices show `priceDecimals` decimals:
// grouped by thousands, the price decimals always and further digits, up to
// MostShownPriceDecimals, only where the price kept has them ("##,###,###,##0.00####" shows
// 0.375, 12.50 and 1,234.567). A price kept finer than the company's prices show (stored
// before the price decimals were lowered, imported, or worked out from an amount) thus reads
// in the grids, boxes and searches as it is kept and computed; a box of this format still
// takes no more than the price decimals typed (Platform::typedDecimals).
QString keptPriceFormat(int priceDecimals);

// Where the company's price decimals are set, and that a change there takes effect when the
// company is opened again, for a refusal of a price typed finer.
QString PriceDecimalsPlace();

} // namespace Core
