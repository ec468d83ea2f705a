/*
 * Runs a two-channel preamplifier over chunks of samples: the input stage, a shared front, one of
 * two V1B triodes, then a clean or a lead branch, both ending in the same reverb mix and two
 * closing filters. The stages are members addressed by the channel index and carry their state
 * from call to call, so chunks have to run in time order. OnPrepare readies them before audio
 * runs, and setupTweakableList offers the stages and their preset records for editing.
 */
#include "Vorlance/amp/pre_ostrelEmberon.h"

#include <new>

#include "Vorlance/amp/LumenEmberonPanels.h"
#include "filters/qwxFlush.h"
#include "qwxStorage/qwxTargetClones.h"

template <typename T, int k>
pre_ostrelEmberon<T, k>::pre_ostrelEmberon(qwxcGenericNative<T, k>* owner) : Preamp(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void pre_ostrelEmberon<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    // The order matters: applyParams comes last, so it has the final word on anything the two
    // calls before it also set.
    this->preparePreamp();
    this->replayLevels();
    this->applyParams();
}

namespace {
// Bounds the stack buffer in processSamples and is handed to the front as a template argument. A
// block of 150 samples runs as 64, 64 and 22.
constexpr int kChunk = 64;

// The front over a chunk, built for AVX2 too.
template <typename T, int k>
VLX_CLONES __attribute__((flatten)) void preFront(pre_ostrelEmberon<T, k>& m, const T* s, T* v, int n, int c) {
    // The flatten attribute asks the compiler to inline the calls made here, so the front's work
    // is built inside each clone instead of being called as ordinary code.
    emberon::front<kChunk>(m, m.stageV1A, s, v, n, c, [](T x) { return qwxFlush(T(x * 0.95f)); });
}
}  // namespace

// No stage hangs on a supply, so each part runs over a chunk before the next.
template <typename T, int k>
void pre_ostrelEmberon<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (count <= 0 || channelCount <= 0) return;
    // Channels past the second are left untouched, and the reverb is given the reduced count.
    if (channelCount > 2) channelCount = 2;
    // These factors are formed in double precision in both engines.
    const double cleanSecond = 0.855015 * 0.69095179032, send = 0.32 * 0.66,
                 merge = 0.242875949283;
    T v[kChunk];
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            const int n = count - at < kChunk ? count - at : kChunk;
            T* const s = samples + at;
            this->ioStage.process_input_block(s, n, c);
            preFront(*this, s, v, n, c);
            // Clean wins over the gain boost: only a boosted lead channel takes the capped triode
            // and L6. The pair not chosen is not run, so its state stands still until it is
            // selected again.
            if (this->isClean || !this->isGainBoost)
                for (int i = 0; i < n; ++i) v[i] = this->stageV1BNoCap.process_triode(v[i], T(1), c);
            else
                for (int i = 0; i < n; ++i)
                    v[i] = this->L6.inline_process_1st_denorm(this->stageV1BCap.process_triode(v[i], T(1), c), c);
            for (int i = 0; i < n; ++i) {
                const T x = v[i];
                T y;
                if (this->isClean) {
                    // The product is formed in double and rounded once to T; the factor comes to
                    // about 0.5908.
                    y = T(double(this->C5.inline_process_1st_denorm(x, c)) * cleanSecond);
                } else {
                    y = this->L7.inline_process_1st_denorm(x, c);
                    y = this->L9.inline_process_1st_denorm(this->L8.inline_process_1st_denorm(y, c), c);
                    y = this->L11.inline_process_1st_denorm(this->L10.inline_process_1st_denorm(y, c), c);
                    const T g = this->stageV2A.process_triode(y, T(1), c);
                    // The gate gets V2A's output for both sample arguments, so it is driven by no
                    // other point of the chain.
                    y = this->L12.inline_process_1st_denorm(this->gate.process(g, g, c), c);
                    y = this->stageV2B.process_triode(y, T(1), c);
                    y = this->L14.inline_process_1st_denorm(this->L13.inline_process_1st_denorm(y, c), c);
                    y = this->leadToneStack.inline_process(y, c);
                    y = this->L17.inline_process_1st_denorm(
                        this->L16.inline_process_1st_denorm(this->L15.inline_process_1st_denorm(y, c), c), c);
                    // This 0.66 is rounded to float even in the double engine, unlike the factors
                    // formed in double above.
                    y = y * this->leadDivider * T(0.66f);
                }
                // Only the send is scaled by 0.2112; the dry sample joins the wet one at full
                // level before the merge factor. All of channel 0's block passes through here
                // before channel 1 starts.
                const T w = this->reverb.wet(T(double(y) * send), c, channelCount);
                const T o = T(double(y + w) * merge);
                v[i] = qwxFlush(this->O2.inline_process_1st_denorm(this->O1.inline_process_1st_denorm(o, c), c));
            }
            // The output block sees the signal before outputGain, so the output level does not
            // change what it is given.
            this->ioStage.process_output_block(v, n, c);
            for (int i = 0; i < n; ++i) s[i] = v[i] * this->outputGain;
        }
    }
}

// Call order is the layout: tweaks added between two next() calls share a column, and next() moves
// on to the following one.
template <typename T, int k>
int pre_ostrelEmberon<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_PRE_OSTRELEMBERON& p = this->preset;
    auto arrow = [d] { d->addTweak("tweak_arrow_right.png", "", -1, -1); };
    auto next = [d] { d->currentColumn++; };
    d->addTweak(&p.tubeV1A, "Triode (V1A)", &this->stageV1A, 0, 0);
    next();
    d->addTweak("tweak_gain.png", "Clean Gain", -1, -1);
    arrow();
    next();
    arrow();
    d->addTweak(&p.tubeV1BNoCap, "Triode (V1B No Cap)", &this->stageV1BNoCap, 0, 0);
    d->addTweak(&p.tubeV1BCap, "Triode (V1B Cap)", &this->stageV1BCap, 0, 0);
    next();
    arrow();
    d->addTweak(&p.tubeV2A, "Triode (V2A)", &this->stageV2A, 0, 0);
    next();
    arrow();
    arrow();
    next();
    arrow();
    d->addTweak(&p.tubeV2B, "Triode (V2B)", &this->stageV2B, 0, 0);
    next();
    arrow();
    d->addTweak("tweak_gain.png", "Ultra & Crunch Volume", -1, -1);
    next();
    arrow();
    d->addTweak(&p.tubeV3A, "Triode (V3A)", &this->stageV3A, 0, 0);
    next();
    d->addTweak("tweak_add_2.png", "Channel merge", -1, -1);
    next();
    d->addTweak(&p.tubeV3B, "Triode (V3B)", &this->stageV3B, 0, 0);
    next();
    d->addTweak("tweak_gain.png", "Master Volume", -1, -1);
    next();
    d->addTweak(&p.outputStage, "Output stage", &this->stageOutput, 0, 0);
    next();
    d->addTweak(&p.powerSupply, &this->supply);
    d->addTweak(&p.outputTransformer);
    d->addTweak(&p.nfbAmount);
    d->addTweak(&p.signalIO, &this->ioStage);
    return 1;
}

template <typename T, int k>
qwxModulePanel* pre_ostrelEmberon<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // A failed allocation gives a null pointer instead of an exception, so the caller has to allow
    // for no panel.
    return new (std::nothrow) pre_ostrelEmberon_gui(editor, this, this->engine, position);
}

void pre_ostrelEmberon_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_ostrelEmberon>(registry); }

template class pre_ostrelEmberon<float, 0>;
template class pre_ostrelEmberon<double, 1>;
