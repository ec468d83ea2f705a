/*
 * Runs up to two channels through eight filters in series, one per slider. The preset keeps the
 * raw slider values, while the live filters hold the values scaledGain makes of them, so a gain
 * has to pass through applyParam to sound right. OnPrepare therefore loads the whole records first
 * and sends the gains again afterwards.
 */
#include "Vorlance/effect/fx_gr8.h"

#include <new>

#include "Vorlance/effect/EqPanels.h"
#include "qwxModeling/tweakPages.h"

template <typename T, int k>
fx_gr8<T, k>::fx_gr8(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

// A general pattern first, then the bands that differ.
template <typename T, int k>
void fx_gr8<T, k>::writeDefaults() {
    PRESET_FX_GR8& p = this->preset;
    struct Band {
        float freq, Q;
        int type;
        float boost, cut;
    };
    // Columns are frequency, Q, type, boost scale and cut scale. The 1400 Hz band turns a slider
    // at +10 into +3 dB, but one at -10 into -15 dB.
    static const Band bands[8] = {{115, 0.5f, GENFILTER_LS, 1.0f, 1.0f}, {250, 0.5f, GENFILTER_EQ, 0.5f, 0.5f},
                                  {500, 0.7f, GENFILTER_EQ, 0.5f, 1.0f}, {700, 1.0f, GENFILTER_EQ, 0.5f, 1.0f},
                                  {1000, 0.5f, GENFILTER_EQ, 0.3f, 1.0f}, {1400, 1.4f, GENFILTER_EQ, 0.3f, 1.5f},
                                  {2800, 0.33f, GENFILTER_EQ, 0.5f, 0.5f}, {6200, 0.5f, GENFILTER_HS, 1.0f, 1.0f}};
    for (int n = 0; n < 8; ++n) {
        // This fills the band's record first, so the Q and type below must come after it.
        vlxEqBandDefaults(p.eq[n], bands[n].freq);
        p.eq[n].Q = bands[n].Q;
        p.eq[n].type = bands[n].type;
        p.boostScale[n] = bands[n].boost;
        p.cutScale[n] = bands[n].cut;
    }
}

template <typename T, int k>
float fx_gr8<T, k>::scaledGain(int band, float slider) {
    const float scale = slider >= 0.0f ? float(this->preset.boostScale[band]) : float(this->preset.cutScale[band]);
    // No page sets the scales, which lie between 0.3 and 1.5: kept within +-2, the
    // slider's +-24 dB gives a band at most 48 dB, where a scale of 1000 gave some
    // hundred dB that overflowed the signal.
    return slider * (scale < -kLargestScale ? -kLargestScale : scale > kLargestScale ? kLargestScale : scale);
}

template <typename T, int k>
void fx_gr8<T, k>::applyParam(int id, float v) {
    // An id that matches no band's gain changes nothing.
    for (int n = 0; n < 8; ++n)
        if (VLX_EQ_BANDS[n].gain == id) bandFilter[n].setDB(T(scaledGain(n, v)));
}

// The frequencies can be read, not set.
template <typename T, int k>
int fx_gr8<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    // Answered before the base class sees the write, so the stored frequency stays as it is.
    for (const VLX_EQ_BAND_IDS& band : VLX_EQ_BANDS)
        if (band.freq == id) return 0;
    return Base::OnParamToCore(id, f, i, b);
}

template <typename T, int k>
void fx_gr8<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(bandFilter[0], bandFilter[1], bandFilter[2], bandFilter[3], bandFilter[4], bandFilter[5],
                  bandFilter[6], bandFilter[7]);
    const float sr = this->getSampleRate();
    for (int n = 0; n < 8; ++n) {
        bandFilter[n].setSamplerate(T(sr));
        // This loads the record's unscaled gain. The resend below replaces it with the scaled one;
        // in the reverse order the bands would play the raw slider values.
        bandFilter[n].setAsPageOffers(&this->preset.eq[n]);
    }
    for (const VLX_EQ_BAND_IDS& band : VLX_EQ_BANDS) this->resend(band.gain);
}

// Band by band over the whole block: the same result as each sample through all eight.
template <typename T, int k>
void fx_gr8<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        // Each filter keeps separate state per channel, chosen by c, and no band depends on
        // another's state, so only the order of the bands matters.
        for (Filter& f : bandFilter)
            for (int i = 0; i < count; ++i) s[i] = f.inline_process_2nd_denorm(s[i], c);
    }
}

template <typename T, int k>
void fx_gr8<T, k>::setupTweakableItem(TweakModuleGenfilter* page, int index) {
    if (!page || index < 0 || index >= 8) return;
    // The record's gain is the raw slider value and the filter's is the scaled one, so a gain
    // edited on the page would not fit both.
    page->setStruct(&this->preset.eq[index], &bandFilter[index], 1, GENFILTER_DISABLE_GAIN | GENFILTER_MARK_GAIN);
}

template <typename T, int k>
qwxModulePanel* fx_gr8<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // A failed allocation returns null here instead of throwing.
    return new (std::nothrow) fx_gr8_gui(editor, this, this->engine, position);
}

void fx_gr8_register(qwxModuleCoreList& registry) { vlxRegisterModule<fx_gr8>(registry); }

template class fx_gr8<float, 0>;
template class fx_gr8<double, 1>;
