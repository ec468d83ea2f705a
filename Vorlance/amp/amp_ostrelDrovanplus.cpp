/*
 * Models a two-channel tube amplifier: samples pass the input bands, a first triode, the lead or
 * the rhythm chain, a common driver triode and the power loop, then the output bands and the
 * output gain. Knob values land in the preset record through OnParamToCore and reach the filters
 * and ratios through applyParam, which reads the record's rythmChannel to decide which channel's
 * stages to set. The audio code picks its chain from rythmSelected and crunchSelected, copies that
 * applyParam takes from the record. OnPrepare has to set up the supply before the tubes, because
 * their records carry the supply's dip.
 */
#include "Vorlance/amp/amp_ostrelDrovanplus.h"

#include <algorithm>
#include <cfloat>
#include <new>

#include "Vorlance/amp/DrovanHead.h"
#include "Vorlance/amp/DrovanPanels.h"
#include "filters/qwxcSectionCascade.h"

namespace drovanplus {

// Solves the gain pot as a resistor network: the part above the wiper, Ru, in parallel with 1
// megohm, feeds the part below it, Rl, and the divider is Rl's share of the sum. With t = 0.5, A
// is 333 k, B 833 k and C 455 k, which gives 745 Hz and a divider of 0.6. At t = 0 the result is
// 1016 Hz and 0; at t = 1 it is 677 Hz and almost 1, so more gain also lets more low end through
// the high pass.
void leadGainNetwork(float v, float& hz, float& divider) {
    const float t = ostrel::potTaper(v, 0.05f);
    const float Ru = (1.0f - t) * 1000000.0f;
    // Ru is 0 at t = 1, where 1 / Ru would divide by zero. The 1 ohm used instead is negligible
    // beside the megohm in Rl.
    const float A = Ru > 0.0f ? 1.0f / (1.0f / Ru + 1e-6f) : 1.0f;
    const float Rl = 1000000.0f * t;
    const float B = A + Rl;
    const float C = B > 0.0f ? 1.0f / (1.0f / B + 1e-6f) : 1.0f;
    // The corner is the reciprocal of resistance times a constant: C = 500 k gives 1.48 ms and so
    // 677 Hz. The floor on C keeps the quotient finite.
    hz = 1.0f / (std::max(1e-12f, C) * 2.953096878144379e-9f);
    divider = Rl / B;
}

}  // namespace drovanplus

namespace {

// 8.656 ln q, formed in double precision from a single-precision q.
float logDb(float q) { return float(8.656 * std::log(double(q))); }

}  // namespace

template <typename T, int k>
amp_ostrelDrovanplus<T, k>::amp_ostrelDrovanplus(qwxcGenericNative<T, k>* owner) : Base(owner) {
    // By now the base, its record and the member stages are constructed, so preset code may write
    // to them.
    this->OnSetPreset(nullptr, 0);
}

// ---- Record.

template <typename T, int k>
void amp_ostrelDrovanplus<T, k>::writeDefaults() {
    // Fills the record and sets up no tube or filter; OnPrepare and applyParam carry the values on
    // to the stages. Assignments to single fields follow the triode or template call for the same
    // record, so they win over whatever that call put there. Keep that order when adding a stage.
    PRESET_AMP_OSTRELDROVANPLUS& p = this->preset;
    TUBE_SET& v1a = p.inputStageV1A;
    drovan::triode<T, k>(v1a, 210, 1.82f, 1.0f, 34, 340, 18);
    v1a.trebleBoost = 0.83f;
    TUBE_SET& v1b = p.triodeV1B;
    drovan::triode<T, k>(v1b, 100, 1.82f, 2.0f, 470, 340, 100);
    // The ratio 2/3 becomes about -3.5 dB. The rhythm triode's 0.3188 below becomes about -9.9 dB
    // in the same way.
    v1b.dynBiasAmount = 0.0f, v1b.trebleBoost = 1.17f, v1b.attenuationDb = logDb(2.0f / 3.0f);
    TUBE_SET& v2a = p.triodeV2A;
    drovan::triode<T, k>(v2a, 100, 39, 0, 0, 340, 30);
    v2a.dynBiasAmount = 2.0f;
    TUBE_SET& v2b = p.triodeV2B;
    drovan::triode<T, k>(v2b, 220, 1.82f, 1.0f, 220, 380, 20);
    v2b.attenuationDb = -21.0f, v2b.dynBiasAmount = 0.0f;
    TUBE_SET& v5b = p.triodeV5B;
    drovan::triode<T, k>(v5b, 220, 2.2f, 0, 0, 380, 6);
    v5b.attenuationDb = -8.0f, v5b.dynBiasAmount = 2.0f;
    TUBE_SET& v5a = p.triodeV5A;
    drovan::triode<T, k>(v5a, 100, 2.2f, 0, 300, 380, 5.5f);
    v5a.attenuationDb = -6.0f, v5a.dynBiasAmount = 2.0f;
    TUBE_SET& r = p.triodeRythm;
    drovan::triode<T, k>(r, 220, 2.2f, 0.5f, 1.0f, 340, 12);
    r.attenuationDb = logDb(0.3188405930995941f);
    TUBE_SET& v6b = p.triodeV6B;
    drovan::triode<T, k>(v6b, 220, 2.2f, 2.2f, 100, 340, 12);
    v6b.clipSoftness = 0.4f, v6b.trebleBoost = 0.55f, v6b.attenuationDb = 0.0f, v6b.dynBiasAmount = 0.0f;
    TUBE_SET& v3a = p.triodeV3A;
    drovan::triode<T, k>(v3a, 68, 3.3f, 0.01f, 0, 380, 4.5f);
    v3a.attenuationDb = -8.3f, v3a.trebleBoost = 0.25f;
    TUBE_SET& lp = p.ltpPositiveInput;
    drovan::triode<T, k>(lp, 82, 1, 0, 27, 480, 19.5f);
    lp.clipSoftness = 1.0f, lp.dynBiasAmount = 2.0f;
    TUBE_SET& ln = p.ltpNegativeInput;
    drovan::triode<T, k>(ln, 100, 1, 0, 27, 480, 10.5f);
    ln.clipSoftness = 1.0f, ln.dynBiasAmount = 2.0f;
    TUBE_SET& o = p.outputStage;
    // The template goes in first and the next line replaces single fields of it; the other way
    // round the template could undo them.
    qwxcTube3<T, k>::loadTemplate(10, o);
    o.mode = TUBE_MODE_PUSH_PULL, o.plateLoad = 6.0f, o.ck = 0.01f, o.rk = 0.0f, o.classAB = 0.99f, o.vpp = 480.0f;
    for (TONESTACK_SET* ts : {&p.tonestackLead, &p.tonestackRythm}) ts->bass = ts->mid = ts->treble = 5.0f;
    p.tonestackLead.model = 13;
    p.tonestackRythm.model = 14;
    qwxcPowerSupply<T, k>::loadTemplate(4, p.powerSupply);
    p.powerSupply.capacitor = 5.0f;
    qwxcTransformer<T, k>::loadTemplate(5, p.transformer);
    signalIOStage.loadTemplate(&p.signalIO);
    p.signalIO.level = 0.25f;
    p.leadGain = 5.0f, p.rythmGain = 5.0f, p.leadPost = 10.0f, p.rythmPost = 10.0f;
    p.leadPresence = 5.0f, p.leadResonance = 10.0f, p.rythmPresence = 5.0f, p.rythmResonance = 10.0f;
    p.feedback = 1.0f, p.outputLevel = 0.0f;
    // Bright and crunch are written too, so that a reset clears them.
    p.rythmChannel = false, p.bright = false, p.crunch = false;
}

// ---- Parameters.

template <typename T, int k>
float32le* amp_ostrelDrovanplus<T, k>::channelField(int id, bool r) {
    // Maps an id to one channel's storage, so that reading and writing share a single table. The
    // short ids and their AMP_ twins lead to the same tone field. Ids common to both channels,
    // such as the output level and the switches, give null, which sends the callers to the base
    // class.
    PRESET_AMP_OSTRELDROVANPLUS& p = this->preset;
    TONESTACK_SET& ts = r ? p.tonestackRythm : p.tonestackLead;
    switch (id) {
        case VLX_PARAM_BASS:
        case VLX_PARAM_AMP_BASS: return &ts.bass;
        case VLX_PARAM_MID:
        case VLX_PARAM_AMP_MID: return &ts.mid;
        case VLX_PARAM_TREBLE:
        case VLX_PARAM_AMP_TREBLE: return &ts.treble;
        // DRIVE is the channel's post level, after the tone stack; the gain ahead of the triodes
        // is GAIN_1.
        case VLX_PARAM_DRIVE: return r ? &p.rythmPost : &p.leadPost;
        case VLX_PARAM_GAIN_1: return r ? &p.rythmGain : &p.leadGain;
        case VLX_PARAM_AMP_PRESENCE: return r ? &p.rythmPresence : &p.leadPresence;
        case VLX_PARAM_AMP_RESONANCE: return r ? &p.rythmResonance : &p.leadResonance;
        default: return nullptr;
    }
}

template <typename T, int k>
int amp_ostrelDrovanplus<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    // The field is chosen by the rythmChannel held in the record at this moment. When a switch and
    // a knob change together, the switch has to be written first or the knob lands in the other
    // channel.
    float32le* field = channelField(id);
    if (!field) return Base::OnParamToCore(id, f, i, b);
    *field = f;
    // The record is written before this call because setupRythmFilters takes the rhythm gain from
    // the record and not from the argument.
    applyParam(id, qwxfield::sanitizeSilently(f));
    return 1;
}

template <typename T, int k>
int amp_ostrelDrovanplus<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    // For a channel knob only f is filled; i and b keep what the caller put there.
    float32le* field = channelField(id);
    if (!field) return Base::OnParamFromCore(id, f, i, b);
    f = *field;
    return 1;
}

template <typename T, int k>
void amp_ostrelDrovanplus<T, k>::applyParam(int id, float v) {
    // Only the selected channel's stages are touched below. The other channel's knobs stay in the
    // record and take effect when TYPE_A resends them, so code that changes the unselected
    // channel's fields will not be heard until then.
    const bool r = this->preset.rythmChannel;
    qwxcTonestack<T, k>& ts = r ? toneStackRythm : toneStackLead;
    switch (id) {
        case VLX_PARAM_BASS:
        case VLX_PARAM_AMP_BASS: ts.setBassLin10(T(v)); return;
        case VLX_PARAM_MID:
        case VLX_PARAM_AMP_MID: ts.setMidLin10(T(v)); return;
        case VLX_PARAM_TREBLE:
        case VLX_PARAM_AMP_TREBLE: ts.setTrebleLin10(T(v)); return;
        case VLX_PARAM_DRIVE:
            // The two post pots have different tapers, so the same knob position gives a different
            // ratio on each channel.
            if (r) rythmPostRatio = T(ostrel::potTaper(v, 0.1f));
            else leadPostRatio = T(ostrel::potTaper(v, 0.3f));
            return;
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: outputGain = T(ostrel::outputGain(v, ostrel::DROVANPLUS_K)); return;
        case VLX_PARAM_GAIN_1:
            if (r) {
                rythmGainNetwork.setCoeff(T(10.0f * ostrel::potTaper(v, 0.3f) * 0.1f));
                // The gain also shapes the voicing shelf when crunch is off, so setting the
                // network's coefficient alone would leave that shelf at the old position.
                setupRythmFilters();
            } else {
                float hz, divider;
                drovanplus::leadGainNetwork(v, hz, divider);
                // The corner and the divider come from the same pot position and must change
                // together; chain applies the high pass first and the divider right before V1B.
                leadGainHighPass.setFreq(T(hz));
                leadGainDivider = T(divider);
            }
            return;
        case VLX_PARAM_TYPE_A: {
            // rythmSelected is what processSamples tests, so until this line runs the old chain
            // goes on playing. The record must already hold the new channel, as the resent knobs
            // find their fields and stages through it. One id per tone control is enough, since
            // both names end in the same setter.
            rythmSelected = r;
            // The new channel's settings take over the shared stages.
            for (int each : {VLX_PARAM_DRIVE, VLX_PARAM_GAIN_1, VLX_PARAM_AMP_BASS, VLX_PARAM_AMP_MID,
                             VLX_PARAM_AMP_TREBLE, VLX_PARAM_AMP_PRESENCE, VLX_PARAM_AMP_RESONANCE}) {
                this->resend(each);
            }
            return;
        }
        // Nothing is copied for bright: no chain is chosen by it, and setupRythmFilters reads it
        // from the record.
        case VLX_PARAM_TYPE_B: setupRythmFilters(); return;
        case VLX_PARAM_TYPE_C:
            // The flag selects the chain and the call below sets the filters for it. Changing one
            // without the other would run the crunch route with the plain voicing, or the reverse.
            crunchSelected = this->preset.crunch;
            setupRythmFilters();
            return;
        case VLX_PARAM_AMP_PRESENCE: power.setPresence(v); return;
        case VLX_PARAM_AMP_RESONANCE: power.setResonance(v); return;
        default: return;
    }
}

template <typename T, int k>
void amp_ostrelDrovanplus<T, k>::setupRythmFilters() {
    // Recomputes the rhythm gain network and three shelves from the record's gain, crunch and
    // bright. It depends on nothing but the record and the sample rate, so it may be called again
    // after a change to any of the three.
    const PRESET_AMP_OSTRELDROVANPLUS& p = this->preset;
    const T sr = T(this->getSampleRate());
    const T Q = T(0.5f);
    const float t = ostrel::potTaper(p.rythmGain, 0.3f);
    using Split = qwxcSignalSplit<T, k>;
    if (p.crunch) {
        rythmGainNetwork.setup(sr, T(1000000), T(6.8e-11), T(t), T(-1.0), false, Split::brightVolume);
        rythmVoicingShelf.setupHSm(sr, 930, T(2.2f), Q);
        // The output gain comes to about -24.2 - 4.6 = -28.8 dB, against -26 dB without crunch.
        rythmVoicingShelf.setGainDB(T(logDb(0.06125696003437042f) - 4.6f));
        crunchShelf.setupHSm(sr, 5750, T(-1.0f), Q);
    } else {
        rythmGainNetwork.setup(sr, T(22000), T(6.8e-11), T(t), T(-1.0), false, Split::brightVolume);
        // A gain of 0 has no logarithm, so D becomes the lowest float; D + 10 is then negative and
        // the max below turns it into 0.
        const float D = t > 0.0f ? float(8.656 * std::log(double(t))) : -FLT_MAX;
        // The shelf's lift grows as the gain goes down, and w stays within 0 to 10 for t up to 1.
        // At t = 1, D is 0, w is 0 and the shelf gets 1.5 dB; at t = 0.5, D is about -6, w about 6
        // and the shelf gets 7.5 dB. Below t of roughly 0.315, w stops at 10 and the shelf at 11.5
        // dB.
        const float w = 10.0f - std::max(0.0f, D + 10.0f);
        rythmVoicingShelf.setupHSm(sr, 430, T(1.5f + w), Q);
        rythmVoicingShelf.setGainDB(T(-26.0f));
        // chain runs this section with or without crunch, so it has to be neutralised here or the
        // crunch setting would linger after the switch is turned off.
        crunchShelf.setupNONE(false);
    }
    // Bright works by leaving out a cut: with the switch off, the shelf takes about 5 dB off above
    // 1500 Hz.
    if (p.bright) brightShelf.setupNONE(false);
    else brightShelf.setupHSm(sr, 1500, T(logDb(0.56f)), Q);
}

// ---- Set-up.

namespace {

// One fixed voicing section: its form, corner, band gain and output gain in dB.
enum class Form { LP, HP, LS, HS, HPM };
// A row of the voicing table in OnPrepare. The filter pointer is borrowed from the module; dB is
// ignored for LP and HP, whose set-up takes no band gain.
template <typename Filter>
struct Voicing {
    Filter* filter;
    Form form;
    float hz, dB, out;
};

// Sets one section to its fixed values. All five forms share the same Q of 0.5.
template <typename Filter, typename T>
void setUp(const Voicing<Filter>& v, T sr) {
    const T Q = T(0.5f);
    switch (v.form) {
        case Form::LP: v.filter->setupLP(sr, T(v.hz), Q); break;
        case Form::HP: v.filter->setupHP(sr, T(v.hz), Q); break;
        case Form::LS: v.filter->setupLSm(sr, T(v.hz), T(v.dB), Q); break;
        case Form::HS: v.filter->setupHSm(sr, T(v.hz), T(v.dB), Q); break;
        case Form::HPM: v.filter->setupHPm(sr, T(v.hz), T(v.dB), Q); break;
    }
    // Comes after the form's set-up. An out of 0 skips the call, so it means that the gain is left
    // alone.
    if (v.out != 0.0f) v.filter->setGainDB(T(v.out));
}

}  // namespace

template <typename T, int k>
void amp_ostrelDrovanplus<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    // The stages are rebuilt before anything is configured, so nothing set further down is lost to
    // the rebuild. A new stage or filter member belongs in this list or in the two loops after it.
    this->rebuild(signalIOStage, power, stageV1A, stageV1B, stageV2A, stageV2B, stageV5B, stageV5A, stageRythm,
                  stageV6B, stageV3A, toneStackLead, toneStackRythm, rythmGainNetwork, bandLimitLowPass,
                  leadGainHighPass, brightShelf, rythmVoicingShelf, crunchShelf, couplingHighPass);
    for (Filter& f : leadVoicing) this->rebuild(f);
    for (Filter& f : rythmVoicing) this->rebuild(f);
    PRESET_AMP_OSTRELDROVANPLUS& p = this->preset;
    const float sr = this->getSampleRate();
    const T rate = T(sr);
    power.setupSupply(rate, p.powerSupply);
    signalIOStage.samplerate = sr;
    signalIOStage.refresh(&p.signalIO);
    power.presenceDefaults(rate);
    // The dip can be read only once setupSupply has run. It is written into the tube records here,
    // and the stages' setup calls and power.setupStages receive those records afterwards, so the
    // order of these steps matters.
    const float dip = power.supply.getDipVoltage();
    const std::pair<Tube*, TUBE_SET*> stages[] = {
        {&stageV1A, &p.inputStageV1A}, {&stageV1B, &p.triodeV1B},     {&stageV2B, &p.triodeV2B},
        {&stageV3A, &p.triodeV3A},     {&stageRythm, &p.triodeRythm}, {&stageV6B, &p.triodeV6B},
        {&stageV5B, &p.triodeV5B},     {&stageV5A, &p.triodeV5A},     {&stageV2A, &p.triodeV2A}};
    for (const auto& s : stages) s.second->sagRatio = dip;
    for (TUBE_SET* t : {&p.ltpPositiveInput, &p.ltpNegativeInput, &p.outputStage}) t->sagRatio = dip;
    for (const auto& s : stages) s.first->setup(sr, s.second);

    Filter* L = leadVoicing;
    Filter* R = rythmVoicing;
    // The sections stand in the order of their arrays, not in signal order, which chain decides.
    // An index here and in chain must mean the same section; the gain-dependent filters are absent
    // because applyParam and setupRythmFilters set them.
    const Voicing<Filter> voicing[] = {
        {&bandLimitLowPass, Form::LP, 11500, 0, 0}, {&L[0], Form::HS, 4300, -1.7f, 0},
        {&L[1], Form::LS, 300, -0.7f, 0.2f},       {&L[2], Form::HS, 470, -3.8f, 0},
        {&L[3], Form::HS, 240, 1.2f, 0},           {&L[4], Form::HS, 2740, -1.0f, 0},
        {&L[5], Form::LP, 2000, 0, -2.5f},         {&L[6], Form::LS, 600, 1.2f, 0},
        {&L[7], Form::LS, 19300, -15.3f, 0},       {&L[8], Form::LS, 2, 23.3f, 0},
        {&L[9], Form::HS, 2700, -1.5f, -1.05f},    {&L[10], Form::HS, 620, 0.9f, 0},
        {&L[11], Form::LS, 30, 7.0f, 0},           {&L[12], Form::LS, 220, 5.2f, 0},
        {&L[13], Form::HS, 3000, 4.0f, -30.7f},    {&R[0], Form::HS, 3800, -4.0f, 0},
        {&R[1], Form::HS, 180, -10.2f, -14.5f},    {&R[2], Form::HPM, 4600, -15.0f, 0},
        {&R[3], Form::HP, 170, 0, 0},              {&R[4], Form::HS, 200, -1.5f, 0.2f},
        {&R[5], Form::HS, 5600, -1.3f, 0},         {&R[6], Form::LS, 680, -3.2f, -2.8f},
        {&couplingHighPass, Form::HP, 20, 0, 0}};
    for (const Voicing<Filter>& v : voicing) setUp(v, rate);

    toneStackLead.setup(rate, &p.tonestackLead);
    toneStackRythm.setup(rate, &p.tonestackRythm);
    // The number beside each tube is the supply tap that feeds it. It has to agree with the tap
    // chain passes: t3 for V1A, V1B, V2A, the rhythm triode and V6B, t2 for V2B, V5B, V5A and V3A.
    power.setupStages(sr, p.ltpPositiveInput, p.ltpNegativeInput, p.outputStage, p.transformer, p.feedback,
                      T(0.9 * 6.0),
                      {{&stageV1A, 3},
                       {&stageV1B, 3},
                       {&stageV2A, 3},
                       {&stageRythm, 3},
                       {&stageV6B, 3},
                       {&stageV2B, 2},
                       {&stageV5B, 2},
                       {&stageV5A, 2},
                       {&stageV3A, 2}});
    rythmGainNetwork.setup(rate, T(1000000), T(6.8e-11), T(float(p.rythmGain) * 0.1f), T(-1.0), false,
                           qwxcSignalSplit<T, k>::brightVolume);
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    this->paramToCore(VLX_PARAM_TYPE_B, bool(p.bright));
    this->paramToCore(VLX_PARAM_TYPE_C, bool(p.crunch));
    // TYPE_A's branch in applyParam resends the selected channel's gain, post, tone, presence and
    // resonance, so none of them is resent separately here.
    this->paramToCore(VLX_PARAM_TYPE_A, bool(p.rythmChannel));
    leadGainHighPass.setupHP(rate, T(677.255126953125), T(0.5f));
}

// ---- Signal chain.

template <typename T, int k>
void amp_ostrelDrovanplus<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // The stages are indexed by channel for two channels at most; further channels are left
    // untouched.
    if (channelCount > 2) channelCount = 2;
    // The input bands and the first triode's grid filters, and after the power loop
    // the output bands, run over a chunk; the rest hangs on the supply's taps, which
    // the output stage's current moves every sample, and runs sample by sample.
    constexpr int kChunk = 64;
    T grid[kChunk], y[kChunk];
    using Stage = typename qwxcSectionCascade<T, k>::Stage;
    const Stage gridStages[3] = {{&stageV1A.characterIn, true},
                                 {&stageV1A.bypassShelf, false},
                                 {&stageV1A.millerFilter2, false}};
    qwxcSectionCascade<T, k> cascade;
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            // The last chunk takes the remainder, which keeps n within the stack buffers: 150
            // samples run as 64, 64 and 22.
            const int n = count - at < kChunk ? count - at : kChunk;
            T* const s = samples + at;
            signalIOStage.process_input_block(s, n, c);
            for (int i = 0; i < n; ++i) grid[i] = qwxFlush(T(0.98f) * s[i]);
            // The filters' state for channel c is taken into the cascade, run, and put back.
            // Without the store, the next chunk would start from stale state and click at the
            // seam.
            cascade.load(gridStages, c);
            cascade.process(grid, grid, n);
            cascade.store(gridStages, c);
            // The chain is chosen once per chunk, so the per-sample loop is compiled separately
            // for lead, rhythm and crunch without testing the switches.
            if (!rythmSelected) chain<false, false>(grid, y, n, c);
            else if (!crunchSelected) chain<true, false>(grid, y, n, c);
            else chain<true, true>(grid, y, n, c);
            std::copy(y, y + n, s);
            signalIOStage.process_output_block(s, n, c);
            for (int i = 0; i < n; ++i) s[i] = qwxFlush(s[i]) * outputGain;
        }
    }
}

// Runs the tubes one sample at a time from V1A's filtered grid signal to the power loop. Both
// flags are compile-time constants, so each instance keeps one route. State lives in the stages
// under index c, which makes consecutive chunks continuous as long as a channel's chunks come in
// order.
template <typename T, int k>
template <bool rythm, bool crunch>
void amp_ostrelDrovanplus<T, k>::chain(const T* grid, T* out, int n, int c) {
    qwxcPowerSupply<T, k>& supply = power.supply;
    Filter* L = leadVoicing;
    Filter* R = rythmVoicing;
    // First-order sections in turn, written out: a loop over a list of them builds
    // the list on the stack every sample and reaches each one through it.
    auto firsts = [c](T x, auto&... f) {
        ((x = f.inline_process_1st_denorm(x, c)), ...);
        return x;
    };
    for (int i = 0; i < n; ++i) {
        // The taps are read once, before power.step moves the supply, so the triodes of one sample
        // all see the same supply state.
        const T t0 = supply.getTap(0, c);
        const T t1 = supply.getTap(1, c);
        const T t2 = supply.getTap(2, c);
        const T t3 = supply.getTap(3, c);
        T a = stageV1A.template triodeFromGrid<true>(grid[i], t3, c);
        if (!rythm) {
            // The fold runs the sections strictly left to right, each one feeding the next.
            a = firsts(a, bandLimitLowPass, leadGainHighPass, L[0], L[1], L[2]);
            a = stageV1B.template process_triode_os<true>(a * leadGainDivider, t3, c);
            a = L[4].inline_process_1st_denorm(L[3].inline_process_1st_denorm(a, c), c);
            a = L[5].inline_process_1st_denorm(stageV2A.template process_triode_os<true>(a, t3, c), c);
            a = L[6].inline_process_1st_denorm(stageV2B.template process_triode_os<true>(a, t2, c), c);
            a = stageV5B.template process_triode_os<true>(a, t2, c);
            a = firsts(a, L[7], L[8], L[9], L[10]);
            a = stageV5A.template process_triode_os<true>(a, t2, c);
            a = firsts(a, L[11], L[12], L[13]);
            a = toneStackLead.inline_process(a, c) * leadPostRatio;
        } else {
            a = R[0].inline_process_1st_denorm(a, c);
            if (!crunch) {
                // R[1] and R[2] belong to the plain rhythm route, R[3] to R[5] to crunch.
                // bandLimitLowPass serves both crunch and lead, so its state carries over when the
                // channel changes.
                a = R[2].inline_process_1stp(R[1].inline_process_1st_denorm(a, c), c);
            } else {
                a = firsts(a, R[3], R[4], R[5], bandLimitLowPass);
            }
            a = rythmGainNetwork.inline_process_treblegain(a, c);
            a = stageRythm.process_triode(R[6].inline_process_1st_denorm(a, c), t3, c);
            a = stageV6B.process_triode(T(double(a) * 0.954841), t3, c);
            a = firsts(a, brightShelf, rythmVoicingShelf, crunchShelf);
            a = toneStackRythm.inline_process(a, c) * rythmPostRatio;
        }
        // Both channels end here. The driver uses tap 2, while the power step gets taps 0 and 1.
        const T g = stageV3A.process_triode(couplingHighPass.inline_process_1st_denorm(a, c), t2, c);
        out[i] = power.template step<true, true>(g, t0, t1, c);
    }
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int amp_ostrelDrovanplus<T, k>::setupTweakableList(tweakModuleDialog* d) {
    // Lays the components out in signal order, one column per next(). Lead and rhythm triodes that
    // sit at a similar depth share a column, and an empty spot in the rhythm row gets an arrow.
    // The dialog is handed pointers into the record and the live stages, so this module must
    // outlive it.
    PRESET_AMP_OSTRELDROVANPLUS& p = this->preset;
    auto arrow = [d] { d->addTweak("tweak_arrow_right.png", nullptr, -1, -1); };
    auto next = [d] { d->currentColumn++; };
    d->addTweak(&p.inputStageV1A, "Input stage (V1A)", &stageV1A, 0, 0);
    next();
    d->addTweak(&p.triodeV1B, "Triode (V1B)", &stageV1B, 0, 0);
    d->addTweak(&p.triodeRythm, "Triode", &stageRythm, 0, 0);
    next();
    d->addTweak(&p.triodeV2A, "Triode (V2A)", &stageV2A, 0, 0);
    d->addTweak(&p.triodeV6B, "Triode (V6B)", &stageV6B, 0, 0);
    next();
    d->addTweak(&p.triodeV2B, "Triode (V2B)", &stageV2B, 0, 0);
    arrow();
    next();
    d->addTweak(&p.triodeV5B, "Triode (V5B)", &stageV5B, 0, 0);
    arrow();
    next();
    d->addTweak(&p.triodeV5A, "Triode (V5A)", &stageV5A, 0, 0);
    arrow();
    next();
    arrow();
    next();
    d->addTweak(&p.tonestackLead, "Tonestack (Lead)", 0, -1, -1);
    d->addTweak(&p.tonestackRythm, "Tonestack (Rythm)", 0, -1, -1);
    next();
    arrow();
    next();
    d->addTweak(&p.triodeV3A, "Triode (V3A)", &stageV3A, 0, 0);
    next();
    power.publish(d, p.ltpPositiveInput, p.ltpNegativeInput, p.outputStage, p.powerSupply, p.transformer,
                  p.feedback, false);
    d->addTweak(&p.signalIO, &signalIOStage);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_ostrelDrovanplus<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // If the allocation fails, the result is null instead of an exception, so the caller has to
    // cope with null.
    return new (std::nothrow) amp_ostrelDrovanplus_gui(editor, this, this->engine, position);
}

void amp_ostrelDrovanplus_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_ostrelDrovanplus>(registry); }

// The member bodies are in this source file, so these two instantiations, matched by the extern
// declarations in the header, are the ones that link. Another sample type needs a line in both
// places.
template class amp_ostrelDrovanplus<float, 0>;
template class amp_ostrelDrovanplus<double, 1>;
