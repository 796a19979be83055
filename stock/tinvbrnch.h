#pragma once

#include "codetables.h"

#include "platform/dataset.h"
#include "platform/report/report.h"
#include "platform/widgets/formwindow.h"

#include <QPointer>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace Platform {
class DataEdit;
class DataGrid;
class DataLabel;
} // namespace Platform

// The code-table editor (window class "TINVBRNCH", window name "INVBRNCH"): one window for the
// small numbered lists of the company (Stock::CodeTables lists them with their rules). The Tag
// chooses the list and its page: 0 sub-stores, 1 restaurant halls with their tables, 3 kitchens
// with their printers (the installed print queues), 8 the three levels of the geography of
// accounts, and every other Tag the general page of number and name.
//
// Opening protocol. The opener sets DataModule1->DocType to the list's type (its rights apply),
// creates the window into its single instance, gives it its caption and Tag and, for the
// general page, the table, and shows it modally. The accounting menu does all of this from its
// table (window properties "Tag", "CodeTable" and "CodeSource"). Another window opens it
// through the window registry:
//
//     DataModule1->DocType = 228;
//     Admin::openRegisteredWindow(QStringLiteral("TINVBRNCH"), this, 14, caption);
//
// The personnel lists, Tags 14, 15 and 16, edit the tables WDegree, WCertif and WSpecial of the
// company file (columns Num, a whole number, and Name) when the opener hands over nothing else,
// through a dataset of the window's own that it closes on closing; the opener reads its own
// datasets of those tables again after the call. An opener that wants its own dataset edited
// (its events then apply) hands it over before showing, on the registered instance:
//
//     const Admin::MenuWindow *codeTables = Admin::MenuWindows::find(QStringLiteral("TINVBRNCH"));
//     QWidget *window = codeTables->instance(this, false);
//     window->setProperty("CodeDataset", QVariant::fromValue<QObject *>(&workers.WDegree));
//     Admin::openRegisteredWindow(QStringLiteral("TINVBRNCH"), this, 14, caption);
//
// A handed-over dataset must be a table dataset (setTableName) on the company connection; the
// window opens it when closed and leaves it open. "CodeTable" names a table instead: the main
// data module's dataset of that name, else a dataset of the window's own. "CodeSource" (the
// menu's data-source names) is accepted and not needed. A row used elsewhere is never deleted,
// and the employee table (Worker) is looked at for Tags 14 to 16 once it exists.
class TINVBRNCH : public Platform::FormWindow
{
    Q_OBJECT
    Q_PROPERTY(QString CodeTable READ codeTableName WRITE setCodeTableName)
    Q_PROPERTY(QString CodeSource READ codeSourceName WRITE setCodeSourceName)
    Q_PROPERTY(QObject *CodeDataset READ codeDataset WRITE setCodeDataset)

public:
    explicit TINVBRNCH(QWidget *parent = nullptr);
    ~TINVBRNCH() override;

    QString codeTableName() const { return m_codeTableName; }
    void setCodeTableName(const QString &name) { m_codeTableName = name; }
    QString codeSourceName() const { return m_codeSourceName; }
    void setCodeSourceName(const QString &name) { m_codeSourceName = name; }
    QObject *codeDataset() const { return m_codeDataset; }
    void setCodeDataset(QObject *dataset) { m_codeDataset = dataset; }

    // The dataset the window edits (TINVBRNCH.CodeTable) once shown; nullptr before.
    Platform::Dataset *CodeTable() const { return m_table; }

    // The handlers of the buttons, as the buttons run them.
    void BNewClick();
    void BEditClick();
    void BSaveClick();
    void BCancelClick();
    void BDelClick();
    void BPrintClick();
    // "إضافة المخزن الفرعي إلى جميع الأصناف" and "إلغاء حجوزات الأيام السابقة".
    void addStoreToAllItems();
    void cancelPastBookings();
    // The own buttons of the geography levels 2 and 3.
    // Saves (or drops, when nothing was typed) the rows being edited on the levels under
    // `level`, before a row above them moves.
    void saveLevelsBelow(int level);
    void newLevel(int level);
    void editLevel(int level);
    void saveLevel(int level);
    void deleteLevel(int level);

    // Leaving an editable number field of a new row: an empty number ("يجب تسجيل الرقم") or one
    // the table has ("خطأ : الرقم مسجل") is refused and the focus returns. False when refused.
    bool CheckKeyDupl(QLineEdit *number);

    // The stores list InvBrnchPrint over every sub-store, not yet prepared.
    Platform::Report storesReport();

    QStackedWidget *PageControl = nullptr;
    QWidget *TabStores = nullptr;
    QWidget *TabHalls = nullptr;
    QWidget *TabKitchens = nullptr;
    QWidget *TabGeography = nullptr;
    QWidget *TabGeneral = nullptr;
    QGroupBox *GeneralGroup = nullptr;
    QComboBox *ComboBox1 = nullptr;       // printers of the kitchens page
    QPushButton *BAddStore = nullptr;
    QPushButton *BCancelBookings = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    Platform::DataGrid *StoresGrid = nullptr;
    Platform::DataGrid *StatisticsGrid = nullptr;
    Platform::DataLabel *StatisticsTotal = nullptr;
    Platform::DataGrid *HallsGrid = nullptr;
    Platform::DataGrid *TablesGrid = nullptr;
    Platform::DataGrid *KitchensGrid = nullptr;
    Platform::DataGrid *RegionsGrid = nullptr;
    Platform::DataGrid *Level2Grid = nullptr;
    Platform::DataGrid *Level3Grid = nullptr;
    Platform::DataGrid *GeneralGrid = nullptr;
    Platform::Dataset QInvStat, QInvStatSum;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStoresPage();
    void buildHallsPage();
    void buildKitchensPage();
    void buildGeographyPage();
    void buildGeneralPage();
    void connectButtons();
    void showTable();
    Platform::Dataset *resolveTable();
    Platform::DataEdit *numberEdit() const;
    Platform::DataEdit *nameEdit() const;
    Platform::DataGrid *editableGrid() const;
    Platform::Dataset *levelTable(int level) const;
    void setLevelEditing(int level, bool editing);
    void reopenStatistics();
    QList<Platform::Dataset *> pageTables() const;
    // A field's exit rule; `reason`, the focus-out's, tells whether the keyboard left it.
    bool fieldLeft(QObject *watched, Qt::FocusReason reason);

    QString m_codeTableName;
    QString m_codeSourceName;
    QPointer<QObject> m_codeDataset;
    Platform::Dataset *m_table = nullptr;
    Platform::Dataset m_ownTable;
    Platform::Dataset m_printStores;
    bool m_shown = false;
    bool m_closing = false;

    // Number and name fields of each page (general page bound when shown).
    Platform::DataEdit *m_storeNumber = nullptr, *m_storeName = nullptr, *m_storeKeeper = nullptr;
    Platform::DataEdit *m_hallNumber = nullptr, *m_hallName = nullptr;
    Platform::DataEdit *m_kitchenNumber = nullptr, *m_kitchenName = nullptr;
    Platform::DataEdit *m_regionNumber = nullptr, *m_regionName = nullptr;
    Platform::DataEdit *m_level2Number = nullptr, *m_level2Name = nullptr;
    Platform::DataEdit *m_level3Number = nullptr, *m_level3Name = nullptr;
    Platform::DataEdit *m_generalNumber = nullptr, *m_generalName = nullptr;
    QPushButton *m_levelButtons[2][4] = {};   // levels 2 and 3: new, edit, save, delete
};
