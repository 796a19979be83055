#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace Platform {

class Field;

// Refuses, as it is typed, what would make a box's text longer than the column it writes to
// holds: a key, a paste or an input method's text that would pass the limit is not taken, and
// the person is told in Arabic by the box's caption ("النص أطول مما يتسع له «الاسم» (الحد 50
// حرفاً)"), once: the keys typed on at the limit (a scanner's or a fast typist's) are refused
// without telling again, until the person leaves the box. Every box bound to a text column of a set width takes one (the data controls and
// the grid's cell editors), so that nothing typed is refused only when it is written.
//
//     TextLimit::install(edit, [field] { return field->width(); },
//                        [edit] { return boxCaption(edit); });
class TextLimit : public QObject
{
    Q_OBJECT

public:
    // The characters the box may hold now (0 or less: no limit), and its caption.
    using Width = std::function<int()>;
    using Caption = std::function<QString()>;

    // Watches `box` (a QLineEdit or a QPlainTextEdit), replacing a limit set earlier.
    static void install(QWidget *box, Width width, Caption caption);
    // The refusal of a text longer than `width` characters typed into the box `caption`.
    static QString refusal(const QString &caption, int width);
    // The characters a box bound to `field` may hold: a text column's width, 0 for other
    // fields (numbers, dates, lookups, calculations) and for no field.
    static int widthOf(const Field *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TextLimit(QWidget *box, Width width, Caption caption);
    // The box's length once `added` characters take the place of its selection.
    int lengthWith(int added) const;

    QWidget *m_box;
    Width m_width;
    Caption m_caption;
    // The length of the box's text when the person was last told; -1 when not told since the
    // box was last left.
    int m_toldAt = -1;
};

} // namespace Platform
