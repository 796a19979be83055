/*
 * Stores values under case-folded names and stamps the set with a fresh revision on each change,
 * so a reader can compare revisions instead of values.
 */
#include "params.h"

#include <atomic>

namespace Platform {

namespace {

std::atomic<quint64> revisions{0};

} // namespace

void Params::changed()
{
    // fetch_add returns the old count, so the first stamp is 1, and 0 stays with sets never
    // changed.
    m_revision = revisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

Params::Params(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &[name, value] : values)
        set(name, value);
}

QString Params::keyOf(const QString &name)
{
    return name.startsWith(QLatin1Char(':')) ? name.mid(1).toLower() : name.toLower();
}

void Params::set(const QString &name, const QVariant &value)
{
    m_values.insert(keyOf(name), value);
    changed();
}

bool Params::contains(const QString &name) const
{
    return m_values.contains(keyOf(name));
}

QVariant Params::value(const QString &name) const
{
    return m_values.value(keyOf(name));
}

QVariant &Params::operator[](const QString &name)
{
    // A write through the reference goes unseen, so handing it out counts as a change.
    changed();
    return m_values[keyOf(name)];
}

void Params::merge(const Params &other)
{
    for (auto it = other.m_values.cbegin(); it != other.m_values.cend(); ++it)
        m_values.insert(it.key(), it.value());
    changed();
}

} // namespace Platform
