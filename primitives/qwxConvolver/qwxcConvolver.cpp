#include "qwxConvolver/qwxcConvolver.h"

#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "filters/qwxResample.h"
#include "qwxConvolver/qwxcImpulseFile.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxLevel.h"
#include "qwxmmFileHandling/qwxmmFileHandling.h"

template <typename T, int k>
qwxcConvolver<T, k>::qwxcConvolver(const wxString& path, int maxLength, float rate, float levelDb,
                                   bool allowAllFormats) {
    TKL_SCOPE("qwxcConvolver::qwxcConvolver");
    impulse[0] = impulse[1] = nullptr;
    history[0] = history[1] = nullptr;
    length = directLength = 0;
    writePos[0] = writePos[1] = 0;
    tailFill[0] = tailFill[1] = 0;

    // Boxes asked for while loading are posted: the owner holds the engine lock.
    qwxPostMessagesHere post;
    qwxImpulseFault fault = QWX_IMPULSE_LOADED;
    int detail = 0;
    {
        qwxmmFileHandling file(path, QWX_CONTAINER_RIFF, false);
        if (!file.IsOpened()) {
            fault = qwxImpulseOpenFault(path);
        } else {
            int encoding = 0;
            wxString encodingName;
            const bool encoded = file.getEncoding(encoding, encodingName);
            TKLLOG(TKL_LOG_VERBOSE, "Do we allow all file formats: %s", allowAllFormats ? "YES" : "NO");
            TKLLOG(TKL_LOG_VERBOSE, "Is file qwx encoded: %s", encoded ? "YES" : "NO");
            qwxImpulseSamples samples;
            if (!allowAllFormats && !encoded) {
                TKLLOG(TKL_LOG_ERROR, "We won't load all file formats and this is not encoded. Fail.");
                fault = QWX_IMPULSE_NOT_ENCODED;
            } else {
                fault = qwxReadImpulseSamples(file, rate, MAX_FILE_FRAMES, samples, detail);
            }
            if (fault == QWX_IMPULSE_LOADED) {
                TKLLOG(TKL_LOG_VERBOSE, "Loading impulse file with %d impulses.", samples.frames);
                const bool used = qwxUseImpulseSamplesAs<T>(samples, [&](T* data) {
                    set(data, samples.frames, samples.channels, float(samples.fileRate), rate, maxLength, levelDb);
                });
                if (!used) fault = QWX_IMPULSE_NO_SAMPLES;
                delete[] samples.data;
            }
        }
    }
    if (fault != QWX_IMPULSE_LOADED) {
        TKLLOG(TKL_LOG_ERROR, "Could not open file");
        qwxReportImpulseFault(path, fault, detail);
    }
}

template <typename T, int k>
qwxcConvolver<T, k>::~qwxcConvolver() {
    releaseArrays();
}

template <typename T, int k>
void qwxcConvolver<T, k>::releaseArrays() {
    delete[] history[0];
    delete[] history[1];
    delete[] impulse[0];
    delete[] impulse[1];
    impulse[0] = impulse[1] = nullptr;
    history[0] = history[1] = nullptr;
    tail.reset();
    tailFill[0] = tailFill[1] = 0;
}

template <typename T, int k>
void qwxcConvolver<T, k>::setUpTail() {
    directLength = length;
    if (length < TAIL_FROM) return;
    std::unique_ptr<Tail> t(new (std::nothrow) Tail);
    if (!t) return;
    // The taps in time order from SPLIT on.
    const int count = length - SPLIT;
    std::unique_ptr<T[]> taps[2];
    for (int c = 0; c < 2; ++c) {
        taps[c].reset(new (std::nothrow) T[size_t(count)]);
        if (!taps[c]) return;
        for (int j = 0; j < count; ++j) taps[c][j] = impulse[c][length - 1 - SPLIT - j];
    }
    if (!t->prepareTaps(taps[0].get(), taps[1].get(), count)) return;
    for (int c = 0; c < 2; ++c) {
        tailFill[c] = 0;
        if (!tailBuffers[c].enlarge(5 * SPLIT)) return;
        std::memset(static_cast<void*>(tailBuffers[c].data()), 0, sizeof(T) * size_t(5 * SPLIT));
    }
    TKLLOG(TKL_LOG_VERBOSE, "%d taps direct, %d through the FFT", int(SPLIT), count);
    tail = std::move(t);
    directLength = SPLIT;
}

template <typename T, int k>
void qwxcConvolver<T, k>::set(T* samples, int frames, int channels, float fileRate, float rate, int maxLength,
                              float levelDb) {
    TKL_SCOPE("qwxcConvolver::set");
    releaseArrays();
    length = directLength = 0;
    writePos[0] = writePos[1] = 0;
    outputFilter.setupLS(T(rate), T(450), T(0), T(0.7f));
    for (int c = 0; c < 2; ++c) outputFilter.x1[c] = outputFilter.x2[c] = outputFilter.y1[c] = outputFilter.y2[c] = 0;
    if (!samples || frames <= 0 || (channels != 1 && channels != 2)) return;

    qwxcGenfilter<T, k> pre;
    pre.setupLS(T(fileRate), T(450), T(0), T(0.7f));

    T* a = new (std::nothrow) T[size_t(frames)];
    T* b = new (std::nothrow) T[size_t(frames)];
    if (!a || !b) {
        delete[] a;
        delete[] b;
        return;
    }
    for (int i = 0; i < frames; ++i) {
        if (channels == 1) {
            a[i] = b[i] = pre.inline_process_2nd_denorm(samples[i], 0);
        } else {
            a[i] = pre.inline_process_2nd_denorm(samples[2 * i], 0);
            b[i] = pre.inline_process_2nd_denorm(samples[2 * i + 1], 1);
        }
    }

    const float threshold = qwxDbToGain(levelDb);
    const T thr = T(threshold);
    int first = 0;
    while (first < frames && !(std::fabs(a[first]) > thr || std::fabs(b[first]) > thr)) ++first;
    int last = frames - 1;
    while (last > first && !(std::fabs(a[last]) > thr || std::fabs(b[last]) > thr)) --last;
    if (first >= frames) {
        // Nothing above the threshold: an empty convolver, as the owner expects.
        delete[] a;
        delete[] b;
        return;
    }
    // A single index above the threshold is a one-tap response, not an empty one.
    int n = last - first + 1;
    TKLLOG(TKL_LOG_VERBOSE, "Triming impulse file to %d samples", n);
    std::memmove(a, a + first, sizeof(T) * size_t(n));
    std::memmove(b, b + first, sizeof(T) * size_t(n));

    // Only the input that can reach the kept taps is converted, so a far-off rate
    // pair cannot size an absurd block.
    const int keep = maxLength > 0 ? maxLength : int(QWX_IMPULSE_MAX_CONVERTED);
    const int room = qwxImpulseInputFor(keep, fileRate, rate);
    if (n > room) n = room;
    qwxResample<T, k> resampler;
    resampler.sourceRate = fileRate;
    resampler.targetRate = rate;
    int na = 0, nb = 0;
    T* ra = resampler.resampleBlock(a, n, 1, na, true);
    T* rb = resampler.resampleBlock(b, n, 1, nb, true);
    n = ra && rb ? (na < nb ? na : nb) : 0;
    if (n > keep) n = keep;

    for (T* ch : {ra, rb}) {
        if (!ch) continue;
        T sum = 0, magnitudes = 0;
        for (int i = 0; i < n; ++i) {
            sum += ch[i];
            magnitudes += std::fabs(ch[i]);
        }
        const T norm = (std::fabs(sum) + magnitudes) / T(2);
        if (norm != T(0)) {
            const T g = T(1) / norm;
            for (int i = 0; i < n; ++i) ch[i] *= g;
        }
    }

    if (n > 0) {
        for (int c = 0; c < 2; ++c) impulse[c] = new (std::nothrow) T[size_t(n)];
        if (impulse[0] && impulse[1]) {
            for (int j = 0; j < n; ++j) {
                impulse[0][j] = qwxFlush(ra[n - 1 - j]);
                impulse[1][j] = qwxFlush(rb[n - 1 - j]);
            }
            length = n;
            setUpTail();
            const size_t window = size_t(directLength - 1 + CHUNK + QWX_DIRECT_CONVOLVE_SLACK);
            for (int c = 0; c < 2; ++c) {
                history[c] = new (std::nothrow) T[window];
                if (history[c]) std::memset(static_cast<void*>(history[c]), 0, sizeof(T) * window);
                writePos[c] = directLength - 1;
            }
        }
        if (!impulse[0] || !impulse[1] || !history[0] || !history[1]) {
            releaseArrays();
            length = directLength = 0;
        }
    }
    delete[] ra;
    delete[] rb;
}

template class qwxcConvolver<float, 0>;
template class qwxcConvolver<double, 1>;
