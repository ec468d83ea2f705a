/*
 * Convolves a stream with a long impulse in equal FFT partitions and mixes the result with the dry
 * signal. Loading trims, resamples and normalises the impulse, then stores one spectrum for each
 * piece of HALF taps. While streaming, input gathers in a FIFO; each HALF samples become a
 * spectrum, the newest paired with the first piece and older ones with later pieces, and the
 * summed product is overlap-added into an output FIFO. The scratch frame is shared by both
 * channels and by prepareTaps(), so these calls must not overlap.
 */
#include "qwxConvolver/qwxcFFTConvolver.h"

#include <cmath>
#include <new>

#include "filters/qwxFlush.h"
#include "filters/qwxResample.h"
#include "qwxConvolver/qwxcImpulseFile.h"
#include "qwxMessage/qwxLog.h"
#include "qwxmmFileHandling/qwxmmFileHandling.h"
#include "qwxStorage/qwxMath.h"
#include "qwxStorage/qwxTargetClones.h"

namespace {

// Bounds what is read from the file, ahead of trimming and rate conversion: at 44100 Hz, about
// 22.7 seconds.
enum { kMaxImpulseFrames = 1000000 };

// Accepts null and zero sizes, so callers can pass the data of a storage that was never filled.
inline void zero(void* p, size_t bytes) {
    if (p && bytes) std::memset(p, 0, bytes);
}

// acc plus x0 times h0, and then x1 times h1 when x1 is given, bin by bin in
// the packed layout of a transform of 2 H points.
template <typename T>
__attribute__((always_inline)) inline void spectrumAdd(T* __restrict acc, int H, const T* __restrict x0,
                                                       const T* __restrict h0, const T* __restrict x1,
                                                       const T* __restrict h1) {
    // Runs for just two values, b = 0 and b = H: the lowest and highest bins are purely real, so
    // they take a plain product instead of a complex one.
    for (int b = 0; b <= H; b += H) {
        acc[b] += x0[b] * h0[b];
        if (x1) acc[b] += x1[b] * h1[b];
    }
    // Real parts of the other bins sit at 1 to H - 1, imaginary parts at H + 1 to 2H - 1. With H =
    // 256 that is 1 to 255 and 257 to 511.
    T* __restrict ar = acc + 1;
    T* __restrict ai = acc + H + 1;
    const T* __restrict xr = x0 + 1;
    const T* __restrict xi = x0 + H + 1;
    const T* __restrict hr = h0 + 1;
    const T* __restrict hi = h0 + H + 1;
    if (!x1) {
        for (int b = 0; b < H - 1; ++b) {
            ar[b] += xr[b] * hr[b] - xi[b] * hi[b];
            ai[b] += xr[b] * hi[b] + xi[b] * hr[b];
        }
        return;
    }
    const T* __restrict yr = x1 + 1;
    const T* __restrict yi = x1 + H + 1;
    const T* __restrict gr = h1 + 1;
    const T* __restrict gi = h1 + H + 1;
    for (int b = 0; b < H - 1; ++b) {
        // The first product is added before the second, in the order two single calls would use,
        // so pairing partitions does not change the order of the sum in a bin.
        const T r = ar[b] + (xr[b] * hr[b] - xi[b] * hi[b]);
        const T i = ai[b] + (xr[b] * hi[b] + xi[b] * hr[b]);
        ar[b] = r + (yr[b] * gr[b] - yi[b] * gi[b]);
        ai[b] = i + (yr[b] * gi[b] + yi[b] * gr[b]);
    }
}

// The template is inlined by force, so that each clone compiles the loops for its own target.
VLX_CLONES void qwxSpectrumAdd(float* acc, int H, const float* x0, const float* h0, const float* x1,
                               const float* h1) {
    spectrumAdd(acc, H, x0, h0, x1, h1);
}

VLX_CLONES void qwxSpectrumAdd(double* acc, int H, const double* x0, const double* h0, const double* x1,
                               const double* h1) {
    spectrumAdd(acc, H, x0, h0, x1, h1);
}

}  // namespace

// ---------------------------------------------------------------- interface

template <typename T, int k>
Vw_fftconv<T, k>* Vw_fftconv<T, k>::createReverb(int radix) {
    // The transform length is 2 to the power of radix: 9 gives 512 points. Anything outside 8 to
    // 14 gets 128 points, so 15 selects the shortest and not the longest. The caller owns the
    // returned object.
    switch (radix) {
        case 14: return new qwxcFFTConvolver<T, k, 14, 16384>;
        case 13: return new qwxcFFTConvolver<T, k, 13, 8192>;
        case 12: return new qwxcFFTConvolver<T, k, 12, 4096>;
        case 11: return new qwxcFFTConvolver<T, k, 11, 2048>;
        case 10: return new qwxcFFTConvolver<T, k, 10, 1024>;
        case 9: return new qwxcFFTConvolver<T, k, 9, 512>;
        case 8: return new qwxcFFTConvolver<T, k, 8, 256>;
        default: return new qwxcFFTConvolver<T, k, 7, 128>;
    }
}

// Both arguments are ignored; passed to createReverb(), the result gives 512-point transforms.
template <typename T, int k>
int Vw_fftconv<T, k>::suggestRadix(float, FFT_CONVOLVER_SET*) {
    return 9;
}

// ---------------------------------------------------------------- life

template <typename T, int k, int L, int N>
qwxcFFTConvolver<T, k, L, N>::qwxcFFTConvolver() {
    std::memset(static_cast<void*>(&settings), 0, sizeof settings);
    fadeIn[0] = fadeIn[1] = 0;
    samplePos[0] = samplePos[1] = 0;
    // May leave fft null when memory is short; preparation and streaming test for that before they
    // use it.
    fft.reset(new (std::nothrow) qwxcRealFFT<T>(N));
    this->radix = L;
    this->active = false;
    // Zero matches no real channel count, so the next setup() or processWet() on a block lays out
    // the FIFOs.
    fifoChannels = 0;
    partitionCount = 0;
    wetGain = 0.0f;
    dryGain = 1.0f;
}

template <typename T, int k, int L, int N>
qwxcFFTConvolver<T, k, L, N>::~qwxcFFTConvolver() {
    fft.reset();
}

// ---------------------------------------------------------------- set-up

template <typename T, int k, int L, int N>
void qwxcFFTConvolver<T, k, L, N>::setWetLin10(float level) {
    // The two gains add up to one: level 3 gives 0.3 wet and 0.7 dry.
    wetGain = 0.1f * level;
    dryGain = 1.0f - wetGain;
}

template <typename T, int k, int L, int N>
void qwxcFFTConvolver<T, k, L, N>::layOutFifos() {
    for (int c = 0; c < 2; ++c) {
        inFifo[c].clear();
        outFifo[c].clear();
        // Room for ordinary blocks now, so that the stream does not grow them later.
        inFifo[c].storage().enlarge(HALF + PREPARED_BLOCK + qwxFifo<T>::GROWTH);
        outFifo[c].storage().enlarge(N + HALF + PREPARED_BLOCK + qwxFifo<T>::GROWTH);
        // This lead fixes the latency at N samples for any block size. With N = 512 the FIFO
        // starts with 768; up to 255 inputs can wait for a step while outputs are read, so it
        // never falls below 513 between blocks.
        outFifo[c].write(nullptr, N + HALF);
        // Clears the whole capacity, so that no sample of an earlier stream is left where later
        // output is added.
        zero(outFifo[c].data(), sizeof(T) * size_t(outFifo[c].capacity()));
    }
}

// Ones over the first half and zeros over the second. Two blocks of HALF samples convolve to N - 1
// samples, so a half-empty frame keeps the circular convolution from wrapping round.
template <typename T, int k, int L, int N>
void qwxcFFTConvolver<T, k, L, N>::buildWindow() {
    partitionWindow.release();
    if (!partitionWindow.enlarge(N)) return;
    for (int i = 0; i < N; ++i) partitionWindow[i] = i < HALF ? T(1) : T(0);
}

template <typename T, int k, int L, int N>
void qwxcFFTConvolver<T, k, L, N>::setup(float rate, FFT_CONVOLVER_SET* record, const wxString& basePath) {
    TKL_SCOPE("qwxcFFTConvolver::setup");
    if (record)
        std::memcpy(static_cast<void*>(&settings), record, sizeof settings);
    else
        std::memset(static_cast<void*>(&settings), 0, sizeof settings);

    const wxString name = qwxImpulseNameFromField(settings.fileName, int(sizeof settings.fileName));
    const wxString path = settings.relative ? basePath + name : name;
    // The wet path then runs on downsampled input, so the impulse has to be converted to that rate
    // as well: 44100 becomes 22050.
    if (settings.halfRate) rate = 0.5f * rate;

    this->setWetLin10(float(settings.wetLin10));

    // FIFOs already laid out for two channels are kept, with their content and timing, when only
    // the settings or the impulse change.
    if (fifoChannels != 2) {
        layOutFifos();
        fifoChannels = 2;
        fadeIn[0] = fadeIn[1] = 0;
    }
    buildWindow();

    // Room for the streaming side, so that its first blocks need not allocate.
    frameScratch.enlarge(N);
    for (int c = 0; c < 2; ++c) {
        blockOut[c].enlarge(N);
        dryCopy[c].enlarge(PREPARED_BLOCK);
    }

    load(path, rate);
}

// Each stage runs only while fault still says loaded, and one place at the end logs and reports
// the failure. If reading fails before prepare() runs, the impulse prepared earlier stays in use.
template <typename T, int k, int L, int N>
bool qwxcFFTConvolver<T, k, L, N>::load(const wxString& path, float rate) {
    // Boxes asked for while loading (ours and the wave reader's) are posted: the
    // owner holds the engine lock here.
    qwxPostMessagesHere post;
    qwxImpulseFault fault = qwxImpulseIsSpecialFile(path) ? QWX_IMPULSE_NOT_FILE : QWX_IMPULSE_LOADED;
    int detail = 0;
    if (fault == QWX_IMPULSE_LOADED) {
        qwxmmFileHandling file(path, QWX_CONTAINER_RIFF, false);
        if (!file.IsOpened()) {
            fault = qwxImpulseOpenFault(path);
        } else {
            qwxImpulseSamples samples;
            fault = qwxReadImpulseSamples(file, rate, kMaxImpulseFrames, samples, detail);
            if (fault == QWX_IMPULSE_LOADED) {
                TKLLOG(TKL_LOG_VERBOSE, "Loading impulse file with %d impulses.", samples.frames);
                // The mix-down engine prepares from an exact widening of the samples.
                const bool used = qwxUseImpulseSamplesAs<T>(samples, [&](T* data) {
                    prepare(data, samples.frames, samples.channels, float(samples.fileRate), rate);
                });
                if (!used) fault = QWX_IMPULSE_NO_SAMPLES;
                // After a successful read the sample array belongs to this function, whether or
                // not prepare() could use it.
                delete[] samples.data;
            }
        }
    }
    if (fault != QWX_IMPULSE_LOADED) {
        TKLLOG(TKL_LOG_ERROR, "Could not load file %s", path.utf8_string().c_str());
        qwxReportImpulseFault(path, fault, detail);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- preparation

template <typename T, int k, int L, int N>
void qwxcFFTConvolver<T, k, L, N>::normalizeImpulses(T* x, int n) {
    // Scales one channel to an rms of -55 dB, about 0.00178: an rms of 0.0178 gets a gain of 0.1.
    // Each channel is scaled by its own rms, so the level difference between left and right is not
    // kept.
    if (n <= 0 || !x) return;
    T peak = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
        const T a = std::fabs(x[i]);
        if (a > peak) peak = a;
        squares += x[i] * x[i];
    }
    const T rms = std::sqrt(squares / T(n));
    // Guards the division below. The rms can be zero even with a nonzero peak, when the squares of
    // very small samples underflow.
    if (peak == T(0) || rms == T(0)) return;
    const T gain = T(std::exp(-55.0f / float(QWX_DB_PER_NEPER))) / rms;
    for (int i = 0; i < n; ++i) x[i] *= gain;
}

template <typename T, int k, int L, int N>
void qwxcFFTConvolver<T, k, L, N>::dropImpulse() {
    // The lists hold pointers into the spectra storage, so they are emptied together with it. A
    // count of zero makes processWet() deliver silence.
    partitionCount = 0;
    for (int c = 0; c < 2; ++c) {
        impulseList[c].clear();
        inputList[c].clear();
        impulseSpectra[c].release();
        inputSpectra[c].release();
    }
}

// Rebuilds the partitions from interleaved samples. frames is also an output: it returns the
// length after trimming and conversion, or 0 when memory runs out.
template <typename T, int k, int L, int N>
void qwxcFFTConvolver<T, k, L, N>::prepare(const T* samples, int& frames, int channels, float fileRate,
                                           float rate) {
    TKL_SCOPE("qwxcFFTConvolver::prepare");
    for (int c = 0; c < 2; ++c) {
        samplePos[c] = 0;
        sampleIn[c].release();
        sampleOut[c].release();
        sampleIn[c].enlarge(HALF);
        sampleOut[c].enlarge(HALF);
    }
    if (frames < 0 || !samples) frames = 0;
    if (partitionWindow.capacity() < N) buildWindow();

    qwxSafeStorage<T> work[2];
    if (!work[0].enlarge(frames) || !work[1].enlarge(frames)) {
        TKLLOG(TKL_LOG_ERROR, "No memory for an impulse of %d samples", frames);
        // Carries on with an empty impulse, which still yields one partition, of zeros.
        frames = 0;
    }

    // As amplitudes, -32 dB is about 0.025 and -96 dB about 0.000016: the start is cut far more
    // eagerly than the decaying end.
    const float leading = std::exp(-32.0f / float(QWX_DB_PER_NEPER));
    const float trailing = std::exp(-96.0f / float(QWX_DB_PER_NEPER));

    if (frames > 0) {
        if (channels == 1) {
            for (int i = 0; i < frames; ++i) work[0][i] = work[1][i] = samples[i];
        } else if (channels == 2) {
            for (int i = 0; i < frames; ++i) {
                work[0][i] = samples[2 * i];
                work[1][i] = samples[2 * i + 1];
            }
        }
    }

    // Either channel passing the threshold ends the cut, and both are cut at the same places, so
    // left and right stay aligned in time.
    int s = 0;
    while (s < frames && !(std::fabs(work[0][s]) > T(leading) || std::fabs(work[1][s]) > T(leading))) ++s;
    int e = frames;
    while (e > s && !(std::fabs(work[0][e - 1]) > T(trailing) || std::fabs(work[1][e - 1]) > T(trailing))) --e;

    // When no sample passes the leading threshold, s equals frames, and trimming, conversion and
    // normalising are all skipped.
    if (s < e) {
        frames = e - s;
        TKLLOG(TKL_LOG_VERBOSE, "Triming impulse file to %d samples", frames);
        work[0].move(s, 0, frames);
        work[1].move(s, 0, frames);

        if (frames > 3) {
            // A rate pair taken from a file must not size an absurd impulse.
            const int room = qwxImpulseInputFor(QWX_IMPULSE_MAX_CONVERTED, fileRate, rate);
            if (frames > room) frames = room;
            qwxResample<T, k> resampler;
            resampler.sourceRate = fileRate;
            resampler.targetRate = rate;
            int n0 = frames, n1 = frames;
            resampler.resampleBlock(work[0], frames, n0);
            resampler.resampleBlock(work[1], frames, n1);
            // The shorter result counts, so that every index below frames is valid in both
            // channels.
            frames = n0 < n1 ? n0 : n1;
            if (frames > QWX_IMPULSE_MAX_CONVERTED) frames = QWX_IMPULSE_MAX_CONVERTED;
        }
        normalizeImpulses(work[0].data(), frames);
        normalizeImpulses(work[1].data(), frames);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i) work[c][i] = qwxFlush(work[c][i]);
    }

    dropImpulse();
    // One more than the number of full partitions, so the last holds the remainder or only zeros.
    // With HALF = 256, 600 taps give 3 partitions and 512 taps also give 3.
    const int P = frames / HALF + 1;
    for (int c = 0; c < 2; ++c) {
        if (!impulseSpectra[c].enlarge(P * N) || !inputSpectra[c].enlarge(P * N)) {
            TKLLOG(TKL_LOG_ERROR, "No memory for %d partitions", P);
            dropImpulse();
            frames = 0;
            return;
        }
    }
    for (int c = 0; c < 2; ++c)
        for (int p = 0; p < P; ++p) {
            // Slots are N apart in one block per channel. Impulse slots stay in time order, while
            // streaming reorders the input slots.
            impulseList[c].push_back(impulseSpectra[c].data() + size_t(p) * N);
            inputList[c].push_back(inputSpectra[c].data() + size_t(p) * N);
        }
    partitionCount = P;

    // Dividing by N undoes the gain of a forward and inverse transform pair. The rate factor
    // offsets the number of taps, which grows with the rate while their rms is fixed: it is 0.5 at
    // 44100 Hz and 0.25 at 88200 Hz.
    const T scale = T(22050.0 / double(rate) / double(N));
    qwxSafeStorage<T> frame(N);
    for (int c = 0; c < 2; ++c) {
        int p = 0;
        for (T* slot : impulseList[c]) {
            const int first = p * HALF;
            for (int i = 0; i < N; ++i) {
                // Reads N taps from first on, but the window blanks the second half, which belongs
                // to the next partition.
                const T x = first + i < frames ? work[c][first + i] : T(0);
                frame[i] = x * partitionWindow[i] * scale;
            }
            if (fft) fft->forward(frame.data(), slot);
            ++p;
        }
    }
}

// Takes finished taps as they are: no trimming, conversion or normalising, and both channels have
// count taps. The old impulse goes first, so after a false return nothing is prepared and the wet
// signal is silent.
template <typename T, int k, int L, int N>
bool qwxcFFTConvolver<T, k, L, N>::prepareTaps(const T* left, const T* right, int count) {
    dropImpulse();
    if (!left || !right || count <= 0 || !fft || !fft->ok() || !frameScratch.enlarge(N)) return false;
    // Rounds up without a spare partition: with HALF = 256, 512 taps give 2 and 513 give 3.
    const int P = (count + HALF - 1) / HALF;
    for (int c = 0; c < 2; ++c) {
        if (!impulseSpectra[c].enlarge(P * N) || !inputSpectra[c].enlarge(P * N)) {
            dropImpulse();
            return false;
        }
    }
    // Only the transform pair's gain is undone, so the taps keep their own level at any rate.
    const T scale = T(1) / T(N);
    T* frame = frameScratch.data();
    for (int c = 0; c < 2; ++c) {
        const T* taps = c == 0 ? left : right;
        for (int p = 0; p < P; ++p) {
            T* slot = impulseSpectra[c].data() + size_t(p) * N;
            T* history = inputSpectra[c].data() + size_t(p) * N;
            // A zero spectrum stands for silence before the first input.
            zero(history, sizeof(T) * N);
            for (int i = 0; i < N; ++i) {
                const int at = p * HALF + i;
                frame[i] = i < HALF && at < count ? taps[at] * scale : T(0);
            }
            fft->forward(frame, slot);
            impulseList[c].push_back(slot);
            inputList[c].push_back(history);
        }
    }
    partitionCount = P;
    return true;
}

// ---------------------------------------------------------------- streaming

template <typename T, int k, int L, int N>
void qwxcFFTConvolver<T, k, L, N>::addStreamChunk(const T* source, int channel, int) {
    // Turns the next HALF inputs, zero-padded to N, into the newest input spectrum. source must
    // hold HALF samples.
    if (!frameScratch.enlarge(N)) return;
    T* scratch = frameScratch.data();
    zero(scratch, sizeof(T) * N);
    std::memcpy(static_cast<void*>(scratch), source, sizeof(T) * HALF);
    std::list<T*>& history = inputList[channel];
    if (history.empty()) return;
    // The oldest slot becomes the newest: the node moves, nothing is allocated.
    history.splice(history.begin(), history, std::prev(history.end()));
    // Overwrites the spectrum that has aged past the last partition. With three slots in the order
    // a, b, c, the list is now c, a, b and c takes the new input.
    fft->forward(scratch, history.front());
}

// Pairs partition p of the impulse with the input from p steps ago, so addStreamChunk() must have
// run for this step. output receives N samples.
template <typename T, int k, int L, int N>
void qwxcFFTConvolver<T, k, L, N>::compose(T* output, int channel) {
    if (!frameScratch.enlarge(N)) return;
    T* acc = frameScratch.data();
    auto h = impulseList[channel].begin();
    auto x = inputList[channel].begin();
    const auto hEnd = impulseList[channel].end();
    const auto xEnd = inputList[channel].end();
    // Two partitions a pass over the bins: each bin still adds them one after
    // the other, newest input first, with half the accumulator's traffic.
    zero(acc, sizeof(T) * N);
    while (h != hEnd && x != xEnd) {
        const T* x0 = *x++;
        const T* h0 = *h++;
        // An odd number of partitions ends with a single pass: five run as 2, 2 and 1.
        const bool two = h != hEnd && x != xEnd;
        const T* x1 = two ? *x++ : nullptr;
        const T* h1 = two ? *h++ : nullptr;
        qwxSpectrumAdd(acc, HALF, x0, h0, x1, h1);
    }
    fft->inverse(acc, output);
}

// Replaces the block by its wet signal, N samples late at the rate the FIFOs run at. Both channels
// must be called with the same channelCount, since each change of it clears the input history.
template <typename T, int k, int L, int N>
void qwxcFFTConvolver<T, k, L, N>::processWet(T* block, int count, int channel, int channelCount) {
    if (channel < 0 || channel > 1) return;
    if (channelCount != fifoChannels) {
        for (int c = 0; c < 2; ++c) zero(inputSpectra[c].data(), sizeof(T) * size_t(inputSpectra[c].capacity()));
        // Going from two channels to one keeps the FIFOs and their timing; going from one to two
        // lays both out afresh, so the channels start level.
        if (fifoChannels <= 0 || (fifoChannels == 1 && channelCount == 2)) layOutFifos();
        fifoChannels = channelCount;
        fadeIn[0] = fadeIn[1] = 0;
    }
    if (count <= 0 || !block) return;

    const bool half = settings.halfRate;
    // From here c counts samples at the wet path's rate; block holds that many until the
    // upsampling at the end restores count.
    const int c = half ? halfRateSampler.sampleDown2(block, count, channel) : count;
    if (!blockOut[channel].enlarge(N)) return;
    qwxFifo<T>& in = inFifo[channel];
    qwxFifo<T>& out = outFifo[channel];
    in.write(block, c);

    // Without a prepared impulse the steps still run, so the timing holds, but
    // nothing is added: the wet signal is silence.
    const bool prepared = partitionCount > 0 && fft && fft->ok() && !inputList[channel].empty();
    T* step = blockOut[channel].data();
    // A short block may run no step and a long one several; up to HALF - 1 inputs wait for the
    // next call.
    while (in.count() >= HALF) {
        if (prepared) {
            addStreamChunk(in.data(), channel, HALF);
            in.read(nullptr, HALF);
            compose(step, channel);
        } else {
            in.read(nullptr, HALF);
        }
        if (!out.write(nullptr, HALF) || out.count() < N) break;
        if (prepared) {
            // The frame covers the newest N places: its first half adds to the second half of the
            // previous step's frame, and its second half fills the places just appended.
            T* __restrict tail = out.data() + (out.count() - N);
            const T* __restrict add = step;
            for (int i = 0; i < N; ++i) tail[i] += add[i];
        }
    }
    if (!out.read(block, c)) zero(block, sizeof(T) * size_t(c));
    if (half) halfRateSampler.sampleUp2(block, count, c, channel);
}

// Handles at most two channels and leaves further ones as they are. The dry part is not delayed,
// while the wet part arrives late by the latency of processWet().
template <typename T, int k, int L, int N>
int qwxcFFTConvolver<T, k, L, N>::process(T** channels, int count, int channelCount) {
    if (channelCount <= 0 || !channels) return channelCount;
    const int n = channelCount < 2 ? channelCount : 2;
    for (int i = 0; i < n; ++i) {
        T* data = channels[i];
        if (!data) continue;
        const int m = count > 0 ? count : 0;
        if (m > 0) {
            // Without room for the dry copy the channel passes through unprocessed.
            if (!dryCopy[i].enlarge(m)) continue;
            std::memcpy(static_cast<void*>(dryCopy[i].data()), data, sizeof(T) * size_t(m));
        }
        processWet(data, count, i, channelCount);
        const T* dry = dryCopy[i].data();
        const float wet = wetGain, keep = dryGain;
        // The mix is formed in single precision in both engines.
        for (int j = 0; j < m; ++j) data[j] = T(float(data[j]) * wet + float(dry[j]) * keep);
    }
    return channelCount;
}

// Sample-by-sample form, returning the wet signal alone. It gathers HALF inputs before each block
// run, so its latency is HALF above the block form's: 768 samples for N = 512 without half rate.
template <typename T, int k, int L, int N>
T qwxcFFTConvolver<T, k, L, N>::processWet(T sample, int channel, int channelCount) {
    if (!this->active) return T(0);
    if (channel < 0 || channel > 1) return T(0);
    // Not prepared (no impulse ever loaded): nothing to collect into.
    if (sampleIn[channel].capacity() < HALF || sampleOut[channel].capacity() < HALF) return T(0);
    // The input ramps up by 0.001 a sample, reaching full level after about 1000 samples, so a
    // start in the middle of a sound does not click.
    T& g = fadeIn[channel];
    if (g < T(1))
        g = T(double(g) + 0.001);
    else
        g = T(1);
    int& pos = samplePos[channel];
    sampleIn[channel][pos] = sample * g;
    // Read before the batch below runs, which overwrites sampleOut with the next HALF outputs.
    const T y = T(wetGain) * sampleOut[channel][pos];
    if (++pos >= HALF) {
        processWet(sampleIn[channel].data(), HALF, channel, channelCount);
        std::memcpy(static_cast<void*>(sampleOut[channel].data()), sampleIn[channel].data(), sizeof(T) * HALF);
        pos = 0;
    }
    return y;
}

// Clears the audio but not the FIFO counts, the sample positions or the impulse spectra, so the
// latency holds and streaming can go on without a new setup().
template <typename T, int k, int L, int N>
void qwxcFFTConvolver<T, k, L, N>::silenceBuffers() {
    for (int c = 0; c < 2; ++c) {
        zero(sampleIn[c].data(), sizeof(T) * size_t(sampleIn[c].capacity()));
        zero(sampleOut[c].data(), sizeof(T) * size_t(sampleOut[c].capacity()));
        zero(inputSpectra[c].data(), sizeof(T) * size_t(inputSpectra[c].capacity()));
        zero(inFifo[c].data(), sizeof(T) * size_t(inFifo[c].capacity()));
        zero(outFifo[c].data(), sizeof(T) * size_t(outFifo[c].capacity()));
        fadeIn[c] = 0;
    }
}

template class Vw_fftconv<float, 0>;
template class Vw_fftconv<double, 1>;
// The member templates are defined in this source file, so every pair createReverb() can select
// needs its instance here; a new radix needs a line here and a case there.
#define QWX_FFTCONV_INSTANCES(T, k)                   \
    template class qwxcFFTConvolver<T, k, 7, 128>;    \
    template class qwxcFFTConvolver<T, k, 8, 256>;    \
    template class qwxcFFTConvolver<T, k, 9, 512>;    \
    template class qwxcFFTConvolver<T, k, 10, 1024>;  \
    template class qwxcFFTConvolver<T, k, 11, 2048>;  \
    template class qwxcFFTConvolver<T, k, 12, 4096>;  \
    template class qwxcFFTConvolver<T, k, 13, 8192>;  \
    template class qwxcFFTConvolver<T, k, 14, 16384>;
QWX_FFTCONV_INSTANCES(float, 0)
QWX_FFTCONV_INSTANCES(double, 1)
