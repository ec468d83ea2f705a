// One channel of elements, 32-byte aligned with 32 elements of slack behind the
// last one, zero-filled, grown without losing its contents.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

template <typename T>
class qwxSafeStorage {
public:
    qwxSafeStorage() {}
    explicit qwxSafeStorage(int n) { enlarge(n); }
    ~qwxSafeStorage() { release(); }
    qwxSafeStorage(const qwxSafeStorage&) = delete;
    qwxSafeStorage& operator=(const qwxSafeStorage&) = delete;

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    int capacity() const { return m_capacity; }
    bool owns() const { return m_owns; }
    // Bytes of the block as allocated (n + 32 elements), 0 when empty.
    size_t blockBytes() const { return m_block ? (size_t(m_capacity) + 32) * sizeof(T) : 0; }
    T& operator[](int i) { return m_data[i]; }
    const T& operator[](int i) const { return m_data[i]; }

    // Room for n elements; the old capacity is kept at the front, the rest is zero.
    // Returns false when the block could not be allocated (contents unchanged).
    bool enlarge(int n) {
        if (!m_owns) return false;
        if (n <= m_capacity) return true;
        unsigned char* block = new (std::nothrow) unsigned char[(size_t(n) + 32) * sizeof(T)];
        if (!block) return false;
        uintptr_t p = reinterpret_cast<uintptr_t>(block);
        T* data = reinterpret_cast<T*>((p + 31) & ~uintptr_t(31));
        std::memset(static_cast<void*>(data), 0, size_t(n) * sizeof(T));
        if (m_data && m_capacity > 0) std::memcpy(static_cast<void*>(data), m_data, size_t(m_capacity) * sizeof(T));
        delete[] m_block;
        m_block = block;
        m_data = data;
        m_capacity = n;
        m_owns = true;
        return true;
    }

    // Copies count elements from source[sourceIndex] to data[targetIndex], growing to
    // exactly targetIndex + count first when needed.
    void copy(const T* source, int count, int sourceIndex, int targetIndex) {
        if (count <= 0 || !source || targetIndex < 0) return;
        if (count > INT_MAX - targetIndex) return;  // the end would not fit an int
        if (m_capacity < targetIndex + count && !enlarge(targetIndex + count)) return;
        std::memmove(static_cast<void*>(m_data + targetIndex), source + sourceIndex, size_t(count) * sizeof(T));
    }

    // Overlap-safe move inside the buffer; the caller keeps both ranges in bounds.
    void move(int from, int to, int count) {
        if (count <= 0) return;
        std::memmove(static_cast<void*>(m_data + to), m_data + from, size_t(count) * sizeof(T));
    }

    void release() {
        if (m_owns) delete[] m_block;
        m_block = nullptr;
        m_data = nullptr;
        m_capacity = 0;
        m_owns = true;
    }

private:
    unsigned char* m_block = nullptr;
    T* m_data = nullptr;
    int m_capacity = 0;
    bool m_owns = true;
};
