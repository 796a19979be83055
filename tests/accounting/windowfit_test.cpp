#include "journalfixture.h"

#include "accounting/taccsearch.h"
#include "accounting/tacbankkaedf.h"
#include "accounting/tackaedf.h"
#include "accounting/tackaedlistf.h"
#include "accounting/tacmastlist.h"
#include "accounting/tbankexpbalf.h"
#include "accounting/tacmastform.h"
#include "accounting/tcurpricef.h"
#include "accounting/tchecklistf.h"
#include "accounting/tchk2bankf.h"
#include "accounting/tcurrencytpf.h"
#include "accounting/tkistsandf.h"
#include "accounting/tsndfrm.h"
#include "accounting/tgetcurpricef.h"
#include "admin/tmenuform.h"
#include "admin/ttanbehatf.h"
#include "core/texportf.h"
#include "core/tfirstform.h"
#include "core/tfrmpreview.h"
#include "core/tgroupuserself.h"
#include "core/tpasswf.h"
#include "core/tscicalcform.h"
#include "core/tweekcal.h"
#include "core/usersession.h"
#include "platform/widgets/formwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QAbstractScrollArea>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The screen the program must be usable on, and what the window manager takes of its height
// (the title bar; a panel of the desktop).
constexpr int screenWidth = 1280;
constexpr int screenHeight = 800;
constexpr int titleBarAllowance = 40;

// Whether `widget` sits in a page the user reaches by scrolling or by choosing a tab (or in a
// grid): such a control need not be in sight at once.
bool isInScrolledOrTabbedPage(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(parent)
            || qobject_cast<const QTabWidget *>(parent))
            return true;
    return false;
}

// The visible buttons of the window lying (partly) outside it: out of the user's reach.
QStringList buttonsOutOfSight(QWidget &window)
{
    QStringList outside;
    const auto buttons = window.findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->window() != &window || !button->isVisibleTo(&window)
            || isInScrolledOrTabbedPage(button, &window))
            continue;
        const QRect place(button->mapTo(&window, QPoint(0, 0)), button->size());
        if (!window.rect().contains(place))
            outside.append(QString::fromLatin1(button->metaObject()->className())
                           + QLatin1Char(' ') + button->objectName() + QLatin1Char(' ')
                           + button->text());
    }
    return outside;
}

} // namespace

// Every window is usable on a 1280 x 800 screen: data-entry windows come up at the size every
// new window gets on a wide screen (a client area of 784 x 540) with their buttons in sight,
// their pages scrolling where they hold more; the others are no larger than the screen.
class WindowFitTest : public JournalTest
{
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        dm->ScreenWidth = screenWidth;
        dm->AlwaysMaxScrn = false;
        // The account card shows its widest face: a sales representative has a picture and a
        // page of his own.
        db().execute(s("UPDATE Facmast SET Ms_Classif = 6 WHERE MS_NUM = 4101"));
    }

    struct Case
    {
        const char *name;
        std::function<QWidget *()> create;
        bool sizedAsEveryWindow;   // by MyOnFormCreate: 784 x 540
    };

    void check(const Case &c)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window(c.create());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QApplication::processEvents();
        const QSize size = window->size();
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        EXPECT_LE(least.width(), screenWidth) << least.width() << "x" << least.height();
        EXPECT_LE(least.height(), screenHeight - titleBarAllowance)
            << least.width() << "x" << least.height();
        if (c.sizedAsEveryWindow) {
            EXPECT_EQ(size.width(), 784);
            EXPECT_EQ(size.height(), 540);
        }
        EXPECT_LE(size.width(), screenWidth);
        EXPECT_LE(size.height(), screenHeight - titleBarAllowance);
        EXPECT_EQ(buttonsOutOfSight(*window).join(QStringLiteral(", ")).toStdString(), "");
        const QString folder = qEnvironmentVariable("DAFATIR_SCREENSHOTS");
        if (!folder.isEmpty())
            window->grab().save(QDir(folder).filePath(QString::fromLatin1(c.name)
                                                      + QStringLiteral(".png")));
        window->hide();
    }
};

TEST_F(WindowFitTest, EveryWindowFitsTheScreenWithItsButtonsInSight)
{
    Core::UserSession session;
    const Case cases[] = {
        {"TAcmastForm", [] { return new TAcmastForm; }, true},
        {"Taccsearch", [] { return new Taccsearch; }, true},
        {"TCurrencyTpF", [] { return new TCurrencyTpF; }, true},
        {"TCurpricef", [] { return new TCurpricef; }, true},
        {"TGetCurPricef", [] { return new TGetCurPricef; }, false},
        {"TAcKaedF", [] { return new TAcKaedF; }, true},
        {"TAcBankKaedF", [] { return new TAcBankKaedF; }, true},
        {"TAcKaedListF", [] { return new TAcKaedListF; }, true},
        {"TAcmastlist", [] { return new TAcmastlist; }, false},
        {"TBankExpBalF", [] { return new TBankExpBalF; }, false},
        {"TSndfrm", [this] { dm->DocType = 57; return new TSndfrm; }, false},
        {"TKistSandF", [this] { dm->DocType = 67; return new TKistSandF; }, false},
        {"TCheckListf", [this] { dm->DocType = 57; return new TCheckListf; }, false},
        {"TChk2BankF", [this] { dm->DocType = 111; return new TChk2BankF; }, false},
        {"TMenuForm", [] { return new TMenuForm; }, true},
        {"TTanbehatF", [] { return new TTanbehatF; }, false},
        {"TExportF", [] { return new TExportF; }, false},
        {"TWeekCal", [] { return new TWeekCal; }, false},
        {"TSciCalcForm", [] { return new TSciCalcForm; }, false},
        {"TFrmPreview", [] { return new TFrmPreview; }, false},
        {"TGroupUserSelF", [this] { return new TGroupUserSelF(*dm1f, *dm); }, false},
        {"Tpasswf", [&session] { return new Tpasswf(session); }, false},
        {"TFirstForm", [&session] { return new TFirstForm(session); }, false},
    };
    for (const Case &c : cases)
        check(c);
}
