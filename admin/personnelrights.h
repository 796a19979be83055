#pragma once

#include <QString>
#include <QStringList>

class TDm1F;

namespace Platform {
class Dataset;
}

namespace Admin {

// A user's rights in the personnel and payroll program: his one Employees row (key userno) of
// yes/no columns, by section. Each section has a switch on the first page of the rights window
// and a page of its own; "give all" and "remove all" set the whole set of a section, and the
// first page's set is every yes/no column of the row.
namespace PersonnelRights {

enum class Section { All, Employees, Salaries, Attendance, Leave, EndOfService, Constants };

// The columns a section's give-all and remove-all set (the first page: every yes/no column of
// `employees`, which must be open).
QStringList columnsOf(Section section, Platform::Dataset &employees);
// The section switch of the first page that stands for `section` (EmplFile, Rates, Dawam,
// Holidays, Mostahkat, SupportFiles); empty for Section::All.
QString switchOf(Section section);

// Opens Dm1F.TEmployees and puts it on the row of `userCode`, making the row (every right
// unset) when he has none. Throws DatabaseError.
void openUserRow(TDm1F &dm1f, const QString &userCode);

// Sets every column of the section's set to `on` on the current row and saves it.
void setSection(Platform::Dataset &employees, Section section, bool on);

// A section switch clicked: clears the whole section when the switch was on, grants it all when
// it was off.
void toggleSection(Platform::Dataset &employees, Section section);

} // namespace PersonnelRights
} // namespace Admin
