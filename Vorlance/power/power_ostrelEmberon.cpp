/*
 * Runs two triode stages, a coupling and a top shelf, a pentode output stage and a transformer,
 * sample by sample, with the supply sagging under the output. The transformer's feedback value is
 * kept per channel and enters the first triode through the presence and resonance network one
 * sample later. OnPrepare sets up the supply before the tubes, because they take their sag ratio
 * from it, and settles the chain at idle before any audio. applyParam changes the network knobs
 * and the output gain.
 */
#include "Vorlance/power/power_ostrelEmberon.h"

#include <new>

#include "Vorlance/amp/LumenEmberonPanels.h"
#include "filters/qwxFlush.h"


template <typename T, int k>
power_ostrelEmberon<T, k>::power_ostrelEmberon(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void power_ostrelEmberon<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_AMP_PRESENCE:
            presence.presenceKnob = T(v);
            // The new knob value has no effect on the network until applyParams has worked it in,
            // so the two lines belong together.
            presence.applyParams();
            break;
        case VLX_PARAM_EMBERON_RESONANCE:
            presence.resonanceKnob = T(v);
            presence.applyParams();
            break;
        // Any other id lands here and is taken as an output level. A new parameter needs its own
        // case, or it would overwrite outputGain.
        default: outputGain = T(lumenemberon::levelGain(v, 16.0f)); break;
    }
}

template <typename T, int k>
void power_ostrelEmberon<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, supply, stageV3A, stageV3B, couplingShelf, topShelf, stageOutput, transformer, presence);
    PRESET_POWER_OSTRELEMBERON& p = this->preset;
    const float rate = this->getSampleRate();
    const T sr = T(rate);
    io.samplerate = rate;
    io.refresh(&p.signalIO);
    supply.setup(sr, &p.powerSupply);
    const float dip = supply.getDipVoltage();
    // Written into the preset records before the three setup calls below are given them. The
    // stored sag ratios are replaced at each prepare.
    p.tubeV3A.sagRatio = dip;
    p.tubeV3B.sagRatio = dip;
    p.outputStage.sagRatio = dip;
    stageV3A.setup(rate, &p.tubeV3A);
    stageV3B.setup(rate, &p.tubeV3B);
    stageOutput.setup(rate, &p.outputStage);
    transformer.setup(sr, &p.outputTransformer, false, supply.getEffectivness());
    // Uses the same 0.25 and the same tap 2 for the second triode as processSamples does. Change
    // them in both places, or the chain would be settled at a different point from where it runs.
    vlxSettleSingleEndedAtIdle(supply, stageOutput, T(0.25f), transformer, {{&stageV3B, 2}});
    // A bypassed transformer leaves no feedback value: the loop is then open.
    transformerBypassed = int32_t(p.outputTransformer.type) == 0;

    // Computed from the three tube stages, so it must follow their setup.
    nfbGain = T(emberonLoopGain(stageOutput, stageV3A, stageV3B, float(p.stageLevel), float(p.nfbAmount)));
    // Drops the feedback left from an earlier run, so the first sample starts without it.
    kept[0] = kept[1] = 0;
    emberonPresenceNetwork(presence, sr);
    couplingShelf.setupHSm(sr, T(15), T(6.5f), T(0.5f));
    topShelf.setupHSm(sr, T(4000), T(-0.4f), T(0.5f));

    // The knobs are sent after emberonPresenceNetwork, so that the stored positions are applied to
    // the network just set up.
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    this->resend(VLX_PARAM_AMP_PRESENCE);
    this->resend(VLX_PARAM_EMBERON_RESONANCE);
}

template <typename T, int k>
void power_ostrelEmberon<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (count <= 0 || channelCount <= 0) return;
    // kept is cleared for two channels and indexed by channel below, so the count is limited to
    // two.
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int n = 0; n < count; ++n) {
            const T x = io.process_input(s[n], c);
            const T m = supply.getTap(0, c);
            supply.getTap(1, c);
            const T t2 = supply.getTap(2, c);
            supply.getTap(3, c);
            // kept still holds the feedback of the previous sample here, which gives the closed
            // loop the one-sample delay it needs to be computed in order.
            const T f = presence.processPresenceResonance(kept[c], c);
            const T in = qwxFlush(T(double(f) + double(x) * 0.17537));
            const T a = stageV3A.process_triode(in, T(1), c);
            const T b = qwxFlush(T(double(a) * 0.98282));
            const T d = stageV3B.process_triode(b, t2, c);
            const T g = topShelf.inline_process_1st_denorm(couplingShelf.inline_process_1st_denorm(d, c), c);
            const T o = stageOutput.process_pentode_os(g, T(0), m, c) * T(0.25f);
            // The supply is loaded with the output already scaled by 0.25 and recharged
            // afterwards. The transformer still gets m, the voltage from before the drain.
            supply.drain(o, c);
            supply.recharge(c);
            // The transformer writes its raw feedback into kept[c]; the next line scales it by
            // nfbGain for the following sample.
            const T y = qwxFlush(transformer.process(o, c, m, kept[c]));
            kept[c] = transformerBypassed ? T(0) : qwxFlush(kept[c] * nfbGain);
            s[n] = io.process_output(y, c) * outputGain;
        }
    }
}

template <typename T, int k>
int power_ostrelEmberon<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_POWER_OSTRELEMBERON& p = this->preset;
    // The dialog is given addresses inside this module, so they hold only while the module exists.
    // Each step of currentColumn starts the next column, four in all.
    d->addTweak(&p.tubeV3A, "Triode (V3A)", &stageV3A, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.tubeV3B, "Triode (V3B)", &stageV3B, 0, 0);
    d->addTweak("tweak_gain.png", "Master Volume", -1, -1);
    d->currentColumn++;
    d->addTweak(&p.outputStage, "Output stage", &stageOutput, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.powerSupply, &supply);
    d->addTweak(&p.outputTransformer);
    d->addTweak(&p.nfbAmount);
    d->addTweak(&p.signalIO, &io);
    return 1;
}

template <typename T, int k>
qwxModulePanel* power_ostrelEmberon<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) power_ostrelEmberon_gui(editor, this, this->engine, position);
}

void power_ostrelEmberon_register(qwxModuleCoreList& registry) { vlxRegisterModule<power_ostrelEmberon>(registry); }

template class power_ostrelEmberon<float, 0>;
template class power_ostrelEmberon<double, 1>;
