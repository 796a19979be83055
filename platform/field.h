#pragma once

#include "columninfo.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>

namespace Platform {

class Dataset;

enum class FieldKind { Data, Lookup, Calculated };

// One column of a dataset's current row, found by name without regard to case. Reads come
// from the row the dataset is on (during calculation, from the row being calculated); a null
// reads as 0, "" or false. Writes need the dataset in edit or insert state, convert the value
// to the field's type, enforce the text width of the schema, then run onValidate and onChange.
class Field
{
public:
    Field(Dataset &dataset, const QString &name, FieldType type, FieldKind kind, int width);

    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    int width() const { return m_width; }
    int index() const { return m_index; }
    Dataset &dataset() const { return m_dataset; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInt() const;
    qlonglong asLongLong() const;
    double asFloat() const;
    bool asBool() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QTime asTime() const;
    QByteArray asBytes() const;

    // Writes the value into the current row. A text written into a number field is read as a
    // person types it (Platform::readTypedNumber), with no more decimals than the field's
    // display format shows: what is kept is what shows. Throws RuleError when a text is no
    // such number or longer than the field allows (naming the field; a text with too many
    // decimals adds the decimals note on a line of its own), DatabaseError when the dataset
    // cannot be written, and whatever onValidate throws (the old value is then kept).
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }

    // Text for display: numbers through the display format, dates as dd/MM/yyyy.
    QString displayText() const;
    static QString displayTextOf(const QVariant &value, FieldType type, const QString &format);
    // Text for a box or cell being typed into: a real number to the decimals of the display
    // format, without grouping (Platform::editingFormat); anything else as displayTextOf with
    // no format.
    QString editText() const;
    static QString editTextOf(const QVariant &value, FieldType type, const QString &format);

    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    // Where the decimals a number may be typed with are set, told with the refusal of a text
    // typed with more (empty: nothing is added).
    const QString &decimalsNote() const { return m_decimalsNote; }
    void setDecimalsNote(const QString &note) { m_decimalsNote = note; }
    const QString &displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    bool isReadOnly() const { return m_readOnly || m_kind != FieldKind::Data; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // What asLongLong reads from a field holding `value` (a double rounded to the nearest).
    static qlonglong longLongOf(const QVariant &value);
    // Converts a value to what a field of `type` holds (numbers from text, 0/1 to bool...).
    static QVariant convert(const QVariant &value, FieldType type);

    // Called with the new value already in the row; throw to refuse it.
    std::function<void(Field &)> onValidate;
    // Called after the value has changed.
    std::function<void(Field &)> onChange;

    // Lookup fields: the value of `lookupResultField` in `lookupDataset` on the row whose
    // `lookupKeyFields` equal this dataset's `keyFields` (";"-separated lists).
    QString keyFields;
    Dataset *lookupDataset = nullptr;
    QString lookupKeyFields;
    QString lookupResultField;

private:
    friend class Dataset;

    Dataset &m_dataset;
    QString m_name;
    FieldType m_type;
    FieldKind m_kind;
    int m_width;
    int m_index = -1;
    QString m_displayFormat;
    QString m_decimalsNote;
    QString m_displayLabel;
    bool m_readOnly = false;
    bool m_visible = true;
};

} // namespace Platform
