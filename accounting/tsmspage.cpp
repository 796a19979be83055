#include "tsmspage.h"

#include "tacmastlist.h"

TSmsPage::TSmsPage(TAcmastlist &list)
    : QFrame(&list)
    , m_list(list)
{
    setObjectName(QStringLiteral("SmsPage"));
}

TSmsPage::~TSmsPage() = default;

void TSmsPage::open()
{
    centre();
    show();
    raise();
}

void TSmsPage::centre()
{
    const QSize size = sizeHint().expandedTo(QSize(600, 420));
    setGeometry((m_list.width() - size.width()) / 2, (m_list.height() - size.height()) / 2,
                size.width(), size.height());
}

void TSmsPage::refreshMessages()
{
}
