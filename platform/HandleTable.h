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
        const auto it = m_objects.find(h);
        return it == m_objects.end() ? nullptr : it->second.get();
    }

    bool Remove(Handle h) { return m_objects.erase(h) > 0; }

private:
    std::map<Handle, std::unique_ptr<Object>> m_objects;
};
