#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace Platform::Devices {

// A scanner that types like a keyboard, into a field that takes codes (the barcode column of a
// line grid). While `active` says the field takes codes, the keyboard is switched to the Latin
// layout (and back to Arabic when it no longer does), and every key typed into the field or one
// of its children (a grid's cell editor) is read as scannedCharacter reads it: Arabic-Indic
// digits as digits, the Arabic layout's letters as the Latin letters of their keys. Enter then
// ends the code as the field ends any entry (a grid writes the cell and runs its column-exit
// rule), so a code ended by Enter is one scan.
//
//     new KeyboardScanner(grid, [grid] { return grid->currentFieldName() == "Or_OrigNo"; }, grid);
class KeyboardScanner : public QObject
{
    Q_OBJECT

public:
    KeyboardScanner(QWidget *field, std::function<bool()> active, QObject *parent = nullptr);
    ~KeyboardScanner() override;

    // Checks `active` again and switches the layout when it changed (a window calls it after
    // moving the cursor itself).
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inField(const QObject *object) const;

    QWidget *m_field = nullptr;
    std::function<bool()> m_active;
    bool m_latin = false;
};

} // namespace Platform::Devices
