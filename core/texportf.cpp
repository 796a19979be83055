/*
 * Builds the Excel export dialog and carries the chosen folder and typed name to the exporter. A
 * folder reaches setCurrentFolder() from the tree selection or from a caller, and it passes it to
 * the address box, the file list and the tree together. No separate copy of the path is kept: the
 * root of m_files is the current folder, which the export reads back. Keyboard flow goes through
 * one event filter, which moves the focus from the name box to a button and lets Enter press it.
 */
#include "texportf.h"

#include "core/excelexport.h"
#include "platform/widgets/pathtext.h"

#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

TExportF *ExportF = nullptr;

TExportF::TExportF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportF"));
    setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QGridLayout(this);

    m_folders = new QFileSystemModel(this);
    // Folders only, so no file can become the current folder through the tree.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QDir::rootPath());
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setModel(m_folders);
    // Column 0 holds the name; the model's other columns are details the narrow tree leaves out.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    ShellTreeView1->header()->hide();
    layout->addWidget(ShellTreeView1, 0, 0, 3, 1);

    ShellComboBox1 = new QLineEdit(this);
    ShellComboBox1->setReadOnly(true);
    Platform::showPathLeftToRight(ShellComboBox1);
    layout->addWidget(ShellComboBox1, 0, 1, 1, 3);

    m_files = new QFileSystemModel(this);
    m_files->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
    ShellListView1 = new QListView(this);
    ShellListView1->setModel(m_files);
    layout->addWidget(ShellListView1, 1, 1, 1, 3);

    layout->addWidget(new QLabel(QStringLiteral("اسم ملف التصدير"), this), 2, 1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The box and both buttons share eventFilter(), which tells them apart by the watched object.
    Edit1->installEventFilter(this);
    layout->addWidget(Edit1, 2, 2);

    auto *buttons = new QHBoxLayout;
    // Each button says in words what it does beside its picture.
    BExport = new QToolButton(this);
    BExport->setObjectName(QStringLiteral("BExport"));
    BExport->setText(QStringLiteral("تصدير إلى إكسيل"));
    BExport->setToolTip(QStringLiteral("تصدير التقرير إلي ملف إكسيل"));
    BExport->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Stays off until Edit1 has a name, either through textChanged or when the box loses the
    // focus.
    BExport->setEnabled(false);
    BClose = new QToolButton(this);
    BClose->setObjectName(QStringLiteral("BClose"));
    BClose->setText(QStringLiteral("خروج"));
    BClose->setToolTip(QStringLiteral("خروج "));
    BClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Enter presses the button that has the keyboard, as Space does.
    for (QToolButton *button : {BExport, BClose}) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->installEventFilter(this);
    }
    buttons->addWidget(BExport);
    buttons->addWidget(BClose);
    layout->addLayout(buttons, 2, 3);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);

    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    setCurrentFolder(m_folders->filePath(current));
            });
    // A name typed is enough to export: the button need not wait for the box to be left.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &name) {
        if (!name.isEmpty())
            BExport->setEnabled(true);
    });
    connect(BClose, &QToolButton::clicked, this, &QDialog::close);
    connect(BExport, &QToolButton::clicked, this, [this] { exportClicked(); });

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Starts on the desktop if that folder exists, otherwise in the home folder. It runs last
    // because it writes to the address box, both models and both views.
    setCurrentFolder(QDir(desktop).exists() ? desktop : QDir::homePath());
    resize(700, 450);
}

TExportF::~TExportF()
{
    // Clears the global only if it points here, so destroying another instance leaves the shared
    // one reachable.
    if (ExportF == this)
        ExportF = nullptr;
}

QString TExportF::currentFolder() const
{
    return m_files->rootPath();
}

// Setting the tree's current index emits currentChanged, which calls this method again. By then
// the tree already stands on that index, so the test on currentIndex() ends the recursion after
// one extra pass.
void TExportF::setCurrentFolder(const QString &folder)
{
    ShellComboBox1->setText(QDir::toNativeSeparators(folder));
    // setRootPath() returns the folder's index in m_files. The tree needs its own index from
    // m_folders, since an index is valid only in the model that made it.
    ShellListView1->setRootIndex(m_files->setRootPath(folder));
    const QModelIndex index = m_folders->index(folder);
    if (index.isValid() && ShellTreeView1->currentIndex() != index) {
        ShellTreeView1->setCurrentIndex(index);
        ShellTreeView1->scrollTo(index);
    }
}

bool TExportF::exportClicked()
{
    // ExportDataSet is set by the caller, so without one there is nothing to export and the result
    // is false. The button's connection drops the result; a direct caller can use it.
    if (!ExportDataSet)
        return false;
    return Core::exportDataSetToExcel(*ExportDataSet, currentFolder(), Edit1->text());
}

void TExportF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred again at every show, because the window is reused. On a free area of 1920 x 1040
    // starting at 0,0, a 700 x 450 window gives (959,519) - (349,224), so it moves to (610,295).
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    ShellTreeView1->setFocus();
}

bool TExportF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter carries KeypadModifier, so that one is masked out. With Shift, Ctrl
        // or Alt held the key does not count as Enter here.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier);
        if (enter && watched == Edit1) {
            // Enter after a name exports at once, as the export button does (the keyboard is
            // left on it); without a name it goes on to close.
            focusNextChild();
            // focusNextChild() sends FocusOut to Edit1, which runs the last block of this filter
            // before returning. With a name typed, that block has enabled BExport and given it the
            // focus, so this test holds; without a name the focus is on BClose and nothing is
            // clicked.
            if (!Edit1->text().isEmpty() && BExport->hasFocus())
                BExport->click();
            return true;
        }
        if (enter && (watched == BExport || watched == BClose)) {
            static_cast<QToolButton *>(watched)->click();
            return true;
        }
    }
    // The event is not swallowed: it goes on to the base class, so the line edit still handles its
    // own loss of focus.
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        if (Edit1->text().isEmpty()) {
            BClose->setFocus();
        } else {
            BExport->setEnabled(true);
            BExport->setFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}
