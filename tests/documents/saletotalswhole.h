#pragma once

#include "core/tdatamodule1.h"
#include "documents/tbillform.h"
#include "tests/support/windowfit.h"
#include "tests/support/windowtesting.h"

#include "platform/widgets/dataedit.h"

#include <QAbstractItemView>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The company's amounts and prices in `decimals` places for the sale windows opened next: the
// amounts take the decimals in force when their tables open.
inline void useSaleDecimals(TDataModule1 &dm, int decimals)
{
    dm.LocalDecimals = decimals;
    dm.PriceDecimals = decimals;
    dm.fbills.close();
    dm.fborder.close();
}

// A sale window (the point of sale, the restaurant) at its least size and at 1280 x 800: it
// fits the screen with its buttons in reach and its totals page shows every amount and caption
// whole; `more` checks, at each size, what else the window must show whole. Each size's
// picture is `shot` followed by "_least.png" or ".png".
inline void expectSaleTotalsWhole(
    Tbillform &window, const QAbstractItemView *lines, const std::string &shot,
    const std::function<void()> &more = {})
{
    for (const bool least : {true, false}) {
        SCOPED_TRACE(least ? "least size" : "1280 x 800");
        window.showNormal();
        window.resize(least ? window.minimumSizeHint().expandedTo(window.minimumSize())
                            : QSize(1280, 800 - TestSupport::TitleBarAllowance));
        TestSupport::settle();
        TestSupport::expectWindowFits(window, lines);
        EXPECT_EQ(TestSupport::editsCutShort(*window.PageControl1)
                      .join(QStringLiteral(", ")).toStdString(), "")
            << window.DBEdit3->width() << " px wide, window " << window.width();
        EXPECT_EQ(TestSupport::labelsCutShort(*window.PageControl1)
                      .join(QStringLiteral(", ")).toStdString(), "");
        if (more)
            more();
        TestSupport::screenshot(window, (shot + (least ? "_least.png" : ".png")).c_str());
    }
}
