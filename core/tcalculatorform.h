#pragma once

#include "core/calculator.h"

#include <QWidget>

#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

// The standard desk calculator: the display, the standard key block and the menu "تعديل"
// (copy and paste of the display). Keys typed on the keyboard go to a hidden edit field and act
// as the keys: digits, Enter as "=", the numeric pad's operators and decimal key, the letter C
// as "CE", Backspace as "Back"; Esc closes the window. The arithmetic is the shared
// Core::Calculator, so every open calculator shows the same state. Keys are found by their
// component names ("SevenButton", "PlusButton", "MemPlusBtn" ...).
class TCalculatorForm : public QWidget
{
    Q_OBJECT

public:
    explicit TCalculatorForm(QWidget *parent = nullptr);

    // The text shown on the display.
    QString displayText() const;

    // "نسخ": the display goes to the clipboard through the edit field.
    void copyDisplay();
    // "لصق": the clipboard's text becomes the display.
    void pasteDisplay();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Adds a key named `name` with `caption` to `grid`; `action` runs when it is clicked.
    QPushButton *addKey(QGridLayout *grid, const QString &name, const QString &caption, int row,
                        int column, const std::function<void()> &action, int columnSpan = 1);

    QMenuBar *menuBar() const { return m_menuBar; }
    // The row holding the key blocks; the standard block is its first item.
    QHBoxLayout *keyBlocks() const { return m_keyBlocks; }

private:
    bool handleKey(QKeyEvent *event);
    void buildStandardKeys();

    QMenuBar *m_menuBar = nullptr;
    QLabel *m_display = nullptr;
    QLineEdit *m_edit = nullptr;
    QHBoxLayout *m_keyBlocks = nullptr;
};
