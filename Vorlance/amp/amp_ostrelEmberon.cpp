/*
 * Runs a single-ended tube amplifier on top of a preamp base class that supplies the front stages,
 * their filters, the reverb and the supply. Each chunk passes the input bands and the linear front
 * as a block, then goes sample by sample from V1B to the output transformer, and last through the
 * output bands and gain. Two things tie successive samples together: the supply, which the output
 * stage drains, and feedbackSignal, which returns the transformer's signal to V3A. OnPrepare
 * settles the supply and tubes first and derives the loop gain from them.
 */
#include "Vorlance/amp/amp_ostrelEmberon.h"

#include <new>

#include "Vorlance/amp/LumenEmberonPanels.h"
#include "filters/qwxFlush.h"
#include "qwxStorage/qwxTargetClones.h"

template <typename T, int k>
amp_ostrelEmberon<T, k>::amp_ostrelEmberon(qwxcGenericNative<T, k>* owner) : Preamp(owner) {
    // The base and this class's own stages are constructed by the time the body runs.
    this->OnSetPreset(nullptr, 0);
}

// Handles the two knobs that belong to the feedback network and leaves the rest to the preamp. The
// knob fields alone change nothing audible; applyParams turns them into the network's settings, so
// it follows each assignment.
template <typename T, int k>
void amp_ostrelEmberon<T, k>::applyParam(int id, float v) {
    if (id == VLX_PARAM_AMP_PRESENCE) {
        presence.presenceKnob = T(v);
        presence.applyParams();
    } else if (id == VLX_PARAM_EMBERON_RESONANCE) {
        presence.resonanceKnob = T(v);
        presence.applyParams();
    } else {
        Preamp::applyParam(id, v);
    }
}

template <typename T, int k>
void amp_ostrelEmberon<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    // Covers only the parts this class adds and comes before any of them is set up.
    this->rebuild(driverShelf1, driverShelf2, transformer, presence);
    this->preparePreamp();
    PRESET_AMP_OSTRELEMBERON& p = this->preset;
    const T sr = T(this->getSampleRate());
    // The transformer's set-up reads the supply, so the supply must be ready by now.
    transformer.setup(sr, &p.outputTransformer, false, this->supply.getEffectivness());
    // The numbers are supply taps and have to match chainChunk: tap 2 for V3B, tap 3 for the
    // others listed. The 0.25 is the same factor chainChunk puts on the output tube's current;
    // changing one alone would settle the supply for a different load than it then sees.
    vlxSettleSingleEndedAtIdle(this->supply, this->stageOutput, T(0.25f), transformer,
                               {{&this->stageV1BCap, 3},
                                {&this->stageV1BNoCap, 3},
                                {&this->stageV2A, 3},
                                {&this->stageV2B, 3},
                                {&this->stageV3A, 3},
                                {&this->stageV3B, 2}});
    // The loop gain is computed from the output stage, V3A and V3B, so it has to wait until those
    // are settled.
    feedbackGain = T(emberonLoopGain(this->stageOutput, this->stageV3A, this->stageV3B, float(p.stageLevel),
                                     float(p.nfbAmount)));
    // Clears what the loop still holds from earlier audio, for both channels.
    feedbackSignal[0] = feedbackSignal[1] = 0;
    emberonPresenceNetwork(presence, sr);
    driverShelf1.setupHSm(sr, T(15), T(6.5f), T(0.5f));
    driverShelf2.setupHSm(sr, T(4000), T(-0.4f), T(0.5f));
    this->replayLevels();
    // The knobs are resent after the network has been set up for this sample rate, so that they
    // act on the new one.
    this->resend(VLX_PARAM_AMP_PRESENCE);
    this->resend(VLX_PARAM_EMBERON_RESONANCE);
    this->applyParams();
}

// V1B to the transformer, sample by sample over a chunk: every stage from V1B on
// hangs on the supply's taps, which the output stage moves each sample. pre holds
// V1B's input, post takes the transformer's output.
// The tubes read past their tables' ends inline: the cold call would clobber every
// vector register the chain keeps across it.
template <typename T, int k>
void amp_ostrelEmberon<T, k>::chainChunk(const T* pre, T* post, int n, int c, int channelCount) {
    // The clean path's level is folded into one factor of about 0.591. The reverb send is 0.2112,
    // and merge scales dry and wet together.
    const double cleanSecond = 0.855015 * 0.69095179032, send = 0.32 * 0.66, merge = 0.242875949283;
    auto& m = *this;
    for (int i = 0; i < n; ++i) {
        // Taps are read at the top of the sample and drained at its end, so the stages work from
        // the supply as the previous sample left it.
        const T s0 = m.supply.getTap(0, c);
        m.supply.getTap(1, c);
        const T s2 = m.supply.getTap(2, c);
        const T s3 = m.supply.getTap(3, c);
        T y = pre[i];
        // The boost counts only on the lead channel; clean takes the other version of V1B whatever
        // the boost switch says. L6 belongs to the boosted version and is skipped with it.
        if (!m.isClean && m.isGainBoost)
            y = m.L6.inline_process_1st_denorm(m.stageV1BCap.template process_triode_os<true>(y, s3, c), c);
        else y = m.stageV1BNoCap.template process_triode_os<true>(y, s3, c);
        if (m.isClean) {
            // Clean needs just one filter and a level here; V2A, the gate, V2B and the lead tone
            // stack are bypassed.
            y = T(double(m.C5.inline_process_1st_denorm(y, c)) * cleanSecond);
        } else {
            y = m.L9.inline_process_1st_denorm(m.L8.inline_process_1st_denorm(m.L7.inline_process_1st_denorm(y, c), c),
                                               c);
            y = m.L11.inline_process_1st_denorm(m.L10.inline_process_1st_denorm(y, c), c);
            const T g = m.stageV2A.template process_triode_os<true>(y, s3, c);
            // The gate gets V2A's output for both of its signal arguments, so it is driven by the
            // signal it acts on.
            y = m.L12.inline_process_1st_denorm(m.gate.process(g, g, c), c);
            y = m.stageV2B.template process_triode_os<true>(y, s3, c);
            y = m.L14.inline_process_1st_denorm(m.L13.inline_process_1st_denorm(y, c), c);
            y = m.leadToneStack.inline_process(y, c);
            y = m.L17.inline_process_1st_denorm(
                m.L16.inline_process_1st_denorm(m.L15.inline_process_1st_denorm(y, c), c), c);
            y = y * m.leadDivider * T(0.66f);
        }
        // The send scales only what enters the reverb; the dry signal joins at full level. With y
        // = 1 and no wet signal, mix is about 0.243.
        const T w = m.reverb.wet(T(double(y) * send), c, channelCount);
        const T mix = T(double(w + y) * merge);
        const T h = m.O2.inline_process_1st_denorm(m.O1.inline_process_1st_denorm(mix, c), c);
        // Closes the feedback loop with a delay of one sample: the value stored at the end of the
        // last sample goes through the presence and resonance network and is added at V3A's grid.
        const T f = presence.processPresenceResonance(feedbackSignal[c], c);
        feedbackSignal[c] = f;
        const T a = m.stageV3A.template process_triode_os<true>(f + h, s3, c);
        T d = m.stageV3B.template process_triode_os<true>(qwxFlush(T(double(a) * 0.98282)), s2, c);
        d = driverShelf2.inline_process_1st_denorm(driverShelf1.inline_process_1st_denorm(d, c), c);
        const T o = T(0.25f) * m.stageOutput.template process_pentode_os<true>(d, T(0), s0, c);
        // The current in o loads the supply and also drives the transformer. Draining and
        // recharging move the taps for the next sample, while the transformer still gets the s0
        // read above.
        m.supply.drain(o, c);
        m.supply.recharge(c);
        post[i] = qwxFlush(transformer.process(o, c, s0, feedbackSignal[c]));
        // Scaled here, ready for the next sample. Without the factor the loop would run at the
        // transformer's raw level.
        feedbackSignal[c] = qwxFlush(feedbackSignal[c] * feedbackGain);
    }
}

namespace {
// Sizes the stack buffers in processSamples and the front's block, so n must never exceed it.
constexpr int kChunk = 64;

// Built for AVX2 too, with the tubes' steps inlined so that they take its encoding.
template <typename M, typename T>
VLX_CLONES __attribute__((flatten)) void emberonChunk(M& model, const T* pre, T* post, int n, int c, int channelCount) {
    model.chainChunk(pre, post, n, c, channelCount);
}

// The front over a chunk, built for AVX2 too; V1A's grid input in double.
template <typename M, typename T>
VLX_CLONES __attribute__((flatten)) void emberonFront(M& m, const T* s, T* pre, int n, int c) {
    emberon::front<kChunk>(m, m.stageV1A, s, pre, n, c, [](T x) { return 0.95 * double(x); });
}
}  // namespace

template <typename T, int k>
void amp_ostrelEmberon<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Returns before any stage is touched, so an empty call leaves the filter, supply and feedback
    // state as it was.
    if (count <= 0 || channelCount <= 0) return;
    if (channelCount > 2) channelCount = 2;
    auto& m = *this;
    // V1A sits on a fixed supply level and the channel's filters before V1B are
    // linear: they run over a chunk first, so only the stages on the supply's taps,
    // which the output stage's current moves, go sample by sample.
    T pre[kChunk], post[kChunk];
    // A channel's whole buffer is finished before the next one starts; supply and feedback are
    // indexed by c. The capped channelCount travels down to the reverb.
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            // A buffer of 100 samples runs as 64 and then 36.
            const int n = count - at < kChunk ? count - at : kChunk;
            T* const s = samples + at;
            m.ioStage.process_input_block(s, n, c);
            emberonFront(*this, s, pre, n, c);
            emberonChunk(*this, pre, post, n, c, channelCount);
            m.ioStage.process_output_block(post, n, c);
            // The channel's buffer is overwritten only now, after the front has read its input
            // from it.
            for (int i = 0; i < n; ++i) s[i] = post[i] * m.outputGain;
        }
    }
}

template <typename T, int k>
int amp_ostrelEmberon<T, k>::setupTweakableList(tweakModuleDialog* d) {
    // Builds the dialog's columns in signal order, with pointers to this module's record and live
    // stages, which must stay valid while the dialog is open.
    PRESET_AMP_OSTRELEMBERON& p = this->preset;
    auto arrow = [d] { d->addTweak("tweak_arrow_right.png", "", -1, -1); };
    auto next = [d] { d->currentColumn++; };
    auto& m = *this;
    d->addTweak(&p.tubeV1A, "Triode (V1A)", &m.stageV1A, 0, 0);
    next();
    d->addTweak(&p.toneStackClean, "Clean tonestack", 0, -1, -1);
    arrow();
    next();
    // The gain entries are a picture and a caption without a record pointer, like the arrows.
    d->addTweak("tweak_gain.png", "Clean Gain", -1, -1);
    d->addTweak("tweak_gain.png", "Lead Gain", -1, -1);
    next();
    d->addTweak(&p.tubeV1BNoCap, "Triode (V1B No Cap)", &m.stageV1BNoCap, 0, 0);
    d->addTweak(&p.tubeV1BCap, "Triode (V1B Cap)", &m.stageV1BCap, 0, 0);
    next();
    arrow();
    d->addTweak(&p.tubeV2A, "Triode (V2A)", &m.stageV2A, 0, 0);
    next();
    arrow();
    d->addTweak(&p.tubeV2B, "Triode (V2B)", &m.stageV2B, 0, 0);
    next();
    arrow();
    d->addTweak(&p.toneStackLead, "Tonestack Lead", 0, -1, -1);
    next();
    arrow();
    d->addTweak("tweak_gain.png", "Lead gain", -1, -1);
    next();
    d->addTweak(&p.tubeV3A, "Triode (V3A)", &m.stageV3A, 0, 0);
    next();
    d->addTweak(&p.tubeV3B, "Triode (V3B)", &m.stageV3B, 0, 0);
    next();
    d->addTweak(&p.outputStage, "Output stage", &m.stageOutput, 0, 0);
    next();
    d->addTweak(&p.powerSupply, &m.supply);
    d->addTweak(&p.outputTransformer);
    d->addTweak(&p.nfbAmount);
    d->addTweak(&p.signalIO, &m.ioStage);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_ostrelEmberon<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // A failed allocation gives null rather than an exception.
    return new (std::nothrow) amp_ostrelEmberon_gui(editor, this, this->engine, position);
}

void amp_ostrelEmberon_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_ostrelEmberon>(registry); }

// These two sample types are the ones whose member bodies are emitted here; another one needs its
// own line.
template class amp_ostrelEmberon<float, 0>;
template class amp_ostrelEmberon<double, 1>;
