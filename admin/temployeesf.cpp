/*
 * Shows one user's row of TEmployees as check boxes spread over seven stacked pages, with a tree
 * that picks the page. The constructor builds the tree and pages, showEvent opens the row of the
 * user current in TUsers, and closeEvent posts and closes it. A plain box edits its own column
 * through its data binding, whereas the page buttons and the six section switches change many
 * columns at once through Admin::PersonnelRights. The page number ties the tree children, the page
 * titles, the cases of makePage and PageSections together, so their orders must stay in step.
 */
#include "temployeesf.h"

#include "core/tdm1f.h"

#include "platform/dataset.h"
#include "platform/widgets/datacheckbox.h"
#include "platform/widgets/reporterrors.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <initializer_list>
#include <utility>

using Admin::PersonnelRights::Section;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The sections in the order of the tree's children and the pages after the first.
constexpr Section PageSections[] = {Section::All, Section::Employees, Section::Salaries,
                                    Section::Attendance, Section::Leave, Section::EndOfService,
                                    Section::Constants};

// One box to be made: `column` is the TEmployees field it edits and also, after "Chk", its object
// name.
struct Box
{
    const char *column;
    const char *caption;
};

} // namespace

TEmployeesF::TEmployeesF(TDm1F &dm1f, QWidget *parent)
    : Platform::FormWindow(parent)
    , m_dm1f(dm1f)
{
    setObjectName(s("EmployeesF"));
    setWindowTitle(s("صلاحيات المستخدم"));
    auto *layout = new QHBoxLayout(this);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(s("TreeView1"));
    TreeView1->setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(TreeView1, {s("كل الصلاحيات")});
    // Child n opens page n + 1, so a section added or moved here needs the same change in
    // makePage, its titles and PageSections.
    for (const char *child : {"الموظفين", "الرواتب", "الدوام", "الإجازات", "نهاية الخدمة",
                              "ملفات الثوابت"})
        new QTreeWidgetItem(root, {s(child)});
    TreeView1->expandAll();
    TreeView1->setFixedWidth(170);
    layout->addWidget(TreeView1);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(s("PageControl1"));
    // The count must match the titles in makePage and the entries of PageSections, both of which
    // are indexed by page without a check.
    for (int page = 0; page < 7; ++page)
        PageControl1->addWidget(makePage(page));
    layout->addWidget(PageControl1, 1);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) {
                // The tree reports a null item when it is left with no current one; the page shown
                // then stays.
                if (!item)
                    return;
                QTreeWidgetItem *parentItem = item->parent();
                // The root has no parent and gives page 0. "الدوام" is child 2 and gives page 3.
                showPage(parentItem ? parentItem->indexOfChild(item) + 1 : 0);
            });
    // Comes after the pages and the connection, so that this first selection already passes
    // through showPage.
    TreeView1->setCurrentItem(root);
    resize(760, 470);
}

TEmployeesF::~TEmployeesF() = default;

// Builds the page's title, its boxes and its two buttons. The page must be 0 to 6, as it indexes
// the titles; the lambdas below share the sheet and its layout and are used only during this call.
QWidget *TEmployeesF::makePage(int page)
{
    static const char *const titles[] = {"كل الصلاحيات", "ملف الموظفين", " الرواتب", "الدوام",
                                         "الإجازات", "مستحقات نهاية الخدمة", "ملفات الثوابت"};
    auto *sheet = new QWidget(this);
    sheet->setObjectName(QStringLiteral("TabSheet%1").arg(page + 1));
    auto *layout = new QVBoxLayout(sheet);
    auto *title = new QLabel(s(titles[page]), sheet);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    Platform::Dataset *employees = &m_dm1f.TEmployees;
    // Every rights box of the window is made here, which binds it to its column and enters it in
    // m_boxes, where checkBox() looks. A box made any other way would not be found there.
    auto box = [this, employees](QWidget *parentWidget, const char *column, const char *caption) {
        auto *check = new Platform::DataCheckBox(s(caption), parentWidget);
        check->setObjectName(s("Chk") + s(column));
        check->setDataField(employees, s(column));
        m_boxes.append(check);
        return check;
    };
    // A group of boxes laid out in `columns` columns.
    auto group = [&](const char *caption, std::initializer_list<Box> boxes, int columns) {
        auto *frame = new QGroupBox(s(caption), sheet);
        auto *grid = new QGridLayout(frame);
        int placed = 0;
        for (const Box &entry : boxes) {
            // Fills the grid row by row: with 3 columns the sixth box has placed = 5 and lands in
            // row 5 / 3 = 1, column 5 % 3 = 2.
            grid->addWidget(box(frame, entry.column, entry.caption), placed / columns,
                            placed % columns);
            ++placed;
        }
        layout->addWidget(frame);
        return frame;
    };
    // Rows of entry rights: a caption, then add, edit, read, delete.
    auto entryRows = [&](const char *caption,
                         std::initializer_list<std::pair<const char *, std::array<const char *, 4>>>
                             rows) {
        auto *frame = new QGroupBox(s(caption), sheet);
        auto *grid = new QGridLayout(frame);
        int row = 0;
        for (const auto &[rowCaption, columns] : rows) {
            grid->addWidget(new QLabel(s(rowCaption), frame), row, 0);
            const char *const captions[] = {"تسجيل", "تعديل", "قراءة", "إلغاء"};
            // The four columns of a row must be given in the order of the captions, or a box would
            // grant a different right from the one it names. Grid column 0 holds the row caption,
            // hence i + 1.
            for (int i = 0; i < 4; ++i)
                grid->addWidget(box(frame, columns[size_t(i)], captions[i]), row, i + 1);
            ++row;
        }
        layout->addWidget(frame);
    };

    switch (page) {
    case 0: {
        QGroupBox *frame = group("صلاحيات برنامج الموظفين والرواتب",
                                 {{"EmplFile", "ملف الموظفين"}, {"Dawam", "الدوام"},
                                  {"Holidays", "الإجازات"}, {"Rates", "الرواتب"},
                                  {"Mostahkat", "مستحقات نهاية الخدمة"},
                                  {"SupportFiles", "ملفات الثوابت"}, {"mangfiles", "شؤون إدارية"},
                                  {"ratbchange", "تعديل الراتب"},
                                  {"Esthkak", "إستحقاق وتسديد الرواتب"}},
                                 3);
        // Six of the nine boxes switch a whole section; mangfiles, ratbchange and Esthkak stay
        // plain flags. The order here must match the sections array in eventFilter, which is
        // indexed by position in m_switches.
        for (const char *column : {"EmplFile", "Dawam", "Holidays", "Rates", "Mostahkat",
                                   "SupportFiles"}) {
            // Found by the name that box() gave it, so a column listed here must also be in the
            // group above; otherwise a null pointer is stored.
            auto *sectionSwitch = frame->findChild<Platform::DataCheckBox *>(s("Chk") + s(column));
            m_switches.append(sectionSwitch);
        }
        break;
    }
    case 1:
        group("", {{"EmplAdd", "تسجيل"}, {"EmplUpdt", "تعديل"}, {"EmplLIst", "قراءة"},
                   {"EmplDelete", "إلغاء"}, {"EmplStop", "توقيف"}},
              5);
        break;
    case 2:
        entryRows("", {{"إحتساب الرواتب", {"RatesAdd", "RatesUpdt", "RatesList", "RatesDelete"}},
                       {"إستحقاق الرواتب",
                        {"EsthkakAdd", "EsthkakUpdt", "EsthkakList", "EsthkakDelete"}},
                       {"تسديد الرواتب",
                        {"TasdedAdd", "TasdedUpdt", "TasdedList", "TasdedDelete"}}});
        group("تقارير الرواتب",
              {{"RatbRep1", "تقرير رواتب فترة مختصر"}, {"RatbRep2", "تقرير رواتب فترة تفصيلي"},
               {"RatbRep3", "تقرير ضريبة الدخل"}, {"RatbRep4", "تقرير ضريبة الدخل تفصيلي"},
               {"RatbRep5", "تقرير مجموع رواتب المشاريع والأقسام"},
               {"RatbRep6", "تقرير بيانات الراتب والبنوك"},
               {"RatbRep7", "تقرير بيانات الراتب والبدلات"}},
              2);
        break;
    case 3:
        group("", {{"DawamAdd", "تسجيل"}, {"DawamUpdt", "تعديل"}, {"DawamList", "قراءة"},
                   {"DawamDelete", "إلغاء"}},
              4);
        group("تقارير الدوام",
              {{"DawmRep1", "تقرير دوام الموظفين-تفصيلي"},
               {"DawmRep2", "تقرير دوام الموظفين-تفصيلي ساعات"},
               {"DawmRep3", "تقرير دوام الموظفين-إجمالي"},
               {"DawmRep4", "تقرير دوام الموظفين-حسب الأقسام"},
               {"DawmRep5", "تقرير وتعديل الدوام للموظفين"},
               {"DawmRep6", "تسجيل الغياب لمن ليس له دوام"},
               {"DawmRep7", "تقارير المتأخرين والمغادرين مبكرا"},
               {"DawmRep8", "تقرير الدوام الشهري"}},
              2);
        break;
    case 4:
        group("", {{"HoldAdd", "تسجيل"}, {"HoldUpdt", "تعديل"}, {"HoldList", "قراءة"},
                   {"HoldDelete", "إلغاء"}},
              4);
        break;
    case 5:
        group("", {{"MosthktCalc", "إحتساب"}, {"MosthktAdd", "تسجيل"}, {"MosthktUpdt", "تعديل"},
                   {"MosthktList", "قراءة"}, {"MosthktDelete", "إلغاء"}},
              5);
        break;
    case 6: {
        auto *frame = new QGroupBox(sheet);
        auto *grid = new QGridLayout(frame);
        // These rows have add and edit rights only, so entryRows, which takes four columns a row,
        // does not fit them.
        const struct { const char *caption; Box add; Box edit; } rows[] = {
            {"المشاريع", {"ProjFAdd", "تسجيل"}, {"ProjFUpdt", " تعديل"}},
            {"الوظائف و المهن", {"JobFAdd", " تسجيل"}, {"JobFUpdt", " تعديل"}},
            {"البنوك", {"BankFAdd", " تسجيل"}, {"BankFUpdt", " تعديل"}},
        };
        int row = 0;
        for (const auto &entry : rows) {
            grid->addWidget(new QLabel(s(entry.caption), frame), row, 0);
            grid->addWidget(box(frame, entry.add.column, entry.add.caption), row, 1);
            grid->addWidget(box(frame, entry.edit.column, entry.edit.caption), row, 2);
            ++row;
        }
        layout->addWidget(frame);
        break;
    }
    default:
        break;
    }
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    const struct { const char *name; const char *caption; bool on; } actions[] = {
        {"GiveAll", "إعطاء كل الصلاحيات", true},
        {"RemoveAll", "حذف كل الصلاحيات", false},
    };
    for (const auto &action : actions) {
        auto *button = new QToolButton(sheet);
        // The page number keeps the names unique across the window: page 0 has GiveAll1 and
        // RemoveAll1, page 6 has GiveAll7 and RemoveAll7.
        button->setObjectName(s(action.name) + QString::number(page + 1));
        button->setText(s(action.caption));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The page and the flag are captured by value, because the click comes long after this
        // loop and its locals are gone.
        connect(button, &QToolButton::clicked, this,
                [this, page, on = action.on] { setPageRights(page, on); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    return sheet;
}

// Compares without regard to case, so "rateslist" finds the box of "RatesList". Returns null when
// no box has the column.
Platform::DataCheckBox *TEmployeesF::checkBox(const QString &column) const
{
    for (Platform::DataCheckBox *box : m_boxes)
        if (box->fieldName().compare(column, Qt::CaseInsensitive) == 0)
            return box;
    return nullptr;
}

// Keeps the tree and the pages together from either side, whether the tree selection or a caller
// asked for the page. A page out of range is ignored and the current one stays.
void TEmployeesF::showPage(int page)
{
    if (page < 0 || page >= PageControl1->count())
        return;
    PageControl1->setCurrentIndex(page);
    QTreeWidgetItem *root = TreeView1->topLevelItem(0);
    QTreeWidgetItem *item = page == 0 ? root : root->child(page - 1);
    if (TreeView1->currentItem() != item) {
        // Without the blocker, selecting the item would come back here through currentItemChanged.
        // When the tree itself made the call, the item is already current and this step is
        // skipped.
        const QSignalBlocker quiet(TreeView1);
        TreeView1->setCurrentItem(item);
    }
}

// Changes every right of the page's section, with page 0 standing for all sections. The page must
// be 0 to 6, since it indexes PageSections directly.
void TEmployeesF::setPageRights(int page, bool on)
{
    Platform::runReportingErrors([this, page, on] {
        Admin::PersonnelRights::setSection(m_dm1f.TEmployees, PageSections[page], on);
    });
}

// No direction is passed: toggleSection gets just the dataset and the section, and has to work out
// from the row whether to grant or remove.
void TEmployeesF::sectionSwitchClicked(Section section)
{
    Platform::runReportingErrors([this, section] {
        Admin::PersonnelRights::toggleSection(m_dm1f.TEmployees, section);
    });
}

void TEmployeesF::showEvent(QShowEvent *event)
{
    Platform::FormWindow::showEvent(event);
    Platform::Dataset &users = m_dm1f.TUsers;
    // With TUsers closed or empty, the code and the name stay empty strings instead of being read
    // from a row that is not there.
    const QString code = users.isActive() && !users.isEmpty()
        ? users.field(s("Code")).asString() : QString();
    const QString name = users.isActive() && !users.isEmpty()
        ? users.field(s("Name")).asString() : QString();
    setWindowTitle(s("صلاحيات المستخدم ") + code + QLatin1Char(' ') + name);
    // The row is opened at each show and not in the constructor, so it belongs to the user current
    // at that moment, and it is open again after closeEvent has closed the dataset.
    Platform::runReportingErrors([this, code] {
        Admin::PersonnelRights::openUserRow(m_dm1f, code);
    });
}

void TEmployeesF::closeEvent(QCloseEvent *event)
{
    Platform::Dataset &employees = m_dm1f.TEmployees;
    // Ticks not yet posted are saved here; a row that is not being edited has nothing to post and
    // counts as saved.
    const bool saved = Platform::runReportingErrors([&employees] {
        if (employees.isEditing())
            employees.post();
    });
    // A failed post cancels the close, so the window stays open with the row and the user can
    // correct it or try again.
    if (!saved) {
        event->ignore();
        return;
    }
    // Must follow the post: closing the dataset first would leave no row to save.
    employees.close();
    Platform::FormWindow::closeEvent(event);
}

bool TEmployeesF::eventFilter(QObject *watched, QEvent *event)
{
    // A section switch: the click grants or removes the whole section instead of the one flag.
    int index = -1;
    // The position in m_switches tells which section the switch stands for; -1 means the event
    // belongs to some other widget and goes to the base class.
    for (int i = 0; i < m_switches.size(); ++i)
        if (static_cast<QObject *>(m_switches[i]) == watched)
            index = i;
    if (index >= 0) {
        const bool released = event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        const bool space = event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        // These halves of a click or key stroke are swallowed without acting. If the check box saw
        // them, it would start its own press handling and could flip its single flag besides the
        // section change.
        const bool pressed = event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick
            || (event->type() == QEvent::KeyRelease
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space);
        if (released || space) {
            // Follows the order in which the first page lists its switches, not the tree order of
            // PageSections. A click on the Rates box is index 3 and gives Salaries, whereas
            // PageSections[3] is Attendance.
            static constexpr Section sections[] = {Section::Employees, Section::Attendance,
                                                   Section::Leave, Section::Salaries,
                                                   Section::EndOfService, Section::Constants};
            sectionSwitchClicked(sections[index]);
            // Returning true keeps the event from the box, so its tick changes only through the
            // row that toggleSection has altered.
            return true;
        }
        if (pressed)
            return true;
    }
    return Platform::FormWindow::eventFilter(watched, event);
}
