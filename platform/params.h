#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace Platform {

// Named values for the parameters of an SQL text (":p0", ":BlSerNo"). Names compare
// without regard to case and are given without the colon. A name that occurs several times
// in one text takes one value.
class Params
{
public:
    Params() = default;
    Params(std::initializer_list<std::pair<QString, QVariant>> values);

    void set(const QString &name, const QVariant &value);
    bool contains(const QString &name) const;
    QVariant value(const QString &name) const;
    void clear()
    {
        m_values.clear();
        changed();
    }
    bool isEmpty() const { return m_values.isEmpty(); }
    QVariant &operator[](const QString &name);

    // Adds every value of `other`, replacing values of the same name.
    void merge(const Params &other);

    // Changes with every change of the values (unique across the program): what was read with
    // them is still good while it stays the same.
    quint64 revision() const { return m_revision; }

private:
    static QString keyOf(const QString &name);
    void changed();

    QHash<QString, QVariant> m_values;
    quint64 m_revision = 0;
};

} // namespace Platform
