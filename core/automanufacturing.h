#pragma once

namespace Core {

// Automatic manufacturing of sales: a sales bill (1) or sales dispatch (20) that sells an item
// with an automatic formula (MakerMast.MK_AUTO) keeps one manufacturing operation (a Fbills row
// of type 200, Bl_expnc4 = the sale, Bl_dlvry = the sale line) per such line: the product comes
// in (Or_Flag 1) and the formula's raw materials go out (Or_Flag 2) in the quantities the line
// needs. SaveDocument runs it inside the sale's save.

// Brings the operations of the current fbills sale in line with its lines: operations of lines
// that are gone are removed, each line of an automatic product gets or updates its operation
// (same serial and number on re-saving; new ones take the highest number of type 200 + 1) with
// its lines rebuilt from the formula, and the sale line points to it (Or_dlvry). The stock of
// every item of the old and new operations is re-balanced. Leaves DataModule1->OpenBillSerNo on
// the sale and fbills on the sale. All or nothing.
void MakeAutoManufacturing();

} // namespace Core
