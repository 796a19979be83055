#pragma once

#include "platform/widgets/formwindow.h"

#include <memory>

class QLabel;
class QLayout;

namespace Admin {
class RichTextBox;
}

namespace Payroll {
class IdentityCards;
}

namespace Platform {
class Report;
}

// "بطاقة العمل": the employees' work identity cards. The window browses the employees by
// number on its own list ("الاول", "السابق", "التالي", "الاخير") showing the card's fields and
// photograph; "معاينة" previews the current employee's card, "معاينة الكل" every employee's,
// each card with its own photograph (JPEG decoded through libjpeg). The shared employee table is
// never filtered, moved or closed. Above the card the company's Arabic and English card headers
// (GroupOptions.kar_ahead, kar_ehead) open the rich-text editor on a double click; a changed
// header is stored at once.
class Tw_karneah : public Platform::FormWindow
{
    Q_OBJECT

public:
    explicit Tw_karneah(QWidget *parent = nullptr);
    ~Tw_karneah() override;

    Payroll::IdentityCards &cards() { return *m_cards; }
    // The cards of the current employee (one) or of all, ready to prepare.
    Platform::Report cardReport(bool all);
    // Shows the current employee's fields and photograph (LoadPicture).
    void LoadPicture();
    void preview(bool all);

    QLabel *WName = nullptr;
    QLabel *WNum = nullptr;
    QLabel *WJob = nullptr;
    QLabel *WAddress = nullptr;
    QLabel *WId = nullptr;
    QLabel *Image1 = nullptr;
    Admin::RichTextBox *Rich1 = nullptr;   // English card header
    Admin::RichTextBox *Rich2 = nullptr;   // Arabic card header

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLayout *buildHeaders();

    std::unique_ptr<Payroll::IdentityCards> m_cards;
    bool m_shown = false;
};
