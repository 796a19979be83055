#include "scrollingpage.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace Platform {

QWidget *scrollingContent(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Only a frame around the page's controls: Tab and Enter go from one control to the next.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The page's own colour, not the scroll area's base colour.
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return content;
}

} // namespace Platform
