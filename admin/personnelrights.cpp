/*
 * Reads and sets the yes/no personnel rights of a user, which are Boolean columns of one row in
 * the employees table. Columns are grouped into sections, and each section but the one for all
 * columns has a switch column that stands for its state. The setting functions work on the table's
 * current row, so the user's row must be made current first.
 */
#include "personnelrights.h"

#include "core/tdm1f.h"

#include "platform/dataset.h"

namespace Admin::PersonnelRights {

namespace {

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result.append(QString::fromLatin1(name));
    return result;
}

} // namespace

// The section for all columns is read from the dataset, so a new Boolean column joins it by
// itself; the other sections are fixed lists and need the name added by hand.
QStringList columnsOf(Section section, Platform::Dataset &employees)
{
    switch (section) {
    case Section::All: {
        QStringList all;
        for (int i = 0; i < employees.fieldCount(); ++i) {
            const Platform::Field &field = employees.fieldAt(i);
            // Only stored fields are taken, since fields of another kind are not columns that can
            // be written here.
            if (field.kind() == Platform::FieldKind::Data
                && field.type() == Platform::FieldType::Boolean)
                all.append(field.name());
        }
        return all;
    }
    case Section::Employees:
        return names({"EmplFile", "EmplAdd", "EmplUpdt", "EmplLIst", "EmplDelete", "EmplStop"});
    case Section::Salaries:
        return names({"Rates", "RatesCalc", "RatesAdd", "RatesUpdt", "RatesList", "RatesDelete",
                      "Esthkak", "EsthkakAdd", "EsthkakUpdt", "EsthkakList", "EsthkakDelete",
                      "Tasded", "TasdedAdd", "TasdedUpdt", "TasdedList", "TasdedDelete",
                      "RatbRep1", "RatbRep2", "RatbRep3", "RatbRep4", "RatbRep5", "RatbRep6",
                      "RatbRep7"});
    case Section::Attendance:
        return names({"Dawam", "DawamAdd", "DawamUpdt", "DawamList", "DawamDelete", "DawmRep1",
                      "DawmRep2", "DawmRep3", "DawmRep4", "DawmRep5", "DawmRep6", "DawmRep7",
                      "DawmRep8"});
    case Section::Leave:
        return names({"Holidays", "HoldAdd", "HoldUpdt", "HoldList", "HoldDelete"});
    case Section::EndOfService:
        return names({"Mostahkat", "MosthktCalc", "MosthktAdd", "MosthktUpdt", "MosthktList",
                      "MosthktDelete"});
    case Section::Constants:
        return names({"SupportFiles", "ProjFAdd", "ProjFUpdt", "JobFAdd", "JobFUpdt", "BankFAdd",
                      "BankFUpdt"});
    }
    return {};
}

// The switch is also the first name in its section's list, so setting the section changes the
// switch with it.
QString switchOf(Section section)
{
    switch (section) {
    case Section::All:
        return QString();
    case Section::Employees:
        return QStringLiteral("EmplFile");
    case Section::Salaries:
        return QStringLiteral("Rates");
    case Section::Attendance:
        return QStringLiteral("Dawam");
    case Section::Leave:
        return QStringLiteral("Holidays");
    case Section::EndOfService:
        return QStringLiteral("Mostahkat");
    case Section::Constants:
        return QStringLiteral("SupportFiles");
    }
    return QString();
}

// Afterwards the current row is the user's, either the one found or the one just added with only
// its user number filled in here.
void openUserRow(TDm1F &dm1f, const QString &userCode)
{
    Platform::Dataset &employees = dm1f.TEmployees;
    if (!employees.isActive())
        employees.open();
    if (employees.locate(QStringLiteral("userno"), userCode))
        return;
    employees.append();
    employees.field(QStringLiteral("userno")).setValue(userCode);
    employees.post();
}

// The columns are written in one edit and stored by one post; an empty table is left alone.
void setSection(Platform::Dataset &employees, Section section, bool on)
{
    if (employees.isEmpty())
        return;
    const QStringList columns = columnsOf(section, employees);
    employees.edit();
    for (const QString &column : columns)
        employees.field(column).setValue(on);
    employees.post();
}

// The switch alone decides the new value. Example: with Holidays on and HoldAdd off, the leave
// section goes off as a whole, and a second call turns all five columns on, HoldAdd included. The
// section for all columns has no switch, so nothing happens for it.
void toggleSection(Platform::Dataset &employees, Section section)
{
    const QString flag = switchOf(section);
    if (flag.isEmpty() || employees.isEmpty())
        return;
    setSection(employees, section, !employees.field(flag).asBool());
}

} // namespace Admin::PersonnelRights
