#pragma once

#include "core/tacntkaed.h"

#include <QString>

namespace Stock {

// The stock documents that move goods without a bill: stock in (41) and stock out (42), and
// the material issues (59) that charge the goods to accounts through a journal entry. A
// document is the current row of DataModule1->fbills with its held lines in fborder
// (core/documentedits.h); these routines are what its window's buttons do.

// Gives the document datasets the names their windows show beside the codes, once: fbills
// ProjectName (Bl_Project in Projects), fborder InvDesc (the store Or_InvNo in INVENTORY) and
// AcName (the account Or_offer a material-issue line charges, in Facmast).
void AddStockDocumentLookups();

// Whether `type` is one of these documents.
bool isStockDocumentType(int type);

// The voucher total of the current material issue: the line being typed is posted, then the
// header's Bl_total takes the sum of the lines' Or_total (the dataset's rows, held lines
// included; not rounded). The header is left in edit when the total changed.
void ApplyIssueTotal();

// Saves the current document as its save button does, in the one transaction of
// Core::SaveDocument: header, lines, the number and counter of a new document, the issue's
// entry (Core::PostMaterialIssueEntry) and the balances of the items it has and had. A
// material issue first takes its total and loses its printed mark (Bl_flag 0). A stored
// document that may not change (Core::DocumentMayChange) is refused ("المستند مقفل ولا يمكن
// تعديله"), as is a user without the type's right. Leaves the document browsing. Refusals are
// thrown as RuleError; nothing is written and the typed document stays as it was.
void SaveStockDocument(Core::TAcntKaed &kaed);

// Erases the current document for good with its lines and entry (Core::EraseCurrentDocument),
// re-balancing its items; fbills goes to the row that followed. Refused (RuleError, nothing
// erased) without the type's edit right or when the document may not change. A document never
// saved is given up instead (Core::GiveUpNewDocument): nothing stored is erased.
void EraseStockDocument();

// Whether the current document holds changes not saved (a new document, an edit).
bool HasPendingStockChanges();

// Closing the window with pending changes: `save` true saves them (SaveStockDocument, whose
// refusal is thrown after the changes have been dropped), false drops them so that the
// document is as it was before New or Edit.
void CloseStockDocument(Core::TAcntKaed &kaed, bool save);

} // namespace Stock
