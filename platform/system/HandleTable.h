// Objects handed out by handle: the table owns each object until its handle
// is removed, and an unknown or removed handle finds nothing.
#pragma once

#include <map>
#include <memory>

template <class Object, class Handle = Object*>
class CHandleTable {
public:
    Handle Add(std::unique_ptr<Object> object)
    {
        Handle h = object.get();
        m_objects.emplace(h, std::move(object));
        return h;
    }

    Object* Find(Handle h) const
    {
        // The same handle comes back call after call (every character drawn
        // on one context): the last one found is kept.
        if (m_pLast && h == m_hLast)
            return m_pLast;
        const auto it = m_objects.find(h);
        if (it == m_objects.end())
            return nullptr;
        m_hLast = h;
        m_pLast = it->second.get();
        return m_pLast;
    }

    bool Remove(Handle h)
    {
        if (h == m_hLast)
            m_pLast = nullptr;
        return m_objects.erase(h) > 0;
    }

private:
    std::map<Handle, std::unique_ptr<Object>> m_objects;
    mutable Handle m_hLast{};
    mutable Object* m_pLast = nullptr;
};
