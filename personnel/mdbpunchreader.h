#pragma once

#include "personnel/punchsource.h"

namespace Personnel {

// The punches of a time clock's Access export, read with libmdb: every row of its table
// CHECKINOUT, the employee number from `userno` (text), the moment from `CHECKTIME` (read in
// ISO form) and the function from `CHECKTYPE` ("I" in, "O" out), the names in any letter case.
// The punches come in the table's order, numbered from 1. libmdb and the glib it brings are
// known to this reader's source file alone.
//
//     Personnel::MdbPunchReader reader(QStringLiteral("/media/clock/att2000.mdb"));
class MdbPunchReader : public PunchSource
{
public:
    explicit MdbPunchReader(const QString &path);

    Kind kind() const override { return Kind::Access; }
    // Fails with a message naming the file when it is missing, is no regular file (a FIFO, a
    // device: refused at once, Platform::RegularFile) or larger than an Access database holds,
    // is no Access database, has no table CHECKINOUT or lacks one of the columns read.
    bool read(const std::function<void(const ClockPunch &)> &sink) override;
    QString error() const override { return m_error; }

private:
    QString m_path;
    QString m_error;
};

} // namespace Personnel
