#include "core/texportf.h"

#include "core/excelexport.h"
#include "platform/dataset.h"
#include "tests/support/keypaths.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ExportWindowTest : public TestSupport::DatabaseTest
{
protected:
    ExportWindowTest()
    {
        exec(QStringLiteral("CREATE TABLE Items (Num REAL, Name TEXT);"
                            "INSERT INTO Items VALUES (1, 'سكر'), (2, 'أرز');"));
        m_items.setSql(QStringLiteral("SELECT Num AS \"رقم الصنف\", Name FROM Items"));
        m_items.open();
    }

    // Shows `window` on the items, active, in the test's folder.
    void showOnItems(TExportF &window)
    {
        window.ExportDataSet = &m_items;
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.setCurrentFolder(m_folder.path());
    }

    Platform::Dataset m_items{m_connection.get()};
};

TEST_F(ExportWindowTest, ExportsToTheChosenFolderUnderTheTypedName)
{
    TExportF window;
    window.ExportDataSet = &m_items;
    window.setWindowTitle(QStringLiteral("تصدير الأصناف"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setCurrentFolder(m_folder.path());
    EXPECT_EQ(window.currentFolder(), m_folder.path());
    EXPECT_FALSE(window.BExport->isEnabled());

    // Leaving the name box empty moves on to the close button; with a name, to export.
    window.Edit1->setFocus();
    window.BClose->setFocus();
    EXPECT_FALSE(window.BExport->isEnabled());
    window.Edit1->setFocus();
    window.Edit1->setText(QStringLiteral("الأصناف"));
    window.BClose->setFocus();
    EXPECT_TRUE(window.BExport->isEnabled());

    window.BExport->click();
    EXPECT_TRUE(QFile::exists(pathOf(QStringLiteral("الأصناف.xlsx"))));
    EXPECT_EQ(m_messages.lastText(),
              Core::exportDoneMessage(pathOf(QStringLiteral("الأصناف.xlsx"))));
}

// The window is used with the keyboard alone: Enter after a typed name exports at once (the
// keyboard stays on the export button); without a name it goes on to close, which the next
// Enter presses.
TEST_F(ExportWindowTest, EnterAfterTheNameExportsAndWithoutOneGoesOnToClose)
{
    const struct { const char *name; bool exported; } cases[] = {{"", false}, {"items", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TExportF window;
        showOnItems(window);
        m_messages.clear();
        window.Edit1->setFocus();
        QTest::keyClicks(window.Edit1, QString::fromUtf8(c.name));
        QTest::keyClick(window.Edit1, Qt::Key_Return);
        EXPECT_EQ(QFile::exists(pathOf(QStringLiteral("items.xlsx"))), c.exported);
        if (c.exported) {
            EXPECT_EQ(m_messages.shownTexts(),
                      QStringList({Core::exportDoneMessage(pathOf(QStringLiteral("items.xlsx")))}));
            EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window.BExport));
            EXPECT_TRUE(window.isVisible());
        } else {
            ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window.BClose));
            QTest::keyClick(window.BClose, Qt::Key_Return);
            EXPECT_FALSE(window.isVisible());
            EXPECT_TRUE(m_messages.shownTexts().isEmpty());
        }
    }
}

// Its buttons say what they do, and the name typed is enough to export: the first key of the
// name enables the export button, before the box is left.
TEST_F(ExportWindowTest, ButtonsHaveCaptionsAndANameTypedEnablesExport)
{
    TExportF window;
    showOnItems(window);
    for (QToolButton *button : {window.BExport, window.BClose}) {
        EXPECT_FALSE(button->text().isEmpty());
        EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    window.Edit1->setFocus();
    EXPECT_FALSE(window.BExport->isEnabled());
    TestSupport::typeKeys(QStringLiteral("a"));
    EXPECT_TRUE(window.BExport->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(window.Edit1));
    TestSupport::typeKeys(QStringLiteral("b"));
    m_messages.clear();
    window.BExport->click();
    EXPECT_TRUE(QFile::exists(pathOf(QStringLiteral("ab.xlsx"))));
    EXPECT_EQ(m_messages.shownTexts(),
              QStringList({Core::exportDoneMessage(pathOf(QStringLiteral("ab.xlsx")))}));
}

} // namespace
