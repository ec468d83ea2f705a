// Plain integer-length delay: a circular buffer with one read and one write
// position that advance together, one sample per call. No interpolation and no
// feedback; owners add those around it.
#pragma once

#include <cstdint>
#include <cstring>

template <typename T, int k>
class qwxcDelayline {
public:
    // Longest line accepted; longer requests (and a negated INT_MIN) are cut to it.
    enum { MAX_LENGTH = 1 << 24 };

    qwxcDelayline() {}
    explicit qwxcDelayline(int n) { build(n); }
    virtual ~qwxcDelayline() { delete[] buffer; }
    qwxcDelayline(const qwxcDelayline&) = delete;
    qwxcDelayline& operator=(const qwxcDelayline&) = delete;

    // Discards the stored samples; returns the new length.
    int setLength(int n) {
        delete[] buffer;
        buffer = nullptr;
        build(n);
        return length;
    }

    inline T inline_process(T x) {
        if (length < 1) return x;
        const T y = buffer[readPosition];
        buffer[writePosition] = x;
        if (++readPosition >= length) readPosition = 0;
        if (++writePosition >= length) writePosition = 0;
        return y;
    }

    // Delay of d samples, 1 <= d <= length; the stored samples are kept.
    inline void setDelay(int d) {
        if (length < 1) return;
        if (d > length) d = length;
        if (d < 1) d = 1;
        int r = writePosition - d;
        if (r < 0) r += length;
        readPosition = r;
    }

    int getLength() const { return length; }

    // Samples from a write until its read (the delay); 0 without a line.
    int lag() const {
        if (length < 1) return 0;
        const int d = writePosition - readPosition;
        return d <= 0 ? d + length : d;
    }

    // inline_process over a block of at most lag() samples, whose outputs cannot
    // depend on its inputs: readBlock gives the outputs, writeBlock then stores the
    // inputs. Each copies in runs up to the buffer's end.
    void readBlock(T* y, int n) {
        int r = readPosition;
        while (n > 0 && length > 0) {
            const int run = n < length - r ? n : length - r;
            std::memcpy(y, buffer + r, sizeof(T) * size_t(run));
            y += run;
            n -= run;
            r += run;
            if (r >= length) r = 0;
        }
        readPosition = r;
    }
    void writeBlock(const T* x, int n) {
        int w = writePosition;
        while (n > 0 && length > 0) {
            const int run = n < length - w ? n : length - w;
            std::memcpy(buffer + w, x, sizeof(T) * size_t(run));
            x += run;
            n -= run;
            w += run;
            if (w >= length) w = 0;
        }
        writePosition = w;
    }

    int32_t length = 0;
    int32_t readPosition = 0;
    int32_t writePosition = 0;
    T* buffer = nullptr;

private:
    void build(int n) {
        int64_t m = n < 0 ? -int64_t(n) : int64_t(n);
        if (m > MAX_LENGTH) m = MAX_LENGTH;
        length = int32_t(m);
        const int size = length < 4 ? 4 : length;
        buffer = new T[size]();
        writePosition = 0;
        readPosition = 0;  // write position - length, reduced into [0, length)
    }
};

extern template class qwxcDelayline<float, 0>;
extern template class qwxcDelayline<double, 1>;
