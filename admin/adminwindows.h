#pragma once

namespace Core {
struct LauncherPrograms;
}

namespace Admin {

// Registers the company options window (TGroupOptnsf) with the accounting menu, whose
// company-options button opens a new one on the open company, and the maintenance window
// (TOperations) its tools menu opens. Calling it again changes nothing.
void registerAdministrationWindows();

// The launcher's administration items: "ملف المجموعات" (TGroupsf), "تعديل خصائص مجموعة"
// (TGroupOptnsf on the company just chosen), "ملف المستخدمين" (TUsersF) and
// "صلاحيات المستخدمين" (TFinDetF), each shown modally over the launcher on Dm1F and DataModule1.
void addAdministrationPrograms(Core::LauncherPrograms &programs);

} // namespace Admin
