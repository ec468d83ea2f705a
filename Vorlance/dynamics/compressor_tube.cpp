#include "Vorlance/dynamics/compressor_tube.h"

#include <type_traits>

#include "Vorlance/dynamics/DynamicsPanels.h"
#include "circuits/qwxcTubeLanes.h"
#include "filters/qwxcSectionCascade.h"
#include "filters/qwxcSectionLanes.h"
#include "qwxStorage/qwxTargetClones.h"

template <typename T, int k>
compressor_tube<T, k>::compressor_tube(qwxcGenericNative<T, k>* owner)
    : VlxRmsDynamics<compressor_tube<T, k>, PRESET_COMPRESSOR_TUBE, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void compressor_tube<T, k>::writeDefaults() {
    PRESET_COMPRESSOR_TUBE& p = this->preset;
    p.attackMs = 10.0f;
    p.releaseMs = 100.0f;
    p.thresholdDb = -24.0f;
    p.compression = 4.0f;
    for (TUBE_SET* t : {&p.inputTube, &p.outputTube}) {
        qwxcTube3<T, k>::loadTemplate(1, *t);  // 12AX7 triode
        t->vpp = 450.0f;
        t->clipSoftness = 1.0f;
        t->ck = 0.01f;
        t->rg = 1.0f;
    }
    p.outputTube.character = 2;  // "Bright"
    p.outputTube.cathodeUnbypassed = true;
    p.outputTube.headroomDb = -16.0f;
    qwxcTransformer<T, k>::loadTemplate(3, p.transformer);
    p.saturation = 0.0f;
    p.bassCut = true;
    p.volumeDb = 0.0f;
}

template <typename T, int k>
void compressor_tube<T, k>::applyParam(int id, float v) {
    if (this->applyRmsParam(id, v)) return;
    switch (id) {
        case VLX_PARAM_SATURATION: {
            // Kept to its range, so the drive and its inverse stay positive and finite.
            const float s = v < 0.0f ? 0.0f : v > 10.0f ? 10.0f : v;
            drive = T(s + 0.1f);
            driveCompensation = T(1) / drive;
            return;
        }
        case VLX_PARAM_BASS_CUT: sideChainFilter.setFreq(T(v != 0.0f ? kBassCutHz : kNoBassCutHz)); return;
        case VLX_PARAM_EFFECT_OUTPUT_LEVEL: this->outputGain = vlxLevelGain<T>(v + 12.0f); return;
        default: return;
    }
}

template <typename T, int k>
void compressor_tube<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(this->compressor, inputStage, outputStage, outputTransformer, sideChainFilter);
    PRESET_COMPRESSOR_TUBE& p = this->preset;
    const float sr = this->getSampleRate();
    // The stages never hold the record itself. Both run the triode step: a type that is
    // no triode (a pentode's, or a word naming none) would build a pentode's table and
    // output gain, some thousand times a triode's, so that stage passes its input
    // through, as a stage with no template does.
    for (qwxcTube3<T, k>* stage : {&inputStage, &outputStage}) {
        TUBE_SET copy = stage == &inputStage ? p.inputTube : p.outputTube;
        if (!qwxcTube3<T, k>::isTriode(int(copy.tubeType))) {
            qwxcTube3<T, k>::loadTemplate(1, copy);
            copy.disabled = true;
        }
        stage->setup(sr, &copy);
    }
    outputTransformer.setup(T(sr), &p.transformer, false, 1.0f);
    sideChainFilter.setupHP(T(sr), T(kNoBassCutHz), T(0.5f));
    this->paramToCore(VLX_PARAM_BASS_CUT, bool(p.bassCut));
    this->resend(VLX_PARAM_SATURATION);
    vlxRmsPrepare(this->compressor, T(sr), float(p.attackMs), float(p.releaseMs), float(p.thresholdDb),
                  float(p.compression));
    this->resend(VLX_PARAM_EFFECT_OUTPUT_LEVEL);
}

namespace {

// processSamples's work; built into each of the load-time clones below.
template <typename T, int k>
__attribute__((always_inline)) inline void runStages(compressor_tube<T, k>& c, T* const* x, int n, int count) {
    const T dc = T(SimpleComp<T, k>::DC);
    const T d = c.drive, dk = c.driveCompensation, g = c.outputGain;
    qwxcTube3<T, k>& inputStage = c.inputStage;
    qwxcTube3<T, k>& outputStage = c.outputStage;
    // The grid filters in vector lanes, two samples apart in single precision; four
    // doubles fill two registers of the base instruction set, and the section
    // cascade runs them one after the other.
    typedef
        typename std::conditional<std::is_same<T, float>::value, qwxcSectionLanes, qwxcSectionCascade<T, k>>::type Grid;
    typedef typename Grid::Stage Stage;
    const Stage inputGrid[3] = {
        {&inputStage.characterIn, true}, {&inputStage.bypassShelf, false}, {&inputStage.millerFilter2, false}};
    const Stage outputGrid[3] = {
        {&outputStage.characterIn, true}, {&outputStage.bypassShelf, false}, {&outputStage.millerFilter2, false}};
    Grid cascadeIn, cascadeOut;
    // A sample's path through both stages, the detector and the transformer is far
    // longer than any one stage's own recursion, so each stage runs over a piece
    // before the next, and the samples of a piece overlap. The output stage runs
    // one piece behind the input stage, in the same loop, so that the two stages'
    // recursions, each waiting only on its own last sample, overlap as well. The
    // stages share no state and each takes its samples in order: the same values.
    constexpr int kPiece = 32;
    T a[2][kPiece], gain[kPiece], meanSquare[kPiece];
    bool restart[kPiece];
    const int right = n - 1;
    typedef typename qwxcGenfilter<T, k>::FirstSection Detector;
    // Through the output stage and the transformer, and through the detector.
    for (int done = 0, ready = 0; done < count;) {
        const int m = count - ready < kPiece ? count - ready : kPiece;  // the input stage's piece
        const int lag = ready - done;                                   // the output stage's
        int detected = 0;                                               // the piece's samples the detector has taken
        for (int ch = 0; ch < n; ++ch) {
            T gridIn[kPiece], gridOut[kPiece];
            const T* in = x[ch] + ready;
            for (int i = 0; i < m; ++i) gridIn[i] = qwxFlush(in[i] * d);
            T* b = a[ch];
            for (int i = 0; i < lag; ++i) gridOut[i] = qwxFlush(b[i] * gain[i] * d);
            if (m > 0) cascadeIn.load(inputGrid, ch);
            if (lag > 0) cascadeOut.load(outputGrid, ch);
            if constexpr (std::is_same<T, float>::value) {
                if (m == lag) {
                    // Both stages' grid filters as two pipelines in one loop.
                    Grid::processPair(cascadeIn, gridIn, gridIn, cascadeOut, gridOut, gridOut, m);
                } else {
                    cascadeIn.process(gridIn, gridIn, m);
                    cascadeOut.process(gridOut, gridOut, lag);
                }
            } else {
                cascadeIn.process(gridIn, gridIn, m);
                cascadeOut.process(gridOut, gridOut, lag);
            }
            if (m > 0) cascadeIn.store(inputGrid, ch);
            if (lag > 0) cascadeOut.store(outputGrid, ch);
            T* out = x[ch] + done;
            const int both = m < lag ? m : lag;
            int i = 0;
            if constexpr (std::is_same<T, float>::value) {
                // Both stages' plate recursions in the lanes of one vector, their
                // state in locals over the piece.
                if (both > 0 && qwxcTriodeLanes::ready(inputStage, outputStage)) {
                    qwxcTriodeLanes plates(inputStage, outputStage, ch, 1.0f);
                    if (!right) {
                        // One channel: the detector's power in the same loop, its own
                        // recursion beside the stages'.
                        Detector h = c.sideChainFilter.firstSection(0);
                        T ms = c.compressor.meanSquare;
                        const T msCoef = c.compressor.meanSquareDetector.coef;
                        for (; i < both; ++i) {
                            float yIn, yOut;
                            if (!plates.step(gridIn[i], gridOut[i], yIn, yOut)) break;
                            b[i] = yIn * dk;
                            const T s0 = h(b[i]);
                            gain[i] = s0 * s0 + s0 * s0 + dc;
                            meanSquare[i] = vlxRmsMeanSquare<T, k>(ms, msCoef, gain[i], restart[i]);
                            out[i] = yOut * dk;
                        }
                        c.compressor.meanSquare = ms;
                        c.sideChainFilter.put(h, 0);
                        detected = i;
                    } else {
                        for (; i < both; ++i) {
                            float yIn, yOut;
                            if (!plates.step(gridIn[i], gridOut[i], yIn, yOut)) break;
                            b[i] = yIn * dk;
                            out[i] = yOut * dk;
                        }
                    }
                    plates.store();
                }
            }
            for (; i < both; ++i) {
                out[i] = outputStage.triodeFromGrid(gridOut[i], T(1), ch) * dk;
                b[i] = inputStage.triodeFromGrid(gridIn[i], T(1), ch) * dk;
            }
            for (int j = i; j < lag; ++j) out[j] = outputStage.triodeFromGrid(gridOut[j], T(1), ch) * dk;
            // The transformer after the output stage's piece, over its samples in order.
            c.outputTransformer.processFullSupply(out, lag, ch, g);
            for (int j = i; j < m; ++j) b[j] = inputStage.triodeFromGrid(gridIn[j], T(1), ch) * dk;
        }
        // The detector's power, then its gains, for the input stage's piece.
        // Its high pass's state in locals over the piece.
        Detector h0 = c.sideChainFilter.firstSection(0);
        if (right) {
            Detector h1 = c.sideChainFilter.firstSection(1);
            for (int i = 0; i < m; ++i) {
                const T s0 = h0(a[0][i]);
                const T s1 = h1(a[1][i]);
                gain[i] = s0 * s0 + s1 * s1 + dc;
            }
            c.sideChainFilter.put(h1, 1);
        } else {
            for (int i = detected; i < m; ++i) {
                const T s0 = h0(a[0][i]);
                gain[i] = s0 * s0 + s0 * s0 + dc;
            }
        }
        c.sideChainFilter.put(h0, 0);
        if (detected > 0) {
            // The stages' loop took the mean squares of its frames; the rest's here.
            T ms = c.compressor.meanSquare;
            const T msCoef = c.compressor.meanSquareDetector.coef;
            for (int i = detected; i < m; ++i) meanSquare[i] = vlxRmsMeanSquare<T, k>(ms, msCoef, gain[i], restart[i]);
            c.compressor.meanSquare = ms;
            vlxRmsGainsOfMeanSquares(c.compressor, meanSquare, restart, gain, m);
        } else {
            vlxRmsGains(c.compressor, gain, gain, m);
        }
        done = ready;
        ready += m;
    }
}

// Wider vector units picked at load time: the same operations in the same order,
// no fused multiply-adds, so the same values.
VLX_CLONES __attribute__((flatten)) void compressorTubeRun(compressor_tube<float, 0>& c, float* const* x, int n,
                                                           int count) {
    runStages(c, x, n, count);
}
VLX_CLONES __attribute__((flatten)) void compressorTubeRun(compressor_tube<double, 1>& c, double* const* x, int n,
                                                           int count) {
    runStages(c, x, n, count);
}

}  // namespace

template <typename T, int k>
void compressor_tube<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    const int n = channelCount == 1 ? 1 : 2;
    T* x[2] = {channels[0].data(), n == 2 ? channels[1].data() : nullptr};
    compressorTubeRun(*this, x, n, count);
}

template <typename T, int k>
int compressor_tube<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_COMPRESSOR_TUBE& p = this->preset;
    d->addTweak(&p.inputTube, "Input stage", &inputStage, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.outputTube, "Output stage", &outputStage, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.transformer);
    return 1;
}

template <typename T, int k>
qwxModulePanel* compressor_tube<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) compressor_tube_gui(editor, this, this->engine, position);
}

void compressor_tube_register(qwxModuleCoreList& registry) { vlxRegisterModule<compressor_tube>(registry); }

template class compressor_tube<float, 0>;
template class compressor_tube<double, 1>;
