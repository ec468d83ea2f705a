// Uniformly partitioned FFT convolution of one or two channels with an impulse
// response read from a wave file: partitions of N/2 samples padded to N, a
// frequency-domain delay line of input spectra, and overlap-add output FIFOs.
#pragma once

#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <type_traits>

#include <wx/string.h>

#include "filters/qwxQuickDoubleHalf.h"
#include "qwxConvolver/qwxcRealFFT.h"
#include "qwxStorage/qwxFifo.h"
#include "qwxStorage/qwxRecordFields.h"
#include "qwxStorage/qwxSafeStorage.h"

// Settings of one convolver inside its owner's preset.
struct FFT_CONVOLVER_SET {
    char fileName[256];  // NUL-ended within the field
    boolxe relative;     // fileName is relative to the base folder given to setup
    boolxe halfRate;     // the convolution runs at half the owner's rate
    float32le wetLin10;  // 0..10
    int32le spare;
    int32le reserved[16];
};
static_assert(sizeof(FFT_CONVOLVER_SET) == 336, "FFT_CONVOLVER_SET is 336 bytes");
static_assert(std::is_trivially_copyable<FFT_CONVOLVER_SET>::value, "FFT_CONVOLVER_SET is plain bytes");

template <typename T, int k>
class Vw_fftconv {
public:
    virtual ~Vw_fftconv() {}
    virtual int process(T** channels, int count, int channelCount) = 0;
    virtual T processWet(T sample, int channel, int channelCount) = 0;
    virtual void setup(float rate, FFT_CONVOLVER_SET* settings, const wxString& basePath) = 0;
    virtual void setWetLin10(float level) = 0;
    virtual void silenceBuffers() = 0;

    // 2^radix points for radix 8..14, 128 for anything else; the caller owns it.
    static Vw_fftconv* createReverb(int radix);
    static int suggestRadix(float rate, FFT_CONVOLVER_SET* settings);

    int32_t radix = 7;
    bool active = false;
};

template <typename T, int k, int L, int N>
class qwxcFFTConvolver : public Vw_fftconv<T, k> {
    static_assert(N == (1 << L) && L >= 7 && L <= 14, "N is 2^L, 128..16384");

public:
    enum { HALF = N / 2 };
    // Room made at set-up for blocks up to this length, so that steady streaming
    // of ordinary block sizes never allocates.
    enum { PREPARED_BLOCK = 8192 };

    qwxcFFTConvolver();
    ~qwxcFFTConvolver() override;
    qwxcFFTConvolver(const qwxcFFTConvolver&) = delete;
    qwxcFFTConvolver& operator=(const qwxcFFTConvolver&) = delete;

    int process(T** channels, int count, int channelCount) override;
    T processWet(T sample, int channel, int channelCount) override;
    void setup(float rate, FFT_CONVOLVER_SET* settings, const wxString& basePath) override;
    void setWetLin10(float level) override;
    void silenceBuffers() override;

    void processWet(T* block, int count, int channel, int channelCount);
    // The partitions of plain taps in time order, scaled only for the unscaled
    // inverse transform, and empty delay lines, for an owner that streams through
    // addStreamChunk and compose itself. False, with nothing prepared, without memory.
    bool prepareTaps(const T* left, const T* right, int count);
    void addStreamChunk(const T* source, int channel, int count);
    void compose(T* output, int channel);
    void prepare(const T* samples, int& frames, int channels, float fileRate, float rate);
    static void normalizeImpulses(T* samples, int count);

    FFT_CONVOLVER_SET settings;
    qwxQuickDoubleHalf<T, k> halfRateSampler;
    qwxSafeStorage<T> partitionWindow;
    qwxSafeStorage<T> frameScratch;
    T fadeIn[2];
    std::unique_ptr<qwxcRealFFT<T>> fft;
    int32_t samplePos[2];
    qwxSafeStorage<T> sampleIn[2];
    qwxSafeStorage<T> sampleOut[2];
    qwxFifo<T> inFifo[2];
    qwxSafeStorage<T> blockOut[2];
    qwxFifo<T> outFifo[2];
    int32_t partitionCount;
    qwxSafeStorage<T> impulseSpectra[2];
    qwxSafeStorage<T> inputSpectra[2];
    std::list<T*> impulseList[2];
    std::list<T*> inputList[2];
    int32_t fifoChannels;
    float wetGain;
    float dryGain;
    qwxSafeStorage<T> dryCopy[2];

private:
    void layOutFifos();
    void buildWindow();
    // Forgets the impulse partitions and the delay lines of both channels.
    void dropImpulse();
    // Reads the file and prepares it; false, with the user told why, when it cannot.
    bool load(const wxString& path, float rate);
};

#define QWX_FFTCONV_EXTERN(T, k)                                 \
    extern template class qwxcFFTConvolver<T, k, 7, 128>;        \
    extern template class qwxcFFTConvolver<T, k, 8, 256>;        \
    extern template class qwxcFFTConvolver<T, k, 9, 512>;        \
    extern template class qwxcFFTConvolver<T, k, 10, 1024>;      \
    extern template class qwxcFFTConvolver<T, k, 11, 2048>;      \
    extern template class qwxcFFTConvolver<T, k, 12, 4096>;      \
    extern template class qwxcFFTConvolver<T, k, 13, 8192>;      \
    extern template class qwxcFFTConvolver<T, k, 14, 16384>;
QWX_FFTCONV_EXTERN(float, 0)
QWX_FFTCONV_EXTERN(double, 1)
#undef QWX_FFTCONV_EXTERN
extern template class Vw_fftconv<float, 0>;
extern template class Vw_fftconv<double, 1>;
