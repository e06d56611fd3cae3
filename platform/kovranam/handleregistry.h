#pragma once
// The handles that the library gives out: every handle is checked against
// the live ones before use, so that a stale or foreign handle is refused
// instead of dereferenced. Objects are shared so that a call in progress on
// one thread keeps its object alive while another thread closes the handle.

#include <map>
#include <memory>
#include <mutex>

namespace kovranam {

template <typename T>
class HandleRegistry
{
public:
    void* add(std::shared_ptr<T> object)
    {
        void* key = object.get();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live[key] = std::move(object);
        return key;
    }

    std::shared_ptr<T> find(void* handle) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_live.find(handle);
        return it == m_live.end() ? nullptr : it->second;
    }

    // Removes the handle; returns its object (null when it was not live).
    std::shared_ptr<T> take(void* handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_live.find(handle);
        if (it == m_live.end())
            return nullptr;
        std::shared_ptr<T> object = std::move(it->second);
        m_live.erase(it);
        return object;
    }

private:
    mutable std::mutex m_mutex;
    std::map<void*, std::shared_ptr<T>> m_live;
};

} // namespace kovranam
