#pragma once

#include "newyear.h"

#include "platform/widgets/formwindow.h"

#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The new fiscal year "سنة مالية جديدة": the user picks the old company (source) and the new one
// (destination) through the company selection, which also makes each the program's current
// company, and runs the transfers of the seven pages. The window opens with the two companies a
// new year most likely joins (Reports::NewYear::proposedSides) around the company open in the
// program, or else the one the user opened last: whether that is the old year or the new one
// follows from the companies' fiscal years. The selection proposes the side's company, or for an
// empty destination the company after the source in the user's list. Every start button waits
// for both companies. The window is worked by keys as the program's other windows are: Enter
// moves on and presses a button, Esc closes; a company chosen moves the keyboard on to the next
// step (the new company's "...", then the page's first option). Before a transfer the window
// refuses what the engine refuses, asks about tables it empties and about a fiscal year that
// does not follow the old one, and makes a verified backup of the new company before the first;
// the transfer runs off the window's thread with progress and Cancel, and its result (rows per
// table) or its failure is shown. Opened modally from the launcher, also before any company has
// been opened.
class TNewYearF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TNewYearF(QWidget *parent = nullptr);
    ~TNewYearF() override;

    // Choose the source (Button1) and the destination (Button2) in the company selection.
    void Button1Click();
    void Button2Click();
    // The transfers of the pages and of the constants page's buttons.
    void runTransfer(Reports::NewYear::Transfer transfer);

    // A company chosen without the selection window (tests and callers that know the file).
    void setSource(const Reports::NewYear::Company &company);
    void setDestination(const Reports::NewYear::Company &company);

    // The options of the pages as they stand.
    Reports::NewYear::Options options() const;

    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *BClose = nullptr;
    QTabWidget *PageControl1 = nullptr;
    // Start buttons: accounts, items, documents, account balances, item balances, personnel.
    QPushButton *Button3 = nullptr, *Button4 = nullptr, *Button5 = nullptr, *Button6 = nullptr,
                *Button7 = nullptr, *Button9 = nullptr;
    // The constants page, Button10 to Button21 (index 0 is Button10).
    QList<QPushButton *> constantButtons;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr,
                 *RadioButton4 = nullptr, *RadioButton5 = nullptr, *RadioButton6 = nullptr,
                 *RadioButton7 = nullptr, *RadioButton8 = nullptr, *RadioButton9 = nullptr,
                 *RadioButton10 = nullptr, *RadioButton11 = nullptr, *RadioButton12 = nullptr,
                 *RadioButton13 = nullptr, *RadioButton14 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr,
              *CheckBox4 = nullptr, *CheckBox5 = nullptr, *CheckBox6 = nullptr,
              *CheckBox7 = nullptr, *CheckBox8 = nullptr, *CheckBox9 = nullptr,
              *CheckBox10 = nullptr, *CheckBox11 = nullptr, *CheckBox12 = nullptr,
              *CheckBox13 = nullptr, *CheckBox19 = nullptr, *CheckBox20 = nullptr,
              *CheckBox21 = nullptr, *CheckBox22 = nullptr, *CheckBox23 = nullptr,
              *CheckBox24 = nullptr, *CheckBox25 = nullptr;
    QProgressBar *ProgressBar1 = nullptr, *ProgressBar2 = nullptr, *ProgressBar3 = nullptr,
                 *ProgressBar4 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *accountsPage();
    QWidget *itemsPage();
    QWidget *documentsPage();
    QWidget *accountBalancesPage();
    QWidget *itemBalancesPage();
    QWidget *constantsPage();
    QWidget *personnelPage();
    QPushButton *startButton(const char *name, Reports::NewYear::Transfer transfer);
    // Asks the company selection, opening on company `proposed`; fills `company` when one was
    // opened.
    bool chooseCompany(Reports::NewYear::Company *company, const QString &proposed);
    // The company open in the program, or else the one the user opened last, when there is one.
    std::optional<Reports::NewYear::Company> knownCompany() const;
    // The companies the user may open, in the order of their codes, with their files.
    QList<Reports::NewYear::Company> userCompanies() const;
    // The company after `code` in the user's list of companies (the first other one after the
    // last); empty when the user has no other.
    QString companyAfter(const QString &code) const;
    // Gives the keyboard to the next step: the old company's "...", else the new company's, else
    // the first control of the page shown.
    void focusNextStep();
    // After a choice: checks the two sides; a refused or declined pair forgets `side`.
    void sidesChanged(Reports::NewYear::Company *side, QLineEdit *code, QLineEdit *name);
    void enableButtons();
    Reports::NewYear::Sides sides() const;
    QProgressBar *progressBarOf(Reports::NewYear::Transfer transfer) const;

    Reports::NewYear::Company m_source;
    Reports::NewYear::Company m_destination;
    QString m_backedUp;   // the destination file whose backup was made
    bool m_running = false;
    bool m_shown = false;
};

// The window's instance while it is open.
extern TNewYearF *NewYearF;

namespace Reports {

// The launcher's "سنة مالية جديدة": creates the window when there is none and shows it modally.
void showNewYear(QWidget *parent);

} // namespace Reports
