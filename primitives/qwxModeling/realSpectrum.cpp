#include "qwxModeling/realSpectrum.h"

#include <map>
#include <memory>
#include <new>

#include "qwxConvolver/qwxcRealFFT.h"
#include "qwxStorage/qwxSafeStorage.h"

namespace {

// Planning a transform costs more than a whole measurement, so each thread keeps
// what it made. A transform is not shared between threads: it has buffers of its
// own.
template <typename T>
qwxcRealFFT<T>* transformOf(int n) {
    thread_local std::map<int, std::unique_ptr<qwxcRealFFT<T>>> made;
    std::unique_ptr<qwxcRealFFT<T>>& f = made[n];
    if (!f || !f->ok()) f.reset(new (std::nothrow) qwxcRealFFT<T>(n));
    return f && f->ok() ? f.get() : nullptr;
}

}  // namespace

template <typename T>
bool qwxRealSpectrum(const T* samples, int n, T* re, T* im) {
    if (!samples || !re || !im || n < 4 || (n & (n - 1)) != 0) return false;
    qwxcRealFFT<T>* fft = transformOf<T>(n);
    qwxSafeStorage<T> packed;
    if (!fft || !packed.enlarge(n) || packed.capacity() < n) return false;
    fft->forward(samples, packed.data());
    const T* p = packed.data();
    const int h = n / 2;
    re[0] = p[0];
    im[0] = T(0);
    for (int k = 1; k < h; ++k) {
        re[k] = p[k];
        im[k] = p[h + k];
    }
    return true;
}

template bool qwxRealSpectrum<float>(const float*, int, float*, float*);
template bool qwxRealSpectrum<double>(const double*, int, double*, double*);
