// Fixed-width little-endian fields of stored records, the 2006-boolean and
// UTF-32BE text fields. A record's byte image is the same on every host.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <wx/string.h>

namespace qwxfield {

template <typename U>
inline U loadLE(const unsigned char* b) {
    U v = 0;
    for (unsigned i = 0; i < sizeof(U); ++i) v |= U(b[i]) << (8 * i);
    return v;
}

template <typename U>
inline void storeLE(unsigned char* b, U v) {
    for (unsigned i = 0; i < sizeof(U); ++i) b[i] = (unsigned char)(v >> (8 * i));
}

// A float read from a record: 0 stays, a denormal reads 0, inf and NaN read 0.5.
inline float sanitizeSilently(float v) {
    if (v == 0.0f) return v;
    switch (std::fpclassify(v)) {
        case FP_SUBNORMAL: return 0.0f;
        case FP_INFINITE:
        case FP_NAN: return 0.5f;
        default: return v;
    }
}

}  // namespace qwxfield

// Default construction leaves the bytes as they are: records are zero-filled by their owner.
class float32le {
public:
    float32le() {}
    float32le& operator=(float v) { set(v); return *this; }
    operator float() const { return getNative(); }
    float getNative() const { return qwxfield::sanitizeSilently(raw()); }
    float32le& operator+=(float v) { set(raw() + v); return *this; }
    float raw() const {
        uint32_t u = qwxfield::loadLE<uint32_t>(m_b);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }

private:
    void set(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        qwxfield::storeLE(m_b, u);
    }
    unsigned char m_b[4];
};

class float64le {
public:
    float64le() {}
    float64le& operator=(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        qwxfield::storeLE(m_b, u);
        return *this;
    }
    operator double() const { return getNative(); }
    double getNative() const {
        uint64_t u = qwxfield::loadLE<uint64_t>(m_b);
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }

private:
    unsigned char m_b[8];
};

template <typename T>
class qwxIntLE {
    using U = typename std::make_unsigned<T>::type;

public:
    qwxIntLE() {}
    qwxIntLE& operator=(T v) { qwxfield::storeLE(m_b, U(v)); return *this; }
    operator T() const { return getNative(); }
    T getNative() const { return T(qwxfield::loadLE<U>(m_b)); }
    bool operator==(T v) const { return getNative() == v; }
    bool operator!=(T v) const { return getNative() != v; }

private:
    unsigned char m_b[sizeof(T)];
};

using int32le = qwxIntLE<int32_t>;
using uint32le = qwxIntLE<uint32_t>;
using int16le = qwxIntLE<int16_t>;
using uint64le = qwxIntLE<uint64_t>;

// Stored boolean: 2006 is true, and only 2006 reads as true.
class boolxe {
public:
    enum { TRUE_VALUE = 2006 };
    boolxe() {}
    boolxe& operator=(bool v) { m_v = v ? int32_t(TRUE_VALUE) : 0; return *this; }
    operator bool() const { return m_v.getNative() == TRUE_VALUE; }
    int32_t stored() const { return m_v.getNative(); }

private:
    int32le m_v;
};

static_assert(sizeof(float32le) == 4 && sizeof(float64le) == 8, "float field sizes");
static_assert(sizeof(int32le) == 4 && sizeof(uint32le) == 4 && sizeof(int16le) == 2 &&
                  sizeof(uint64le) == 8 && sizeof(boolxe) == 4,
              "integer field sizes");
static_assert(std::is_trivially_copyable<float32le>::value && std::is_trivially_copyable<boolxe>::value &&
                  std::is_trivially_copyable<int32le>::value && std::is_trivially_copyable<float64le>::value,
              "record fields are plain bytes");

// UTF-32BE text field of `size` bytes: at most size/4 - 1 characters, zero-filled.
void string2storage(const wxString& text, unsigned int* field, int size);
// Reads up to the first zero unit, never past `size` bytes (a damaged field may lack its zero).
wxString storage2string(const unsigned int* field, int size);
