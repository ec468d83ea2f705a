/*
 * Runs the chorus with one voice per channel. OnPrepare builds both voices from the preset record,
 * and applyParam then changes them while they run. For each channel, processSamples sends the
 * input through the voice's delay line, passes the result through three filters in a row, blends
 * filtered and unfiltered sound, and mixes that with the dry input in place.
 */
#include "Vorlance/effect/chorus.h"

#include <new>

#include "Vorlance/effect/ModulationPanels.h"

template <typename T, int k>
chorus<T, k>::chorus(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

// The filters' reserved words, the tone stack and the reserved words keep what they hold.
template <typename T, int k>
void chorus<T, k>::writeDefaults() {
    CHORUS_SET& c = this->preset.chorusSet;
    c.speed = 0.1f;
    c.depth = 2.0f;
    c.feedback = 4.0f;
    c.delayMs = 20.0f;
    c.lengthMs = 200.0f;
    c.width = 9.0f;
    c.mix = 90.0f;
    c.coloring = 5.0f;
    const struct {
        float freq, dB, Q;
        int type;
    } filters[3] = {{278.0f, 6.0f, 0.5f, GENFILTER_LS}, {1678.0f, 16.0f, 0.5f, GENFILTER_HS},
                    {5678.0f, 0.0f, 0.7f, GENFILTER_LP}};
    for (int j = 0; j < 3; ++j) {
        c.filter[j].freq = filters[j].freq;
        c.filter[j].dB = filters[j].dB;
        c.filter[j].Q = filters[j].Q;
        c.filter[j].gainDB = 0.0f;
        c.filter[j].type = filters[j].type;
    }
}

template <typename T, int k>
void chorus<T, k>::applyParam(int id, float v) {
    // Both voices get the same value, even when only one channel plays, so the two sides stay
    // matched.
    for (qwxcChorus<T, k>& voice : voices) vlxApplyChorusControl(voice, id, T(v));
}

template <typename T, int k>
void chorus<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    // Has to come before setup, because rebuilding returns the voices to their new state and would
    // wipe the rate and settings.
    this->rebuild(voices[0], voices[1]);
    const T rate = T(this->getSampleRate());
    for (int c = 0; c < 2; ++c) voices[c].setup(rate, &this->preset.chorusSet, c);
}

// The line over a piece first (its reads planned ahead), then the colouring
// filters and the mix, each value as processColored works it out.
template <typename T, int k>
void chorus<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // There are only two voices; further channels are left untouched.
    if (channelCount > 2) channelCount = 2;
    typedef typename qwxcChorus<T, k>::Line Line;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        qwxcChorus<T, k>& voice = voices[c];
        if (voice.length <= 0) {
            // A voice without a line passes its input on, rounded to float like the mixed output
            // below.
            for (int i = 0; i < count; ++i) s[i] = T(float(s[i]));
            continue;
        }
        const float colour = float(voice.coloringAmount), w = float(voice.wetShare);
        // The loop works on local filter sections, which are put back after the last piece so that
        // the next block continues from their state.
        auto f0 = voice.coloringFilters[0].section(0);
        auto f1 = voice.coloringFilters[1].section(0);
        auto f2 = voice.coloringFilters[2].section(0);
        float y[Line::PIECE];
        for (int at = 0; at < count; at += Line::PIECE) {
            // The last piece may be shorter; m never exceeds PIECE, the size of y.
            const int m = count - at < Line::PIECE ? count - at : Line::PIECE;
            T* x = s + at;
            Line l = voice.line();
            // The line must read x before the mix below overwrites it.
            l.run(x, y, m);
            voice.put(l);
            for (int i = 0; i < m; ++i) {
                float v = float(f0(T(y[i])));
                v = float(f1(T(v)));
                v = float(f2(T(v)));
                // With colour 0.25, w 0.5, y 0.4, v 0.8 and x 0.2, wet is 0.3 + 0.2 = 0.5 and the
                // output is 0.1 + 0.25 = 0.35.
                const float wet = y[i] * (1.0f - colour) + v * colour;
                x[i] = T(float(x[i]) * (1.0f - w) + wet * w);
            }
        }
        voice.coloringFilters[0].put(f0, 0);
        voice.coloringFilters[1].put(f1, 0);
        voice.coloringFilters[2].put(f2, 0);
    }
}

// The page retunes voice 0 at once; voice 1 follows at the next preparation.
template <typename T, int k>
int chorus<T, k>::setupTweakableList(tweakModuleDialog* d) {
    static const char* const labels[3] = {"Filter coloring 1", "Filter coloring 2", "Filter coloring 3"};
    for (int j = 0; j < 3; ++j)
        d->addTweak(&this->preset.chorusSet.filter[j], &voices[0].coloringFilters[j], 1, labels[j], 0);
    return 1;
}

template <typename T, int k>
qwxModulePanel* chorus<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // Gives null instead of throwing when memory runs out.
    return new (std::nothrow) chorus_gui(editor, this, this->engine, position);
}

void chorus_register(qwxModuleCoreList& registry) { vlxRegisterModule<chorus>(registry); }

// The template bodies are in this source file, so another sample type needs its own line here and
// in the header.
template class chorus<float, 0>;
template class chorus<double, 1>;
