/*
 * Keeps one manual window for the whole program. showTopic checks that the manual's file exists,
 * creates the window or moves it to the given parent, and has showAnchor scroll to the section.
 * load fills the page and the section list from the same path, keeping the rows of m_sections and
 * the entries of m_anchors in the same order, which showAnchor relies on to select a row. Closing
 * the window deletes it, so a later showTopic builds and loads a new one.
 */
#include "helpwindow.h"

#include "guidebook.h"
#include "helptopics.h"

#include "platform/messageservice.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace Help {

namespace {

// Goes null by itself when the window is destroyed, by closing or together with its parent, so no
// code has to reset it.
QPointer<HelpWindow> instance;

void reportMissingManual()
{
    Platform::messages().showMessage(
        QStringLiteral("لم يتم العثور على ملف التعليمات:\n%1")
            .arg(QDir::toNativeSeparators(guidePage(Guide::UserManual))));
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("تعليمات الدفاتر"));
    setLayoutDirection(Qt::RightToLeft);
    resize(980, 680);

    auto *contents = new QPushButton(QStringLiteral("المحتويات"), this);
    contents->setObjectName(QStringLiteral("BContents"));
    auto *back = new QPushButton(QStringLiteral("رجوع"), this);
    back->setObjectName(QStringLiteral("BBack"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("ESearch"));
    m_search->setPlaceholderText(QStringLiteral("اكتب كلمة للبحث عنها"));
    auto *search = new QPushButton(QStringLiteral("بحث"), this);
    search->setObjectName(QStringLiteral("BSearch"));
    auto *close = new QPushButton(QStringLiteral("خروج"), this);
    close->setObjectName(QStringLiteral("BClose"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(contents);
    bar->addWidget(back);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("بحث:"), this));
    bar->addWidget(m_search, 1);
    bar->addWidget(search);
    bar->addSpacing(16);
    bar->addWidget(close);

    m_sections = new QListWidget(this);
    m_sections->setObjectName(QStringLiteral("LSections"));
    m_page = new QTextBrowser(this);
    m_page->setObjectName(QStringLiteral("BrowserPage"));
    m_page->setLayoutDirection(Qt::RightToLeft);
    m_page->setOpenLinks(true);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_sections);
    splitter->addWidget(m_page);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({290, 690});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(contents, &QPushButton::clicked, this, [this] { showAnchor(QString()); });
    connect(back, &QPushButton::clicked, m_page, &QTextBrowser::backward);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(search, &QPushButton::clicked, this, [this] { find(m_search->text()); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { find(m_search->text()); });
    // The keyboard reaches a section through itemActivated, the mouse through itemClicked. Where
    // the platform activates on a single click both run, and the second showAnchor repeats the
    // first.
    connect(m_sections, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        showAnchor(item->data(Qt::UserRole).toString());
    });
    connect(m_sections, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        showAnchor(item->data(Qt::UserRole).toString());
    });
}

HelpWindow *HelpWindow::current()
{
    return instance;
}

HelpWindow *HelpWindow::showTopic(const QString &anchor, QWidget *modal)
{
    if (!QFileInfo::exists(guidePage(Guide::UserManual))) {
        reportMissingManual();
        return nullptr;
    }
    // setParent hides the window, and without Qt::Window it would become a plain child of the
    // parent, so the show() further down is needed even when the window was already open.
    if (instance && instance->parentWidget() != modal) {
        // A window of the program that was modal has closed, or another one is now: the
        // help window goes with the one the user works in.
        instance->setParent(modal, Qt::Window);
    }
    if (!instance) {
        instance = new HelpWindow(modal);
        if (!instance->load()) {
            // Deleting the window also clears the QPointer, so the next call starts over.
            delete instance;
            return nullptr;
        }
    }
    instance->showAnchor(anchor);
    instance->show();
    instance->raise();
    instance->activateWindow();
    return instance;
}

// The keypad flag is masked out, while Shift+Esc or Ctrl+Esc goes on to QWidget.
void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    // The page, the list and the search box leave Esc to the window.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool HelpWindow::load()
{
    const QString path = guidePage(Guide::UserManual);
    const std::optional<GuideBook> manual = GuideBook::load(path);
    if (!manual) {
        reportMissingManual();
        return false;
    }
    m_page->setSource(QUrl::fromLocalFile(path));
    m_sections->clear();
    m_anchors.clear();
    for (const GuideBook::Section &section : manual->sections()) {
        auto *item = new QListWidgetItem(section.title, m_sections);
        item->setData(Qt::UserRole, section.anchor);
        m_anchors.append(section.anchor);
    }
    return true;
}

void HelpWindow::showAnchor(const QString &anchor)
{
    const QUrl page = QUrl::fromLocalFile(guidePage(Guide::UserManual));
    // A followed link may have opened another document or added a fragment to the source, so the
    // comparison leaves the fragment out and an already loaded manual is not loaded again.
    if (m_page->source().adjusted(QUrl::RemoveFragment) != page)
        m_page->setSource(page);
    m_anchor = m_anchors.contains(anchor) ? anchor : QString();
    if (m_anchor.isEmpty()) {
        m_page->verticalScrollBar()->setValue(0);
        m_sections->clearSelection();
        return;
    }
    m_page->scrollToAnchor(m_anchor);
    const qsizetype row = m_anchors.indexOf(m_anchor);
    // Changing the current row emits neither itemClicked nor itemActivated, so this does not lead
    // back into showAnchor.
    m_sections->setCurrentRow(int(row));
}

bool HelpWindow::find(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    // The search starts at the cursor and selects the match, so repeated calls walk through the
    // page. After a miss the cursor goes to the start and the page is searched once more; if that
    // fails too, the cursor stays at the top.
    if (m_page->find(text))
        return true;
    QTextCursor top = m_page->textCursor();
    top.movePosition(QTextCursor::Start);
    m_page->setTextCursor(top);
    return m_page->find(text);
}

} // namespace Help
