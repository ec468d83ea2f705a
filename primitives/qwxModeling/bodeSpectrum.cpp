#include "qwxModeling/bodeSpectrum.h"

#include "qwxConvolver/qwxcRealFFT.h"

bodeSpectrum bodeRealSpectrum(const double* x, int n) {
    bodeSpectrum s;
    if (!x || n < 2 || (n & (n - 1)) != 0) return s;
    qwxcRealFFT<double> fft(n);
    if (!fft.ok()) return s;
    std::vector<double> packed(size_t(n), 0.0);
    fft.forward(x, packed.data());
    const int h = n / 2;
    s.re.assign(size_t(h), 0.0);
    s.im.assign(size_t(h), 0.0);
    s.re[0] = packed[0];
    for (int k = 1; k < h; ++k) {
        s.re[size_t(k)] = packed[size_t(k)];
        s.im[size_t(k)] = packed[size_t(h + k)];
    }
    return s;
}
