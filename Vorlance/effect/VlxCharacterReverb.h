// What the two character reverbs (reverb_2 and fx_02) share: per channel a
// predelay line and a reverb line, three character filters on the board and a
// dry/wet mix, with the length, amount and predelay knobs.
#pragma once

#include <cmath>

#include "Vorlance/VlxModule.h"
#include "Vorlance/effect/vlxReverbSteps.h"
#include "effects/qwxcReverbchannel.h"
#include "filters/qwxcGenfilter.h"
#include "qwxModeling/tweakModuleDialog.h"

// The predelay's longest setting; its lines are allocated for it once.
inline constexpr float VLX_PREDELAY_MAX_MS = 100.0f;

// The character filters' board items, shared by both reverbs: the taps pictures, an
// arrow and the three filters, each in a column of its own.
template <typename T, int k>
void vlxCharacterTweaks(tweakModuleDialog* d, GENFILTER_SET* sets, qwxcGenfilter<T, k>* filters) {
    static const char* const labels[3] = {"Character 1 control", "Character 2 control", "Character 3 control"};
    d->currentColumn++;
    d->addTweak(wxString("tweak_taps.png"), "Allpass taps", -1, -1);
    d->addTweak(wxString("tweak_taps.png"), "Comb taps", -1, -1);
    d->currentColumn++;
    d->addTweak(wxString("tweak_arrow_right.png"), "", -1, -1);
    d->currentColumn++;
    for (int j = 0; j < 3; ++j) d->addTweak(&sets[j], &filters[j], 1, labels[j], 0);
}

// A character filter's page of the tweak dialog, for the board item at index.
template <typename Page, typename T, int k>
void vlxCharacterPage(Page* page, int index, GENFILTER_SET* sets, qwxcGenfilter<T, k>* filters) {
    if (index < 0 || index > 2 || !page) return;
    page->setStruct(&sets[index], &filters[index], 1, 0);
}

// Record has length, wet, predelay and character[3]; Derived is the module.
template <typename Derived, typename Record, typename T, int k>
class VlxCharacterReverb : public VlxModule<Derived, Record, T, k> {
public:
    using Base = VlxModule<Derived, Record, T, k>;
    using Base::setupTweakableItem;

    explicit VlxCharacterReverb(qwxcGenericNative<T, k>* owner) : Base(owner) {}

    void OnUnprepare() override {
        for (auto& line : predelayLines) line.release();
    }

    int setupTweakableList(tweakModuleDialog* d) override {
        vlxCharacterTweaks(d, this->preset.character, characterFilters);
        return 1;
    }
    // The page retunes the live filter itself; the module is not prepared again.
    void setupTweakableItem(TweakModuleGenfilter* page, int index) override {
        vlxCharacterPage(page, index, this->preset.character, characterFilters);
    }

    VlxClearedDelay<T, k> predelayLines[2];
    qwxcReverbchannel<T, k> lines[2];
    qwxcGenfilter<T, k> characterFilters[3];
    T wetGain = 0;
    T dryGain = 1;
    bool linesReady = false;  // the lines have their elements (after the first preparation)

protected:
    // The shared members as a new module has them.
    void rebuildReverb() {
        this->rebuild(lines[0], lines[1], characterFilters[0], characterFilters[1], characterFilters[2]);
    }

    // Length, amount and predelay; false for any other id.
    bool applyReverbParam(int id, float v) {
        switch (id) {
            case VLX_PARAM_REVERB_LENGTH:
                if (linesReady)
                    for (auto& line : lines) line.setLength(T(vlxReverbLengthTaper(v)));
                return true;
            case VLX_PARAM_REVERB_AMOUNT:
                wetGain = T(0.01f * v);
                dryGain = T(1) - wetGain;
                return true;
            case VLX_PARAM_MOD_DELAY: {
                // The lines hold the longest predelay: a new time clears them, nothing is allocated.
                const int n = vlxMsToSamples(std::fabs(v), VLX_PREDELAY_MAX_MS, this->getSampleRate());
                for (auto& line : predelayLines) line.restart(n);
                return true;
            }
            default: return false;
        }
    }

    // The character filters from their records, the reverb lines at the stored
    // length (the second channel's taps spread) and the predelay lines allocated for
    // the longest predelay; then the lines are ready and the mix is set.
    void prepareReverb(Record& p, float rate) {
        for (int j = 0; j < 3; ++j) {
            characterFilters[j].samplerate = T(rate);
            characterFilters[j].setAsPageOffers(&p.character[j]);
        }
        const int capacity = vlxMsToSamples(VLX_PREDELAY_MAX_MS, VLX_PREDELAY_MAX_MS, rate);
        const int n = vlxMsToSamples(std::fabs(float(p.predelay)), VLX_PREDELAY_MAX_MS, rate);
        for (int c = 0; c < 2; ++c) {
            lines[c].setup(T(rate), T(float(p.length) * 0.001f), T(c));
            predelayLines[c].allocate(capacity);
            predelayLines[c].restart(n);
        }
        linesReady = true;
        wetGain = T(0.01f * float(p.wet));
        dryGain = T(1) - wetGain;
    }
};
