#pragma once

#include "core/formengineclient.h"
#include "platform/widgets/formwindow.h"
#include "platform/widgets/reporterrors.h"

#include <QList>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace Platform {
class Dataset;
}

namespace Stock {

// What the stock record windows share (manufacturing formulas and operations, stock documents
// and material issues): their button row (new, edit, save, delete, print, find, cancel, the four
// moves, close) with the captions and hints every one of them gives it, laid out in centred
// lines, Close closing the window and the moves walking the window's table through the form
// button engine. A window builds its own controls and connects its own handlers with onClick().
//
//     class TMakerMastF : public Stock::RecordFrame
//     {
//         void buildControls()
//         {
//             ...
//             addButtons();
//             layOutButtons(layout, {}, 1000);
//         }
//     };
class RecordFrame : public Platform::FormWindow, public Core::FormEngineClient
{
    Q_OBJECT

public:
    ~RecordFrame() override;

    // The button row, named as the windows' components.
    QPushButton *BNew = nullptr;
    QPushButton *BEdit = nullptr;
    QPushButton *Bsave = nullptr;
    QPushButton *BDel = nullptr;
    QPushButton *BPrint = nullptr;
    QPushButton *BFind = nullptr;
    QPushButton *BCancel = nullptr;
    QPushButton *bfirst = nullptr;
    QPushButton *BPrior = nullptr;
    QPushButton *BNext = nullptr;
    QPushButton *BLast = nullptr;
    QPushButton *BClose = nullptr;

protected:
    explicit RecordFrame(QWidget *parent);

    // Makes the row's buttons: F6 New, F7 Edit, F8 Save, Del, F10 Print, F9 Find, Cancel, the
    // four moves and Esc Close, in that focus order.
    void addButtons();
    // Lays the row out under `layout` in lines no wider than `width`: `beforeMoves` between
    // Cancel and the moves.
    void layOutButtons(QVBoxLayout *layout, const QList<QPushButton *> &beforeMoves, int width);
    // Close closes the window; the moves walk `table` through the form button engine.
    void connectButtons(Platform::Dataset &table);

    // A slot running `handler` of the window, its errors shown.
    template <class Window>
    auto reporting(void (Window::*handler)())
    {
        Window *window = static_cast<Window *>(this);
        return [window, handler] {
            Platform::runReportingErrors([window, handler] { (window->*handler)(); });
        };
    }
    // Runs `handler` of the window when `button` is clicked, its errors shown.
    template <class Window>
    void onClick(QPushButton *button, void (Window::*handler)())
    {
        connectClick(button, reporting(handler));
    }

private:
    void connectClick(QPushButton *button, const std::function<void()> &handler);
};

} // namespace Stock
