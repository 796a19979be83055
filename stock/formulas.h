#pragma once

#include <QString>

#include <optional>

namespace Stock {

// Manufacturing formulas: for one product item, the raw materials (components) and the
// quantity of each needed for one unit of product, with their unit costs and the cost of one
// unit of product. A formula is the current row of DataModule1->MakerMast (key: product
// MK_SANF and formula number MK_TYPE) with its components in the detail MakerDetail. While the
// formula window is open both datasets hold what the user types (BeginFormulaEditing), so a
// formula and its components reach the file together, in SaveFormula's one transaction.
//
// The data module's rules keep the costs: a component's MK_COSTT = MK_SHARE x MK_COST whenever
// it is posted, and the formula's Mk_CostTot follows every component posted or deleted.

// The document type under which the formula windows' rights are kept.
constexpr int FormulaDocType = 199;

// Gives MakerMast and MakerDetail, once, the names the windows show beside the codes: SanfDesc
// and SanfUnit of the product, KhamDesc, KhamUnit and Cost1 (last purchase price) of a raw
// material; opens finmast, MakerMast and MakerDetail.
void OpenFormulas();
// OpenFormulas, with MakerMast and MakerDetail holding their edits.
void BeginFormulaEditing();
// Forgets unsaved edits and stops holding them.
void EndFormulaEditing();

// Whether a formula other than the current row has product `product` and number `number`.
bool FormulaExists(double product, int number);

// Whether formula (`product`, `number`) was used: a manufacturing operation (200) made with
// that formula number has a line of the product. Such a formula may not be deleted.
bool FormulaUsedByOperations(double product, int number);

// Another formula of `product` than `number` marked for automatic manufacturing, if any.
std::optional<int> OtherAutomaticFormula(double product, int number);

// Saves the current formula with its components in one transaction: the type's add or edit
// right, the product must be an item ("رقم الصنف غير مسجل"), the number given ("يجب تسجيل
// الرقم") and not taken ("تكرار رقم الصنف"), and only one automatic formula per product (the
// other one is named). A component without raw material or quantity is dropped. Refusals are
// thrown as RuleError with nothing written; the typed formula stays as it was.
void SaveFormula();

// Deletes the current formula with its components in one transaction. An unsaved new formula is
// just forgotten. Refused (RuleError "يوجد مستندات مسجل فيها الصنف") when an operation used it,
// or without the type's edit right.
void DeleteFormula();

// "حفظ التكلفة سعر جرد للصنف": when the current formula's product is an item and its cost is
// above 0, the item's stock-count price M_slpr3 and last purchase price M_lprpr take the cost.
// Returns whether it did.
bool SaveFormulaCostAsItemPrice();

} // namespace Stock
