#pragma once

#include <QDateTime>
#include <QString>

#include <array>

namespace Core {

// The journal entry under construction: a header and at most MaxLines lines held as parallel
// arrays. A posting fills one (ClearKaed, then FindKaedLine and AddKaedAmount per line) and
// writes it with WriteKaedHeader and WriteKaedLines (journalwriter.h). Lines are filled from 0
// upwards without gaps; the first line whose account is 0 ends the entry. The side of a line
// (1 debit, 2 credit) is a property of the line; its amounts are kept positive on that side.
struct TAcntKaed
{
    static constexpr int MaxLines = 100;

    int KdType = 0;          // document type (payroll entries: 251, 252)
    double KdNum = 0;        // entry or document number (payroll entries)
    qint64 KdDlSerNo = 0;    // serial of the AcDaly row written (payroll entries)
    int KdCur = 0;           // currency of the entry (payroll entries)
    qint64 KdBlSerNo = 0;    // serial of the source document; WriteKaedHeader sets it
    QDateTime KdDate;        // entry date (payroll entries)
    QDateTime KdTime;        // entry time (the manual entry window keeps Dl_Time here)
    qint64 KdChckNo = 0;     // cheque serial for AcDaly.Dl_ChckNo; 0 when none
    int KdNote2 = 0;         // operation code for AcDaly.Dl_note2 when not 0
    QString KdNote1;         // entry text (payroll entries)

    // Account numbers are whole numbers held as doubles: all the digits of an eight-level
    // number fit. 0 marks a free line.
    std::array<double, MaxLines> KdAcNum{};
    std::array<double, MaxLines> KdAmnt1{};   // local currency
    std::array<double, MaxLines> KdAmnt2{};   // account's currency (0 for local accounts)
    std::array<int, MaxLines> KdSide{};       // 1 debit, 2 credit
    std::array<int, MaxLines> KdLnCur{};      // account's currency
    std::array<QString, MaxLines> KdLnNote;   // line text (AcTran.Tr_Note keeps 50 characters)
};

} // namespace Core
