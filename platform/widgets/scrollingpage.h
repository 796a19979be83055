#pragma once

class QWidget;

namespace Platform {

// Makes `page` (a page of a tab widget, a panel) scroll when it holds more than the window
// shows: a frameless scroll area fills the page, and the returned widget, inside it, takes the
// page's controls and their layout. The controls keep their natural sizes; scroll bars appear
// only when the page is smaller than they need.
//
//     QWidget *balances = Platform::scrollingContent(TabBalances);
//     auto *layout = new QGridLayout(balances);
QWidget *scrollingContent(QWidget *page);

} // namespace Platform
