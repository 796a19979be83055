#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace Platform {

// The keys of a dataset's rows in their order: a table's rowids, or a query's row numbers. The
// row numbers of a long query read a page at a time are 0 to n - 1; they are not held one by
// one (eight bytes a row, megabytes for a million rows) until a row is added, taken out or given
// another key. Used by Dataset as a vector of keys: reading never changes what it holds;
// iterators, begin() and end() hold the keys one by one first.
class RowKeys
{
public:
    using iterator = std::vector<qint64>::iterator;

    // The row numbers 0 to `count` - 1, held as their count.
    void setRowNumbers(qint64 count)
    {
        m_keys.clear();
        m_keys.shrink_to_fit();
        m_rowNumbers = count;
    }

    size_t size() const { return m_rowNumbers >= 0 ? size_t(m_rowNumbers) : m_keys.size(); }
    bool empty() const { return size() == 0; }
    qint64 operator[](size_t index) const
    {
        return m_rowNumbers >= 0 ? qint64(index) : m_keys[index];
    }
    qint64 back() const { return (*this)[size() - 1]; }

    void set(size_t index, qint64 key)
    {
        hold();
        m_keys[index] = key;
    }
    void clear()
    {
        m_rowNumbers = -1;
        m_keys.clear();
    }
    void reserve(size_t count)
    {
        hold();
        m_keys.reserve(count);
    }
    void push_back(qint64 key)
    {
        hold();
        m_keys.push_back(key);
    }
    template <typename Predicate>
    void eraseIf(Predicate predicate)
    {
        hold();
        std::erase_if(m_keys, predicate);
    }
    iterator insert(iterator at, qint64 key) { return m_keys.insert(at, key); }
    iterator erase(iterator at) { return m_keys.erase(at); }
    RowKeys &operator=(const std::vector<qint64> &keys)
    {
        m_rowNumbers = -1;
        m_keys = keys;
        return *this;
    }

    iterator begin()
    {
        hold();
        return m_keys.begin();
    }
    iterator end()
    {
        hold();
        return m_keys.end();
    }

private:
    // Holds the row numbers one by one, for a change or an iterator.
    void hold()
    {
        if (m_rowNumbers < 0)
            return;
        m_keys.resize(size_t(m_rowNumbers));
        for (size_t i = 0; i < m_keys.size(); ++i)
            m_keys[i] = qint64(i);
        m_rowNumbers = -1;
    }

    std::vector<qint64> m_keys;
    qint64 m_rowNumbers = -1;   // >= 0: the keys are the row numbers up to it, not held
};

} // namespace Platform
