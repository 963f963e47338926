#pragma once
// A bounded map that lets its least recently used entry go when full.
// Finding, keeping and letting go each take constant time: caches of
// translations and prepared statements are looked into on every call,
// and where each call brings a new text (a card number, a date) every
// call also lets one go.

#include <QHash>

#include <list>
#include <optional>
#include <utility>

template <typename Key, typename Value>
class RecentlyUsed {
public:
    explicit RecentlyUsed(qsizetype capacity) : m_capacity(qMax<qsizetype>(capacity, 1)) {}

    // The value kept under `key`, now the most recently used; null when
    // none is kept.
    Value *find(const Key &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, *it);
        return &m_order.front().second;
    }

    // Keeps `value` under `key` (replacing one kept there) as the most
    // recently used; the least recently used goes when it is full, and is
    // handed back.
    std::optional<Value> insert(const Key &key, Value value)
    {
        if (Value *kept = find(key)) {
            std::optional<Value> old(std::move(*kept));
            *kept = std::move(value);
            return old;
        }
        std::optional<Value> dropped;
        if (qsizetype(m_order.size()) >= m_capacity) {
            m_index.remove(m_order.back().first);
            dropped.emplace(std::move(m_order.back().second));
            m_order.pop_back();
        }
        m_order.emplace_front(key, std::move(value));
        m_index.insert(key, m_order.begin());
        return dropped;
    }

    qsizetype size() const { return qsizetype(m_order.size()); }

    // Every kept value, most recently used first.
    template <typename F>
    void forEach(F f) const
    {
        for (const auto &e : m_order)
            f(e.second);
    }

    void clear()
    {
        m_index.clear();
        m_order.clear();
    }

private:
    using Order = std::list<std::pair<Key, Value>>;
    qsizetype m_capacity;
    Order m_order; // most recently used first
    QHash<Key, typename Order::iterator> m_index;
};
