#pragma once

#include "code39.h"

#include <QWidget>

#include <optional>

namespace Stock {

// Shows a text as a Code 39 barcode with the text under the bars, scaled to the widget; the
// item card shows the item's original number in it. A text Code 39 cannot carry shows nothing.
class BarcodeView : public QWidget
{
    Q_OBJECT

public:
    explicit BarcodeView(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_code ? m_code->text : QString(); }
    // Whether a barcode is shown.
    bool hasBarcode() const { return m_code.has_value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<Code39> m_code;
};

} // namespace Stock
