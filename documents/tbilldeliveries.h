#pragma once

#include "documents/billdeliveries.h"

#include "platform/widgets/formwindow.h"

class QPushButton;

namespace Platform {
class DataGrid;
} // namespace Platform

// The source-document picker: the open source documents (dispatches for bills, orders for
// dispatches) of the account of the document being added, dated up to its day, above, and
// their lines below (Documents::BillDeliveries). Space chooses the row under the cursor (a
// document with its own lines); the buttons choose or clear all; OK ("موافق") copies the
// chosen lines into the document, Esc leaves without copying. Chosen rows are drawn green.
//
//     TBillDeliveries::offer(this, m_sourcePicks, DBMemo1->isEnabled());
class TBillDeliveries : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TBillDeliveries(QWidget *parent = nullptr);
    ~TBillDeliveries() override;

    // Offers the picker for the current document of DataModule1.fbills when it is being added
    // (DataModule1.NewRecordMode) and its type has a source type (Counters.PrevType): the
    // source documents of its account up to its date, shown modally only when there is a
    // line to offer. The lines copied go to `picks`; with `notes` the notes name the sources.
    // Returns how many lines were copied.
    static int offer(QWidget *caller, Documents::SourcePicks &picks, bool notes);

    Documents::BillDeliveries &picker() { return m_picker; }
    // Copies the chosen lines (the OK button) and closes.
    void Button3Click();

    Platform::DataGrid *wwDBGrid1 = nullptr;   // documents
    Platform::DataGrid *wwDBGrid2 = nullptr;   // lines
    QPushButton *Button4 = nullptr;            // back
    QPushButton *Button1 = nullptr;            // choose all
    QPushButton *Button2 = nullptr;            // clear all
    QPushButton *Button3 = nullptr;            // OK
    QPushButton *Button5 = nullptr;            // choose all lines
    QPushButton *Button6 = nullptr;            // clear the lines

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void refreshMarks();

    Documents::BillDeliveries m_picker;
    Documents::SourcePicks *m_picks = nullptr;
    bool m_notes = false;
    int m_copied = 0;
};
