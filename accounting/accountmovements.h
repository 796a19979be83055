#pragma once

namespace Platform {
class Dataset;
} // namespace Platform

namespace Accounting {

// The movements the account card shows for the account in its parameter "p": the lines of one
// side (Side::Debit, Tr_type 1, or Side::Credit, Tr_type 2) in date order, and their sums.
//
// Both come from the entry lines alone, through the lines' covering index: each line carries
// its entry's date (Tr_Date, shown as Dl_Date) and serial (Dl_SerNo). The entry's bill, record,
// type, note and document serial (Dl_Bill, Dl_rcrd, Dl_BType, Dl_note1, Dl_BlSerNo) are read
// from AcDaly only for the lines a grid shows: a long account is counted from the index, then
// read a page at a time, so moving the card to it reads its sums, its count and its first page.
class AccountMovements
{
public:
    enum class Side { Debit = 1, Credit = 2 };

    // Sets the lines query on `lines` (with its count, paged when long) and the sums query
    // (columns Amnt1, Amnt2 and Cntr) on `sums`; neither is opened.
    static void prepare(Platform::Dataset &lines, Platform::Dataset &sums, Side side);
};

} // namespace Accounting
