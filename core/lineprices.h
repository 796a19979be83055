#pragma once

#include <QString>

namespace Core {

// Gives the current line of the current document (DataModule1->fborder under fbills) its
// default sale price (kept as NetOfIncludedVat keeps it): its evaporation mark Or_order from the item's price-list rows, then, for
// the document types that take a default price (1, 2, 11, 20, 30, 32, 33, 42, 60, 62) and only
// when the item was changed or the line has no price, the customer's latest price-list price
// (with its discount and evaporation when the item has evaporation rows), else the price of
// the account's level (or the type's default level) in the document's currency. finmast and
// facmast are moved to the line's item and the document's account when they are elsewhere.
// Leaves the line in edit mode.
void SetLineSalePrice();

// Gives the current line the row of customer `account`'s price list for the line's item that is
// in force on the document's date (fbills.Bl_date; today without a document): the latest dated
// on or before it, the last entered on one date:
// its price in Or_prc (the item's first sale-price level in Or_prc and Or_prc2 when the listed
// price is 0) and, when the line's Or_order is 1, its discount amount per unit (Or_descnt, with
// Or_prc2 the price less it) and evaporation percent (Or_offer); the price and the discount
// amount as NetOfIncludedVat keeps them. Returns false, changing
// nothing, when the list has no row in force for the customer and the item or the item is
// unknown.
// Moves finmast to the item when it is elsewhere; leaves the line in edit mode.
bool SetLinePriceListPrice(double account);

// Makes the size columns of the lines (Or_Lenght, Or_Width, Or_Height, Or_Cntr) read-only
// unless the current line uses sizes (Or_SnfSize).
void SetSizeFieldsReadOnly();

// A price of the current document (DataModule1->fbills) as its lines keep it: divided by the
// VAT factor of its VAT percent when its prices include VAT (Bl_IncVat 1) and VAT is not taken
// from the total (DataModule1->VatFromTot off), so that the price the user sees with VAT (a
// shelf price, a customer's price, a typed price) is charged with VAT once; `price` itself
// otherwise, and without a document.
double NetOfIncludedVat(double price);

// The current line of the current document as copied from a source document (a dispatch, an
// order), whose prices are as its own window showed them: its price, its net price and a
// discount that is an amount per unit (a price list's, or one of an item sold by value) kept as
// NetOfIncludedVat keeps prices. Changes nothing on a document that keeps its prices as shown.
void KeepCopiedLinePrices();

// The factor that takes VAT out of an amount that includes it, as a decimal text:
// 1 + percent / 100 ("16" gives "1.16", "14.5" gives "1.145"). An empty or unreadable percent
// counts as 0.
QString VatFactorText(const QString &percentText);

} // namespace Core
