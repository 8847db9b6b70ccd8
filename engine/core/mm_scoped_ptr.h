// An owning pointer member: the object it holds is deleted with it.
//
// The object may be null. Polymorphic objects are deleted through their
// virtual destructor; others run their own destructor. Not copyable: one
// owner per object. One thread at a time.
#pragma once

template <typename T>
class mm_scoped_ptr {
public:
    explicit mm_scoped_ptr(T* object = nullptr) : m_object(object) {}
    ~mm_scoped_ptr()
    {
        delete m_object;
        m_object = nullptr;
    }
    mm_scoped_ptr(const mm_scoped_ptr&) = delete;
    mm_scoped_ptr& operator=(const mm_scoped_ptr&) = delete;

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }

    // Deletes the object held before, unless it is the same one.
    void reset(T* object = nullptr)
    {
        if (object == m_object)
            return;
        T* old = m_object;
        m_object = object;
        delete old;
    }

    // Gives up the object without deleting it; the pointer is null after.
    T* release()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

private:
    T* m_object;
};
