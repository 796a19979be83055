#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QWidget;

namespace Platform {

class Dataset;
class Field;

// What every data-aware control shares: the link to one field of a dataset, the read-only
// rules and their colours, and the way user edits reach the field.
//
// A control shows the bound field of the dataset's current row and follows the dataset as it
// moves, is re-read, posts, cancels or changes state. When the user starts changing the value
// the dataset is put in edit state (insert state on an empty table), as an auto-edit data source
// does; the value is written when the user is done (leaving the control, Enter, picking an
// item). A write the field refuses (a RuleError, an Abort, a database error) is reported
// through messages() and the control shows the field's value again; the keyboard stays in the
// control (commitOnLeaving), to type the value again there.
//
// A control is read-only when set so (setReadOnly), when the window says so (setWindowReadOnly,
// toggled by the form button engine between browsing and editing), when its field is read-only,
// or when it has nothing to write to (unbound, closed dataset, query result). Read-only controls
// are painted in readOnlyColor(), editable ones white.
//
//     auto *name = new DataEdit(window);
//     name->setDataField(&accounts, QStringLiteral("MS_DESC"));
class DataControl
{
public:
    virtual ~DataControl();
    DataControl(const DataControl &) = delete;
    DataControl &operator=(const DataControl &) = delete;

    // Binds the control to the field `fieldName` of `dataset` (found without regard to case
    // once the dataset is open); a null dataset unbinds.
    void setDataField(Dataset *dataset, const QString &fieldName);
    Dataset *dataset() const;
    const QString &fieldName() const { return m_fieldName; }
    // The bound field; nullptr when unbound, when the dataset is closed or has no such field.
    Field *field() const;

    // The control's own read-only setting.
    void setReadOnly(bool readOnly);
    bool readOnlySetting() const { return m_readOnly; }
    // The window's read-only setting (browsing).
    void setWindowReadOnly(bool readOnly);
    bool isWindowReadOnly() const { return m_windowReadOnly; }
    // Whether the control is read-only now, by any of the rules above.
    bool isReadOnly() const;
    // Applies the read-only rules again; call after changing the field's own read-only flag.
    void updateReadOnly();

    // Writes what the user changed and has not been written yet. Returns false when the field
    // refused it (the message has been shown and the control shows the field's value again) or
    // the control could not read what was typed (see takeTyping); true when written or when
    // there was nothing to write.
    bool commit();
    // commit() as the person leaves the control for another (Tab, a click): a write the field
    // refuses brings the keyboard back to the control, its text selected, as Enter keeps it
    // there, unless the person is leaving the record (see FormWindow::isFocusGoingToAbandon).
    // Returns what commit() returned.
    bool commitOnLeaving();
    // Shows the field's value again, dropping what the user changed and did not write.
    void refresh();
    // True while the user has changed the value and it has not been written.
    bool hasPendingChange() const { return m_pending; }

    QWidget *widget() const { return m_widget; }

protected:
    explicit DataControl(QWidget *widget);

    // Shows the value of `field` on the current row, or an empty control when `field` is null
    // (unbound, closed, or no current row).
    virtual void showField(const Field *field) = 0;
    // Makes the widget itself read-only or editable (the colour is applied separately).
    virtual void applyReadOnly(bool readOnly) = 0;
    // The value to write for what the user changed.
    virtual QVariant userValue() const = 0;
    // Whether the control changes colour with its read-only state (labels do not).
    virtual bool paintsReadOnlyLook() const { return true; }
    // Whether the control is also used without a dataset (date pickers), and is then
    // read-only only when set so.
    virtual bool worksUnbound() const { return false; }
    // Reads what the user typed into the control's value, for controls that read their text
    // only when the user is done (date and time boxes); commit() does so first. Returns false
    // when the text cannot be read: the control has said why and keeps it to be corrected.
    virtual bool takeTyping() { return true; }

    // For the subclasses: the user has started changing the value. Puts the dataset in edit
    // state when needed; returns false when that was refused (message shown, control reverted)
    // or the control is read-only. The widget's content is kept through the state change.
    bool userStartsEditing();
    // Marks the user's change as waiting to be written by commit().
    void setPendingChange(bool pending) { m_pending = pending; }
    // Writes `value` at once (check boxes, combo boxes, images); see commit().
    bool writeUserValue(const QVariant &value);
    // True while showField runs, so that change signals of the widget can be told from the
    // user's own changes.
    bool isShowingField() const { return m_showing; }

private:
    void connectDataset();
    void disconnectDataset();
    void onRowChanged(int row);
    void onStateChanged();
    bool datasetWritable() const;

    QWidget *m_widget;
    QPointer<Dataset> m_dataset;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_readOnly = false;
    bool m_windowReadOnly = false;
    bool m_pending = false;
    bool m_showing = false;
    bool m_writing = false;
    bool m_keepContent = false;
};

} // namespace Platform
