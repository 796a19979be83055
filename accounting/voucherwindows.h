#pragma once

namespace Accounting {

// Registers the voucher and cheque windows with the accounting menu under the window classes
// its entries name: the voucher window "TSndfrm" (receipts, payments and bills of exchange), the
// instalment window "TKistSandF", the cheque register "TCheckListf" and the deposit window
// "TChk2BankF"; each menu entry's Tag and caption reach the window. Hands the maintenance tools
// the voucher's save that reposts vouchers (registerVoucherReposting). Calling it again does
// nothing more.
void registerVoucherWindows();

} // namespace Accounting
