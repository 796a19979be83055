#pragma once

#include <QString>

class QWidget;

namespace Admin {

// Opens the accounting main menu for the company just opened and waits until the user closes
// it (the launcher's accounting item, after the company selection). `companyName` is the name
// shown in the menu's caption; empty takes Dm1F.CurGroupName. Needs Dm1F and DataModule1 with
// the company connected. Closing the menu disconnects the company and makes the automatic
// backup when the company asks for it; control then returns to the caller.
void showAccountingMenu(QWidget *parent, const QString &companyName = QString());

// Registers the menu targets this part of the program can reach: the calculator
// ("ShowSciCalc") and the calendar ("TWeekCal"). A target registered already is left as it
// is. showAccountingMenu() calls it; calling it again does nothing.
void registerSharedMenuWindows();

} // namespace Admin
