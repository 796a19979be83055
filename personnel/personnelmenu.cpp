/*
 * Builds the table of the personnel menu once, on first use, and answers lookups and rights from
 * it. A small builder appends one row per call and hands it back to be completed, while noting
 * beside it the name of the right that governs it. Rows belong to the menu started last, so the
 * order of the calls in build() decides both the order and the parent of the entries. The finished
 * table is never changed afterwards, which lets the name index keep plain pointers into it.
 * PersonnelMenuRights then works out for each entry whether it is enabled, from its own right and
 * that of its direct parent.
 */
#include "personnelmenu.h"

#include "personnelrights.h"

#include <deque>

namespace Personnel {

namespace {

using Admin::MenuEntry;
using Change = MenuEntry::ControlSetting::Change;

// Captions are Arabic literals, so they must be decoded as UTF-8.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds the table row by row; each call returns the row for the caller to complete.
class Table
{
public:
    // Besides adding its row, this makes the menu the parent of the submenus and items that
    // follow, until the next call. It must therefore come before them.
    MenuEntry &menu(const char *name, const char *caption, const char *right = nullptr)
    {
        m_menu = s(name);
        return add(MenuEntry::Kind::Menu, name, caption, QString(), right);
    }
    // Hangs under the current menu but does not become the current one: an item meant for the
    // submenu has to name it as `parent`. No right can be given for it.
    MenuEntry &submenu(const char *name, const char *caption)
    {
        return add(MenuEntry::Kind::Submenu, name, caption, m_menu, nullptr);
    }
    // An item of the current menu, or of `parent` when given.
    MenuEntry &item(const char *name, const char *caption, const char *window,
                    const char *right = nullptr, const char *parent = nullptr)
    {
        // Without `parent` the item goes to the menu started last.
        MenuEntry &entry = add(MenuEntry::Kind::Item, name, caption,
                               parent ? s(parent) : m_menu, right);
        opens(entry, window);
        return entry;
    }
    // An item that opens the report window with `tag`, under the item's caption; the salary
    // pages (Tags 9 and 10) are supplied to that window by the payroll folder.
    MenuEntry &report(const char *name, const char *caption, int tag,
                      const char *right = nullptr)
    {
        MenuEntry &entry = item(name, caption, "TWNewReportF", right);
        entry.tag = tag;
        entry.windowCaption = s("{item}");
        return entry;
    }
    MenuEntry &button(const char *name, const char *hint, const char *window)
    {
        // The hint is kept in the caption field. A button has no parent, so no menu right applies
        // to it.
        MenuEntry &entry = add(MenuEntry::Kind::Button, name, hint, QString(), nullptr);
        opens(entry, window);
        return entry;
    }
    MenuEntry &popupItem(const char *name, const char *caption, const char *window)
    {
        // The parent PopupMenu1 is a name without a row in this table, so looking up its right
        // gives nothing and popup items are not held back by a menu.
        MenuEntry &entry = add(MenuEntry::Kind::PopupItem, name, caption, s("PopupMenu1"),
                               nullptr);
        opens(entry, window);
        return entry;
    }

    // Adds a tag for a component in the window the entry opens. Several entries can share one
    // window and one report tag and still differ by this value, as the salary reports with tag 9
    // do through BitBtn18.
    static void componentTag(MenuEntry &entry, const char *component, int tag)
    {
        entry.controls.append({s(component), Change::SetTag, QString(), tag});
    }

    // Copies the rows in the order they were added, so references handed out earlier still point
    // at the builder's rows and not at the list returned.
    QList<MenuEntry> take() const { return QList<MenuEntry>(m_rows.begin(), m_rows.end()); }
    const QHash<QString, QString> &rights() const { return m_rights; }

private:
    // A null window leaves the action untouched, and the caller has to set one, as MainMenuExit
    // does with CloseMenu and ReportsButton with ShowPopup.
    static void opens(MenuEntry &entry, const char *window)
    {
        if (!window)
            return;
        entry.action = MenuEntry::Action::OpenWindow;
        entry.window = s(window);
    }
    MenuEntry &add(MenuEntry::Kind kind, const char *name, const char *caption,
                   const QString &parent, const char *right)
    {
        // build() holds such references while it adds further rows; emplace_back on a deque leaves
        // them valid, where a growing vector would not.
        MenuEntry &entry = m_rows.emplace_back();
        entry.kind = kind;
        entry.name = s(name);
        entry.caption = s(caption);
        entry.parent = parent;
        // Entries without a right get no key at all, so a lookup gives an empty string, which is
        // read as not restricted.
        if (right)
            m_rights.insert(entry.name, s(right));
        return entry;
    }

    std::deque<MenuEntry> m_rows;   // stable addresses while rows are filled
    // From the name of an entry to the name of its right; kept apart because the rows themselves
    // do not carry it.
    QHash<QString, QString> m_rights;
    // Name of the menu started last, the default parent of new items.
    QString m_menu;
};

// The rows and their rights come from the same run of the builder and are kept together, so names
// in one match names in the other.
struct Built
{
    QList<MenuEntry> entries;
    QHash<QString, QString> rights;
};

// Lists the whole menu in display order. Names must be unique, because both the rights and the
// index are keyed by them.
Built build()
{
    Table t;

    t.menu("FileMenu", "&ملف الموظفين", "EmplFile");
    MenuEntry &workerFile = t.item("WorkerFile", "تسجيل بيانات موظف", "TWWORKERS");
    workerFile.tag = 0;
    workerFile.modeless = true;
    // Five reports open with tag 11 and are told apart by the tag of BitBtn24: 1 and 2 here, 5 for
    // the leave balances, 3 and 4 for the two salary data reports.
    Table::componentTag(t.report("PersonalReport", "تقرير البيانات الشخصية", 11), "BitBtn24", 1);
    Table::componentTag(t.report("JobDataReport", "تقرير البيانات الوظيفية", 11), "BitBtn24", 2);
    t.item("WorkerCard", "معاينة بطاقة الموظف / العامل", "Tw_karneah");
    // No window is opened by this item, so its action is set by hand.
    t.item("MainMenuExit", "القائمة الرئيسية", nullptr).action = MenuEntry::Action::CloseMenu;

    t.menu("AdminMenu", "&شؤون إدارية", "mangfiles");
    t.item("ScienceEntry", "تسجيل المؤهلات العلمية", "TWscience");
    t.item("ExperienceEntry", "تسجيل الخبرات ", "TWexperince");
    t.item("TrainingEntry", "تسجيل الدورات التدريبية", "TWtrain");
    t.item("AssignmentEntry", "تسجيل المهمات", "TWassigments").modeless = true;
    t.item("PermissionEntry", "تسجيل أذونات الخروج", "TWPermission");
    t.item("PunishmentEntry", "تسجيل الجزاءات", "TWpunsh");
    t.item("RewardEntry", "تسجيل المكافاّت", "TWmkafat");
    t.report("ScienceReport", "تقرير المؤهلات العلمية", 12);
    t.report("ExperienceReport", "تقرير الخبرات ", 13);
    t.report("TrainingReport", "تقرير الدورات التدريبية", 14);
    t.report("AssignmentReport", "تقرير المهمات", 15);
    t.report("PunishmentReport", "تقرير الجزاءات", 16);
    t.report("RewardReport", "تقرير المكافاّت", 17);
    t.report("PermissionReport", "تقرير أذونات الخروج", 18);

    t.menu("AttendanceMenu", "ال&دوام", "Dawam");
    // The item names the same right as its menu, so here the two checks in PersonnelMenuRights
    // give the same answer.
    t.item("DailyAttendance", "تسجيل الدوام اليومي", "Twdawam", "Dawam");
    t.item("MonthlyAttendance", "تسجيل الدوام الشهري", "TWdawam_mon", "Dawam");
    t.report("AttendanceDetail", "تقرير دوام الموظفين-تفصيلي", 1, "DawmRep1");
    t.report("AttendanceHours", "تقرير دوام الموظفين-تفصيلي ساعات", 8, "DawmRep2");
    t.report("AttendanceTotal", "تقرير دوام الموظفين-إجمالي", 2, "DawmRep3");
    t.report("AttendanceByPlace", "تقرير دوام الموظفين-حسب الأقسام", 3, "DawmRep4");
    t.report("AttendanceReview", "تقرير وتعديل الدوام للموظفين", 20, "DawmRep5");
    t.report("AbsenceRecording", "تسجيل الغياب لمن ليس له دوام", 23, "DawmRep6");
    // The next three reports share tag 25 and the right DawmRep7; the tag given to QLBgDawam, 25
    // to 27, is what sets them apart.
    Table::componentTag(t.report("LateArrivals", "تقرير المتأخرين عن بدء الدوام", 25, "DawmRep7"),
                        "QLBgDawam", 25);
    Table::componentTag(t.report("EarlyLeaving", "تقرير المغادرين قبل نهاية الدوام", 25,
                                 "DawmRep7"),
                        "QLBgDawam", 26);
    Table::componentTag(t.report("ShortAttendance", "تقرير الدوام الفعلي أقل من الدوام", 25,
                                 "DawmRep7"),
                        "QLBgDawam", 27);
    t.report("MonthlyAttendanceReport", "تقرير الدوام الشهري", 26, "DawmRep8");

    t.menu("LeaveMenu", "الإ&جازات", "Holidays");
    // Both leave items open the same window; the tag, 0 for one employee and 1 for all, is the
    // difference between them.
    MenuEntry &leave = t.item("LeaveEntry", "تسجيل إجازة لموظف", "Twholday");
    leave.tag = 0;
    leave.windowCaption = s("{item}");
    MenuEntry &leaveAll = t.item("LeaveAllEntry", "تسجيل إجازة لكل الموظفين", "Twholday");
    leaveAll.tag = 1;
    leaveAll.windowCaption = s("{item}");
    t.report("LeaveDetail", "تقرير إجازات الموظفين-تفصيلي", 4);
    t.report("LeaveTotal", "تقرير إجازات الموظفين-إجمالي", 5);
    t.report("LeaveByType", "تقرير الإجازات حسب نوع الإجازة", 6);
    t.report("LeaveByPlace", "تقرير الإجازات حسب مكان العمل", 7);
    // Needs two rights: Rates of its own and Holidays from the menu. Lacking either one disables
    // it.
    MenuEntry &balances = t.report("LeaveBalances", "تقرير رصيد الإجازات", 11, "Rates");
    Table::componentTag(balances, "BitBtn24", 5);
    balances.controls.append({s("wwDBGrid20"), Change::Show, QString(), 0});

    // A menu without a right leaves its items to their own rights, as with the loans, salary,
    // statistics and tools menus below.
    t.menu("AdvancesMenu", "ال&سلفيات");
    t.item("AdvanceEntry", "تسجيل سلفة موظف", "TWSalfiatF").tag = 0;
    t.report("AdvancesDetail", "تقرير سلفيات الموظفين تفصيلي", 21);
    t.report("AdvancesTotal", "تقرير سلفيات الموظفين إجمالي", 22);

    t.menu("LoansMenu", "ال&قروض");
    MenuEntry &loan = t.item("LoanEntry", "تسجيل قرض لموظف", "TWQardFF");
    loan.tag = 0;
    loan.windowCaption = s("{item}");
    t.report("LoansReport", "تقرير قروض الموظفين", 24);

    t.menu("SalaryMenu", "ال&رواتب ");
    // The monthly and the weekly item open the same window with the same tag; DBEdit41 gets 0 for
    // monthly and 1 for weekly.
    MenuEntry &monthly = t.item("MonthlySalary", "إحتساب الراتب الشهري", "Twratbcalc", "Rates");
    monthly.tag = 0;
    monthly.windowCaption = s("{item}");
    Table::componentTag(monthly, "DBEdit41", 0);
    MenuEntry &weekly = t.item("WeeklySalary", "إحتساب الراتب الإسبوعي", "Twratbcalc", "Rates");
    weekly.tag = 0;
    weekly.windowCaption = s("{item}");
    Table::componentTag(weekly, "DBEdit41", 1);
    MenuEntry &all = t.item("AllSalaries", "إحتساب الرواتب لكل الموظفين", "TWRatbAllCalcF",
                            "Rates");
    all.tag = 0;
    all.windowCaption = s("{item}");
    t.item("SalaryTransfer", "نقل احتساب رواتب الموظفين", "Twfratb_dupl", "Rates").modeless = true;
    // The five reports with tag 9 are distinguished by the tag of BitBtn18: 1, 2, 4, 5 and 6.
    Table::componentTag(t.report("SalaryShort", "تقرير رواتب فترة مختصر", 9, "RatbRep1"),
                        "BitBtn18", 1);
    Table::componentTag(t.report("SalaryDetail", "تقرير رواتب فترة تفصيلي", 9, "RatbRep2"),
                        "BitBtn18", 2);
    Table::componentTag(t.report("IncomeTax", "تقرير ضريبة الدخل", 9, "RatbRep3"), "BitBtn18", 4);
    Table::componentTag(t.report("IncomeTaxDetail", "تقرير ضريبة الدخل تفصيلي", 9, "RatbRep4"),
                        "BitBtn18", 5);
    MenuEntry &entries = t.report("SalaryEntries", "قيود استحقاق وتسديد الرواتب", 9, "Esthkak");
    Table::componentTag(entries, "BitBtn18", 6);
    // These three buttons are shown for the salary entries alone; the other reports with tag 9 do
    // not ask for them.
    for (const char *button : {"BitBtn22", "BitBtn51", "BitBtn23"})
        entries.controls.append({s(button), Change::Show, QString(), 0});
    t.report("ProjectSalaries", "تقرير مجموع رواتب المشاريع والأقسام", 10, "RatbRep5");
    Table::componentTag(t.report("SalaryBanks", "تقرير بيانات الراتب والبنوك", 11, "RatbRep6"),
                        "BitBtn24", 3);
    Table::componentTag(t.report("SalaryAllowances", "تقرير بيانات الراتب والبدلات", 11,
                                 "RatbRep7"),
                        "BitBtn24", 4);
    t.item("EndOfService", "مكافأة نهاية الخدمة الموظفين و العمال", "Twend_service", "Mostahkat");
    t.report("EndOfServiceReport", "تقرير مكافأة نهاية الخدمة الموظفين و العمال", 19, "Mostahkat");
    t.item("SalaryChange", "تعديل الراتب", "Twratb_change", "ratbchange");

    t.menu("ConstantsMenu", "ال&ثوابت", "SupportFiles");
    t.item("ProjectsFile", "المشاريع و الأقسام", "TWProjF").windowCaption = s("{item}");
    t.item("JobsFile", "الوظائف و المهن", "TWJobF");
    t.item("BanksFile", "البنوك و فروعها", "TWBankF");
    t.item("LeaveTypes", "أنواع الإجازات", "TWHoldTypeF");
    // Three code lists served by one window, each with its own tag and table name.
    const struct { const char *name; const char *caption; int tag; const char *table; } lists[] = {
        {"DegreeList", "الدرجة الوظيفية", 14, "WDegree"},
        {"CertifList", "المؤهل العلمي", 15, "WCertif"},
        {"SpecialList", "التخصص العلمي", 16, "WSpecial"},
    };
    for (const auto &list : lists) {
        MenuEntry &entry = t.item(list.name, list.caption, "TINVBRNCH");
        entry.docType = 228;
        entry.tag = list.tag;
        entry.windowCaption = s("{item}");
        using HandOver = MenuEntry::HandOver;
        // The window is handed the table by name and a source whose name is the table's with DS in
        // front: WDegree goes with DSWDegree.
        entry.handOver.append(
            HandOver{HandOver::Target::Window, s("CodeTable"), QVariant(s(list.table))});
        entry.handOver.append(HandOver{HandOver::Target::Window, s("CodeSource"),
                                       QVariant(s("DS") + s(list.table))});
    }

    t.menu("StatisticsMenu", "ال&تقارير الإحصائية");
    // The order of this array matters, because the position of a row becomes its number below. A
    // null submenu puts the item directly under the statistics menu.
    const struct { const char *name; const char *caption; const char *submenu; } statistics[] = {
        {"Statistics1", "إحصائية الوظائف والمهمن", "StatisticsWorkers"},
        {"Statistics2", "إحصائية توزيع الموظفين على الأقسام/المشاريع", "StatisticsWorkers"},
        {"Statistics3", "إحصائية البنوك", "StatisticsWorkers"},
        {"Statistics4", "إحصائية نوع الراتب", "StatisticsWorkers"},
        {"Statistics5", "إحصائية متوسط الأعمار", "StatisticsWorkers"},
        {"Statistics6", "إحصائية نوع عملة الراتب", "StatisticsWorkers"},
        {"Statistics7", "إحصائية مجموع الساعات الإضافية", "StatisticsAttendance"},
        {"Statistics8", "إحصائية عدد الأيام لكل الموظفين", "StatisticsAttendance"},
        {"Statistics9", "إحصائية مجموع الإجازات لكل الموظفين", "StatisticsLeave"},
        {"Statistics10", "إحصائية مجموع أيام الإجازات لكل حسب نوع الإجازة", "StatisticsLeave"},
        {"Statistics11", "إحصائية ضريبة الدخل لكل الموظفين", "StatisticsSalary"},
        {"Statistics12", "إحصائية عدد الموظفين الخاضعين لضريبة الدخل", "StatisticsSalary"},
        {"Statistics13", "إحصائية أعلى وأدنى ومتوسط رواتب الموظفين", "StatisticsSalary"},
        {"Statistics14", "إحصائية رواتب المشاريع", nullptr},
        {"Statistics15", "إحصائية نسبة الجزاءات لكل موظف", nullptr},
        {"Statistics16", "إحصائية نسبة المكافآت لكل موظف", nullptr},
    };
    // The names here must match those in the array above, since the items find their submenu by
    // name alone.
    t.submenu("StatisticsWorkers", "الموظفين");
    t.submenu("StatisticsAttendance", "الدوام");
    t.submenu("StatisticsLeave", "الإجازات");
    t.submenu("StatisticsSalary", "الرواتب");
    // Counts from 1 to 16 in array order, so Statistics7 hands 7 to Label1. A row added in the
    // middle would shift the number of all rows after it.
    int kind = 0;
    for (const auto &item : statistics) {
        MenuEntry &entry = t.item(item.name, item.caption, "Twstatis", nullptr, item.submenu);
        // The heading in the window repeats the caption of the menu item.
        entry.controls.append({s("Label1"), Change::SetTitle, s(item.caption), 0});
        Table::componentTag(entry, "Label1", ++kind);
    }

    t.menu("ToolsMenu", "أد&وات");
    t.item("PayrollOptions", "خيارات عامة", "Taccntoptions");
    t.item("CurrencyPrices", "أسعار العملات", "Tw_cur_entry").modeless = true;
    t.item("TaxTable", "جدول ضريبة الدخل", "Tftax_table");

    // The tool buttons and the popup menu.
    t.button("CalculatorButton", "الألة الحاسبة ", "ShowSciCalc").keyShown = s("F4");
    t.button("CalendarButton", "الرزنامة السنوية", "TWeekCal").newEachTime = true;
    MenuEntry &ledger = t.button("LedgerButton", "كشف حساب", "TRAcLedger");
    ledger.keyShown = s("F2");
    ledger.tag = 5;
    // Opens no window: its action shows the popup menu instead.
    MenuEntry &reports = t.button("ReportsButton", "التقارير", nullptr);
    reports.action = MenuEntry::Action::ShowPopup;
    t.popupItem("PopupCalculator", "الألة الحاسبة ", "ShowSciCalc").keyShown = s("F4");
    t.popupItem("PopupCalendar", "الرزنامة السنوية", "TWeekCal").newEachTime = true;
    MenuEntry &popupLedger = t.popupItem("PopupLedger", "تقرير الاستاذ", "TRAcLedger");
    popupLedger.keyShown = s("F2");
    // PersonnelMenuRights special-cases LedgerButton by name and not this entry, which comes out
    // enabled there. Its tie to the ledger button is this gate name.
    popupLedger.gate = s("LedgerButton");
    popupLedger.tag = 5;

    return {t.take(), t.rights()};
}

// The local static is built at the first call, once even with several threads, and lives until the
// program ends. References and pointers into it stay valid for that time.
const Built &table()
{
    static const Built built = build();
    return built;
}

} // namespace

const QList<MenuEntry> &personnelMenuEntries()
{
    return table().entries;
}

const MenuEntry *findPersonnelMenuEntry(const QString &name)
{
    // Holds pointers into the static list, not copies, which works because the list is neither
    // changed nor moved after it is built. With two entries of one name the later would replace
    // the earlier.
    static const QHash<QString, const MenuEntry *> index = [] {
        QHash<QString, const MenuEntry *> byName;
        for (const MenuEntry &entry : personnelMenuEntries())
            byName.insert(entry.name, &entry);
        return byName;
    }();
    // An unknown name gives a null pointer, so the caller has to test the answer.
    return index.value(name, nullptr);
}

// Empty for an entry without a right and for an unknown name alike, including the empty parent
// name of a top-level menu.
QString governingRight(const QString &name)
{
    return table().rights.value(name);
}

// The answers are worked out here once and stored, so a later change of the rights needs a new
// object. MonthlySalary, for example, depends on Rates alone, because its menu has no right, while
// DailyAttendance depends on Dawam through both checks.
PersonnelMenuRights::PersonnelMenuRights(const PersonnelRights &rights)
{
    for (const MenuEntry &entry : personnelMenuEntries()) {
        bool enabled = true;
        const QString own = governingRight(entry.name);
        if (!own.isEmpty())
            enabled = rights.allows(own);
        // Looks one level up only. An item in a submenu is checked against the submenu, which has
        // no right, and not against the menu above it.
        const QString menu = governingRight(entry.parent);
        if (!menu.isEmpty())
            enabled = enabled && rights.allows(menu);
        // The ledger button has neither a right in the table nor a parent, so this answer replaces
        // the default of enabled.
        if (entry.name == QLatin1String("LedgerButton"))
            enabled = rights.allowsLedger();
        m_enabled.insert(entry.name, enabled);
    }
}

} // namespace Personnel
