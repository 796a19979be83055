#pragma once

#include "core/tacntkaed.h"

#include <QString>
#include <QVariant>

namespace Stock {

// Manufacturing (200) and sorting (203) operations: documents that turn items into other items
// and post no entry. An operation is the current row of DataModule1->fbills with its held lines
// in fborder (core/documentedits.h); these routines are what its window does.
//
// Header columns used with their own meaning: Bl_MNum the product made (200) or the item sorted
// (203), Bl_Year the formula number (200), Bl_total the quantity made, Bl_InvNo the store; the
// foam quantities of a foam factory: Bl_Month pressure, Bl_redpc / Bl_expnc1 stock (offcut)
// percentage and quantity with its item Bl_order, Bl_vatpc / Bl_expnc2 flakes with its item
// BL_bill, Bl_offer / Bl_expnc3 loss, Bl_vatam2 the net percentage and Bl_total2 the net
// quantity. Lines: the first is the product (200, direction 1) or the sorted item (203,
// direction 2), then the raw materials of the formula (200, direction of the type, 2), the
// stock line (Or_qnt3 1) and the flakes line (Or_qnt3 2), both coming in.

bool isOperationType(int type);

// Gives fbills, once, the names its window shows beside the codes: InvDesc and InvUnit of the
// product, StockDesc of the stock item, NadfDesc of the flakes item; and fborder the store's
// name InvDesc (AddStockDocumentLookups).
void AddOperationLookups();

// What leaving the product field found.
enum class ProductCheck { Empty, Unknown, NoFormula, Known };
// Checks the current operation's product; a known item, while the operation is being edited,
// gives the header its pressure Bl_Month (the item's M_cntr). NoFormula: a manufacturing
// operation's product without any formula (Bl_Month is still set).
ProductCheck CheckOperationProduct();

// Puts MakerMast on the current operation's formula (Bl_MNum, Bl_Year); returns whether it
// exists.
bool LocateOperationFormula();

// Generates the lines of the current operation from its quantity made (MakeOperation for 200,
// MakeOperation203 for 203). With item sizes the net quantities are computed first. Lines that
// exist keep their raw-material quantities: only the first line takes the quantity made; when
// the product or the formula changed since the lines were made, the lines are made again from
// the new formula (a sorting operation's first line takes the new item). Stores follow the
// company's sub-stores: the main store when there is one, else the product's first store
// (which becomes the operation's store) and for a raw material the operation's store when it
// has stock there, else its first store. Throws RuleError for a manufacturing operation whose
// formula does not exist.
void MakeOperation();
void MakeOperation203();

// The net percentage Bl_vatam2 = 100 - stock, flakes and loss percentages, and the net
// quantity Bl_total2 = Bl_total / 100 x Bl_vatam2 (3 decimals). Percentages above 100 in total
// are refused (RuleError), nothing changed. Does nothing while browsing.
void CalcQnts();

// The six foam fields whose exit recomputes their pair.
enum class FoamField {
    StockPercent,
    FlakesPercent,
    LossPercent,
    StockQuantity,
    FlakesQuantity,
    LossQuantity
};
// Leaving a foam field while editing: when its value differs from `entered` (the value it had
// when the field was entered), a percentage gives its quantity (Bl_total / 100 x percentage x
// pressure, 3 decimals), a quantity its percentage (quantity / pressure x 100 / Bl_total, 3
// decimals; none from a pressure or quantity made of 0); the stock and flakes pairs only when
// their item is given. Then CalcQnts. A total of percentages above 100 is refused (RuleError):
// the field and its pair are put back as they were.
void LeaveFoamField(FoamField field, const QVariant &entered);

// With item sizes, at saving: the product (or sorted-item) line takes the net quantity
// Bl_total2 and the operation's store; the stock and flakes lines are written when their item
// and quantity are above 0 and removed otherwise.
void CompleteOperationLines();

// Saves the current operation as its save button does, in the one transaction of
// Core::SaveDocument (header, lines, number and counter, the balances of the items it has and
// had). Refused (RuleError, nothing written, the typed operation kept) without a product
// ("يجب تسجيل رقم المادة المصنعة"), without a formula that exists (200: "يجب تسجيل رقم
// التركيبة"), without a quantity above 0 ("يجب تسجيل الكمية"), with foam percentages above
// 100, for a stored operation that may not change or without the type's right. Lines not yet
// generated are generated; with item sizes they are completed.
void SaveOperation(Core::TAcntKaed &kaed);

// Erases the current operation with its lines (Core::EraseCurrentDocument: the covered sales
// line of an automatic operation is released), re-balancing its items.
void EraseOperation();

// Whether the current operation holds changes not saved.
bool HasPendingOperationChanges();

// Closing the window with pending changes: `save` saves them (a refusal is thrown after they
// were dropped), otherwise they are dropped.
void CloseOperation(Core::TAcntKaed &kaed, bool save);

} // namespace Stock
