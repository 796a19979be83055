#pragma once

#include "admin/groupoptions.h"

#include "platform/widgets/formwindow.h"

#include <QColor>
#include <QHash>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TDataModule1;
class TDm1F;

namespace Platform {
class DataCheckBox;
class DataEdit;
class DataGrid;
class DataImage;
} // namespace Platform

// The company options window "خصائص المجموعة :" and the company's name: the options row of the
// open company on six pages (header and footer with the logo and the test page; company options;
// fixed accounts with the per-currency default accounts; the document types' properties with
// their colours and print samples; fixed items; alerts, backup and the SMS account), edited
// through Admin::GroupOptionsEditor. Changes reach the rest of the program at the next company
// selection. Closing saves and leaves the company connected.
//
// Opened modally, a new window each time, by the accounting menu's button and the launcher's
// item (on the company open then), and by the companies file for a company of its list
// (showGroupOptionsOfCompany).
class TGroupOptnsf : public Platform::FormWindow
{
    Q_OBJECT

public:
    TGroupOptnsf(TDm1F &dm1f, TDataModule1 &dataModule, QWidget *parent = nullptr);
    ~TGroupOptnsf() override;

    Admin::GroupOptionsEditor &editor() { return m_editor; }

    // The work-type list's choice: stored at once, then the visibility rule.
    void workTypeChosen(int workType);
    // Shows the restaurant group for work type 3, the poultry measures for 7.
    void applyWorkTypeRule(int workType);
    // The per-type boxes for the current document type, and its two colour samples.
    void countersRowChanged();
    // "لون الأرضية" (1) and "لون الخلفية" (2) with the colour chosen in the dialog.
    void colorChosen(int which, const QColor &color);
    // "الألوان الإفتراضية".
    void defaultColors();
    // "معاينة": the sample picture of the current type, or "صورة المعاينة غير متوفرة".
    void showSample();
    // "طباعة صفحة الإختبار".
    void printTestPage();
    // "       مسح الصورة", and Delete on the logo box: asks, and on Yes empties the logo.
    // Nothing when there is no logo.
    void clearLogo();
    // Leaving the decimals box.
    void decimalsLeft();
    // A double click on a fixed-accounts grid (account search) or the fixed-items grid (item
    // search) while its number column is current.
    void pickInto(Platform::DataGrid *grid);

    // The control of a column, by its field name (check boxes and edits bound to the options
    // row or the current document type), and the named parts the rules touch.
    Platform::DataCheckBox *checkBox(const QString &field) const;
    QTabWidget *PageControl1 = nullptr;
    QTabWidget *PageControl2 = nullptr;   // fixed accounts
    QTabWidget *PageControl3 = nullptr;   // cheques and banks
    QComboBox *WorkTypeCB = nullptr;
    QComboBox *SmsCompanyCB = nullptr;
    QComboBox *InSrchCB = nullptr;
    QComboBox *ListPerCB = nullptr;
    QComboBox *BackUpDriveCB = nullptr;
    QGroupBox *RestaurantGroup = nullptr;   // "للمطاعم"
    QGroupBox *VatGroup = nullptr;
    QGroupBox *LineGroup = nullptr;
    QGroupBox *PrintGroup = nullptr;
    QGroupBox *EntryGroup = nullptr;
    QWidget *DefSalePriceBox = nullptr;
    QFrame *ColorSample1 = nullptr;
    QFrame *ColorSample2 = nullptr;
    QLineEdit *SmsPasswordEdit = nullptr;
    Platform::DataEdit *FractionsEdit = nullptr;
    Platform::DataImage *DBImage1 = nullptr;
    Platform::DataGrid *CountersGrid = nullptr;
    Platform::DataGrid *FixedItemsGrid = nullptr;
    QLabel *SampleMessage = nullptr;   // set by showSample()
    QLabel *SamplePicture = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *headerPage();
    QWidget *optionsPage();
    QWidget *fixedAccountsPage();
    QWidget *documentTypesPage();
    QWidget *fixedItemsPage();
    QWidget *alertsPage();
    Platform::DataCheckBox *optionBox(QWidget *parent, const char *field, const char *caption);
    Platform::DataCheckBox *typeBox(QWidget *parent, const char *field, const char *caption);
    Platform::DataEdit *optionEdit(QWidget *parent, const char *field, bool digits);
    Platform::DataGrid *accountsGrid(QWidget *parent, Platform::Dataset *table, bool perCurrency,
                                     const char *numberTitle, const char *nameTitle);
    void paintSample(QFrame *sample, const QString &storedColor);
    void chooseColor(int which);
    void loadLogo();

    TDm1F &m_dm1f;
    TDataModule1 &m_dataModule;
    Admin::GroupOptionsEditor m_editor;
    QHash<QString, Platform::DataCheckBox *> m_boxes;
    QList<Platform::DataGrid *> m_accountGrids;
    QWidget *m_sampleSheet = nullptr;
    bool m_shown = false;
    bool m_passwordEdited = false;
};

namespace Admin {

// The company options of the company in `companyFile` (named `companyName`), from the companies
// file: the company connection moves to that file while the window is shown and back to where it
// was afterwards (the company open before stays open). Throws DatabaseError when the file cannot
// be opened.
void showGroupOptionsOfCompany(TDm1F &dm1f, TDataModule1 &dataModule, const QString &companyFile,
                               const QString &companyName, QWidget *parent);

} // namespace Admin
