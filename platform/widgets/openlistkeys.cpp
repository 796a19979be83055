#include "openlistkeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace Platform {

namespace {

// Watches the popup window of a list's drop-down and hands its keys to the rows.
class OpenListKeys : public QObject
{
public:
    OpenListKeys(QComboBox &list, QWidget &popup)
        : QObject(&popup)
        , m_list(list)
        , m_popup(popup)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_popup
            || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        // A key the rows leave goes on to the popup itself: it is not handed back to them.
        QAbstractItemView *rows = m_list.view();
        if (!rows || rows == watched || m_handing)
            return false;
        m_handing = true;
        QApplication::sendEvent(rows, event);
        m_handing = false;
        return true;
    }

private:
    QComboBox &m_list;
    QWidget &m_popup;
    bool m_handing = false;
};

} // namespace

void giveOpenListKeysToItsRows(QComboBox *list)
{
    QWidget *popup = list->view() ? list->view()->parentWidget() : nullptr;
    if (popup)
        popup->installEventFilter(new OpenListKeys(*list, *popup));
}

} // namespace Platform
