#pragma once

namespace Platform {
class Dataset;
}

namespace Stock {

// The profit valuations of the goods the item card prints ("تقيم الأرباح حسب أخر سعر شراء" and
// "... أقل سعر شراء"): one statement over the items of type 0 whose opening or final balance
// is not 0, with the live figures of the stock list (Stock::ItemListQuery) and the live sales
// and purchase amounts of the lines of documents that are not cancelled. It writes nothing and
// moves no item table, so the card stays on its item.
//
// Each row: M_NUM, M_name, M_unit, M_BBAL (the live opening), M_LBAL (the live final balance),
// Price (the last purchase price M_lprpr, or the least purchase price of the item's purchase
// bills), Profit = (M_LBAL × Price + sales amounts) − (M_BBAL × Price + purchase amounts).
class ProfitValuation
{
public:
    static void prepare(Platform::Dataset &query, bool leastPrice, bool subStores);
};

} // namespace Stock
