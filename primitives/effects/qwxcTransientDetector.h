// Tells how fast the recent peak level of a signal rises: per channel the maximum
// of the last 100 ms of a level signal, differentiated and high-passed at 50 Hz.
#pragma once

#include <cstdint>

#include "filters/qwxcDiffint.h"
#include "filters/qwxcGenfilter.h"

// Maximum of the last n values seen (values not yet received count as 0; negative
// and NaN values count as 0 too). A monotonic queue keeps it in amortised O(1)
// per sample, where a rescan of the window would cost n per sample while a level
// keeps falling.
template <typename T, int k>
class qwxcMovingMaximum {
public:
    qwxcMovingMaximum() {}
    ~qwxcMovingMaximum() { release(); }
    qwxcMovingMaximum(const qwxcMovingMaximum&) = delete;
    qwxcMovingMaximum& operator=(const qwxcMovingMaximum&) = delete;

    // A window of n values, all 0; n below 1 counts as 1.
    void allocate(int n) {
        release();
        if (n < 1) n = 1;
        length = n;
        // One slot more than the window: the new value goes in before the oldest leaves.
        slots = n + 1;
        values = new T[slots]();
        stamps = new int64_t[slots]();
        clear();
    }

    void clear() {
        head = 0;
        count = 0;
        now = 0;
        maximum = 0;
    }

    inline T push(T e) {
        if (!(e > T(0))) e = 0;
        // Older values not above the new one can never be the maximum again.
        while (count > 0) {
            const int back = wrap(head + count - 1);
            if (values[back] > e) break;
            --count;
        }
        const int slot = wrap(head + count);
        values[slot] = e;
        stamps[slot] = now;
        ++count;
        if (stamps[head] <= now - length) {
            head = wrap(head + 1);
            --count;
        }
        ++now;
        maximum = values[head];
        return maximum;
    }

    void release() {
        delete[] values;
        delete[] stamps;
        values = nullptr;
        stamps = nullptr;
        length = 0;
        slots = 0;
        clear();
    }

    T* values = nullptr;       // queue of candidates, falling from the head on
    int64_t* stamps = nullptr; // the sample count at which each candidate arrived
    int length = 0;
    int slots = 0;
    int head = 0;
    int count = 0;
    int64_t now = 0;
    T maximum = 0;

private:
    inline int wrap(int i) const { return i >= slots ? i - slots : i; }
};

template <typename T, int k>
class qwxcTransientDetector {
public:
    qwxcTransientDetector() {}

    void setup(T sampleRate);

    inline T inline_process(T e, int channel) {
        const T m = windows[channel].push(e);
        const T r = differentiator.differentiate(m, channel);
        return highPass.inline_process_2nd_denorm(r, channel);
    }

    qwxcDiffint<T, k> differentiator;
    qwxcGenfilter<T, k> highPass;
    qwxcMovingMaximum<T, k> windows[2];
};

extern template class qwxcTransientDetector<float, 0>;
extern template class qwxcTransientDetector<double, 1>;
