#pragma once

#include "platform/widgets/formwindow.h"

class QPushButton;

namespace Platform {
class DataGrid;
}

// The formula list "مراجعة معادلات التصنيع": every formula (DataModule1.MakerMast) with the raw
// materials of the selected one. Tag 0 (menu): Enter or a double-click opens the formula window
// on the formula. Tag 2 (the operation window picking a formula): Enter or a double-click sets
// DataModule1.OpenRecNo to the formula's record number and closes, MakerMast left on it; closing
// otherwise leaves OpenRecNo 0.
class TMakerMListF : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit TMakerMListF(QWidget *parent = nullptr);
    ~TMakerMListF() override;

    Platform::DataGrid *wwDBGrid1 = nullptr;   // formulas
    Platform::DataGrid *wwDBGrid2 = nullptr;   // components of the selected formula
    QPushButton *BPrint = nullptr;
    QPushButton *BClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose();

    bool m_shown = false;
};

// The open list; nullptr when there is none.
extern TMakerMListF *MakerMListF;
