#pragma once

#include <QString>
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace Help {

// The program's help window: the user manual's page read right to left, the list of its
// sections beside it and a search box ("بحث" finds the next place the words appear, from the
// top again after the last). One window serves the whole program; F1 in any window brings it
// up at that window's section (HelpKey). Esc closes it, whichever of its controls has the
// keyboard.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the manual at the section `anchor`, or at its contents when `anchor` is empty or
    // the manual has no such section. While a modal window is open the help window belongs to
    // it, so that it can be read and scrolled. A manual that is not installed gets a message
    // naming its file and no window. Returns the window shown, nullptr then.
    static HelpWindow *showTopic(const QString &anchor, QWidget *modal = nullptr);
    // The window while it exists.
    static HelpWindow *current();

    // The section shown last (empty: the contents).
    QString anchor() const { return m_anchor; }
    // Finds the next place of `text` after the cursor, then from the top; false when the
    // manual does not hold it.
    bool find(const QString &text);

    QTextBrowser *page() const { return m_page; }
    QListWidget *sections() const { return m_sections; }
    QLineEdit *searchBox() const { return m_search; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Loads the manual's page; false when it is missing.
    bool load();
    void showAnchor(const QString &anchor);

    QTextBrowser *m_page = nullptr;
    QListWidget *m_sections = nullptr;
    QLineEdit *m_search = nullptr;
    QString m_anchor;
    QStringList m_anchors;     // of the page's sections
};

} // namespace Help
