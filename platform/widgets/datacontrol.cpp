/*
 * Carries a value between one dataset field and a widget. Dataset signals lead to refresh(), which
 * drops the pending change and calls showField(); user edits pass userStartsEditing() and reach
 * the field through writeUserValue(), which refreshes in turn. Flags keep these paths apart:
 * m_showing marks changes made by showField(), m_keepContent holds off refreshes while the dataset
 * enters edit state, and m_pending marks a change not yet written. Subclass constructors call
 * updateReadOnly() themselves, since the pure virtual applyReadOnly() cannot be reached from this
 * constructor.
 */
#include "datacontrol.h"

#include "formwindow.h"
#include "readonlylook.h"
#include "reporterrors.h"

#include "platform/dataset.h"
#include "platform/field.h"

#include <QApplication>
#include <QWidget>

namespace Platform {

DataControl::DataControl(QWidget *widget)
    : m_widget(widget)
{
}

DataControl::~DataControl()
{
    // The connected lambdas capture this object, but their context is the widget, whose QObject
    // part is destroyed later in a control that inherits the widget first. Left connected, a
    // signal could reach a destroyed DataControl.
    disconnectDataset();
}

void DataControl::setDataField(Dataset *dataset, const QString &fieldName)
{
    disconnectDataset();
    m_dataset = dataset;
    m_fieldName = fieldName;
    connectDataset();
    refresh();
}

Dataset *DataControl::dataset() const
{
    return m_dataset;
}

Field *DataControl::field() const
{
    if (!m_dataset || !m_dataset->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return m_dataset->findField(m_fieldName);
}

void DataControl::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateReadOnly();
}

void DataControl::setWindowReadOnly(bool readOnly)
{
    m_windowReadOnly = readOnly;
    updateReadOnly();
}

bool DataControl::datasetWritable() const
{
    return m_dataset && m_dataset->isActive() && !m_dataset->isQuery();
}

bool DataControl::isReadOnly() const
{
    if (m_readOnly || m_windowReadOnly)
        return true;
    if (!m_dataset && worksUnbound())
        return false;
    if (!datasetWritable())
        return true;
    const Field *bound = field();
    return !bound || bound->isReadOnly();
}

void DataControl::updateReadOnly()
{
    const bool readOnly = isReadOnly();
    applyReadOnly(readOnly);
    if (paintsReadOnlyLook())
        applyReadOnlyLook(m_widget, readOnly);
}

bool DataControl::commit()
{
    // Comes before the m_pending test because reading the typed text can itself mark a change.
    if (!takeTyping())
        return false;
    if (!m_pending)
        return true;
    return writeUserValue(userValue());
}

bool DataControl::commitOnLeaving()
{
    // Decided before the message, which takes the keyboard for a moment.
    const auto *form = qobject_cast<const FormWindow *>(m_widget->window());
    const bool leavingRecord = form ? form->isFocusGoingToAbandon()
                                    : !m_widget->isVisible()
            || QApplication::activeWindow() != m_widget->window();
    if (commit())
        return true;
    if (!leavingRecord)
        FormWindow::keepKeyboardAfterRefusal(m_widget);
    return false;
}

void DataControl::refresh()
{
    if (m_keepContent)
        return;
    m_pending = false;
    // Comes before showField(), which may depend on the widget's state: DataEdit chooses between
    // edit text and display text by it.
    updateReadOnly();
    m_showing = true;
    showField(field());
    m_showing = false;
}

bool DataControl::userStartsEditing()
{
    if (isReadOnly()) {
        refresh();
        return false;
    }
    // isReadOnly() also lets through an unbound control whose worksUnbound() is true, so such a
    // control must check dataset() before calling this method.
    if (m_dataset->isEditing())
        return true;
    m_keepContent = true;
    const bool started = runReportingErrors([this] { m_dataset->edit(); });
    m_keepContent = false;
    if (!started)
        refresh();
    return started;
}

bool DataControl::writeUserValue(const QVariant &value)
{
    m_pending = false;
    if (!userStartsEditing())
        return false;
    Field *target = field();
    m_writing = true;
    const bool written = runReportingErrors([&] { target->setValue(value); });
    m_writing = false;
    // Runs after success and refusal alike, so the widget ends up showing what the field holds
    // rather than what was entered.
    refresh();
    return written;
}

void DataControl::connectDataset()
{
    if (!m_dataset)
        return;
    Dataset *dataset = m_dataset;
    m_connections = {
        QObject::connect(dataset, &Dataset::currentRowChanged, m_widget, [this] { refresh(); }),
        QObject::connect(dataset, &Dataset::rowsReset, m_widget, [this] { refresh(); }),
        QObject::connect(dataset, &Dataset::rowChanged, m_widget,
                         [this](int row) { onRowChanged(row); }),
        QObject::connect(dataset, &Dataset::stateChanged, m_widget, [this] { onStateChanged(); }),
    };
}

void DataControl::disconnectDataset()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

void DataControl::onRowChanged(int row)
{
    // Another field of the row changed: keep what the user is typing here.
    if (!m_dataset || row != m_dataset->currentRow() || (m_pending && !m_writing))
        return;
    refresh();
}

void DataControl::onStateChanged()
{
    if (m_dataset && !m_dataset->isEditing() && m_pending)
        refresh();   // posted or cancelled: what was not written is dropped
    else
        updateReadOnly();
}

} // namespace Platform
