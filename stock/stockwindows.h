#pragma once

namespace Stock {

// Registers, at program start, the item, stock list, customer price list and code-table windows
// with the window registry (by their window class names TInMstform, TInMastL, TSalePriceF,
// TSrchInvf, TINVBRNCH and TExpDateF), so that the accounting menu's rows and other windows open
// them, and the item search as the program's item picker (Core::SearchWindows). Calling it again
// changes nothing.
void registerStockWindows();

} // namespace Stock
