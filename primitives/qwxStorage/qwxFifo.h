// Growable first-in-first-out queue held in one aligned buffer, oldest first.
#pragma once

#include <climits>
#include <cstring>

#include "qwxStorage/qwxSafeStorage.h"

template <typename T>
class qwxFifo {
public:
    enum { GROWTH = 1024 };
    qwxFifo() {}
    virtual ~qwxFifo() {}
    qwxFifo(const qwxFifo&) = delete;
    qwxFifo& operator=(const qwxFifo&) = delete;

    int count() const { return m_count; }
    int capacity() const { return m_buffer.capacity(); }
    T* data() { return m_buffer.data(); }
    const T* data() const { return m_buffer.data(); }
    qwxSafeStorage<T>& storage() { return m_buffer; }

    // Appends n elements (zeros when source is null). Grows to count + n + 1024 when
    // short, so a steady stream allocates nothing. False when growth failed.
    bool write(const T* source, int n) {
        if (n <= 0) return true;
        if (n > INT_MAX - GROWTH - m_count) return false;  // the new size would not fit an int
        if (m_buffer.capacity() < m_count + n && !m_buffer.enlarge(m_count + n + GROWTH)) return false;
        T* d = m_buffer.data() + m_count;
        if (source)
            std::memmove(static_cast<void*>(d), source, size_t(n) * sizeof(T));
        else
            std::memset(static_cast<void*>(d), 0, size_t(n) * sizeof(T));
        m_count += n;
        return true;
    }

    // Takes the n oldest elements (discarded when target is null); nothing when fewer are held.
    bool read(T* target, int n) {
        if (n <= 0) return true;
        if (m_count < n) return false;
        if (target) std::memcpy(static_cast<void*>(target), m_buffer.data(), size_t(n) * sizeof(T));
        m_buffer.move(n, 0, m_count - n);
        m_count -= n;
        return true;
    }

    void clear() { m_count = 0; }

private:
    qwxSafeStorage<T> m_buffer;
    int m_count = 0;
};
