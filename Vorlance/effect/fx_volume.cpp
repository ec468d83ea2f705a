#include "Vorlance/effect/fx_volume.h"

#include <algorithm>
#include <type_traits>

#include "Vorlance/effect/DelayPanels.h"

template <typename T, int k>
fx_volume<T, k>::fx_volume(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void fx_volume<T, k>::writeDefaults() {
    PRESET_FX_VOLUME& p = this->preset;
    p.depth1 = 0.0f;
    p.depth2 = 1.5f;
    vlxSetFilter(p.lowsColoring, GENFILTER_LS, 100.0f, 6.0f, 0.3f);
    vlxSetFilter(p.highsColoring, GENFILTER_HS, 1234.0f, 6.0f, 0.5f);
    p.enhancerFreq = 2270.0f;
    p.enhancerDelayMs = 3.0f;
    p.reverbLength = 1200.0f;
    p.reverbAmount = 7.0f;
    vlxSetFilter(p.ambienceColoring[0], GENFILTER_LS, 250.0f, 3.0f, 0.5f);
    vlxSetFilter(p.ambienceColoring[1], GENFILTER_EQ, 350.0f, -7.0f, 0.7f);
    vlxSetFilter(p.ambienceColoring[2], GENFILTER_LP, 3350.0f, 0.0f, 0.7f);
    p.inverseMix = 0.0f;
}

// Depth is not limited: beyond 10 the coloured chain is mixed in above unity.
template <typename T, int k>
void fx_volume<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_MOD_DEPTH:
        case VLX_PARAM_DEPTH_2: {
            qwxcPhaser<T, k>& phaser = id == VLX_PARAM_MOD_DEPTH ? phaserLows : phaserHighs;
            phaser.wetShare = T(0.1f * v);
            phaser.dryShare = T(1.0f - 0.1f * v);
            break;
        }
        case VLX_PARAM_FILTER_AMOUNT: phaserLows.setFilterDb(T(v)); break;
        case VLX_PARAM_FILTER_AMOUNT_2: phaserHighs.setFilterDb(T(v)); break;
        case VLX_PARAM_ENHANCER_FREQ: enhancerHighPass.setFreq(T(v)); break;
        case VLX_PARAM_ENHANCER_DELAY: {
            const int d = vlxMsToSamples(v, VLX_ENHANCER_MAX_MS, this->getSampleRate());
            for (auto& line : enhancerDelay) line.setDelay(d);
            break;
        }
        case VLX_PARAM_REVERB_LENGTH:
            if (linesReady)
                for (auto& line : ambience) line.setLength(T(vlxReverbLengthTaper(v)));
            break;
        case VLX_PARAM_REVERB_AMOUNT: reverbAmountFactor = T(0.01f * v); break;
        default: break;
    }
}

template <typename T, int k>
int fx_volume<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    if (id != VLX_PARAM_MOD_MIX) return Base::OnParamToCore(id, f, i, b);
    this->preset.inverseMix = 100.0f - f;
    const float r = float(this->preset.inverseMix);
    dryGain = T(0.01f * r);
    wetGain = T(1.0f - 0.01f * r);
    return 1;
}

template <typename T, int k>
int fx_volume<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (id != VLX_PARAM_MOD_MIX) return Base::OnParamFromCore(id, f, i, b);
    f = 100.0f - float(this->preset.inverseMix);
    return 1;
}

template <typename T, int k>
void fx_volume<T, k>::setUpColoring(qwxcPhaser<T, k>& phaser, float fromHz, float toHz, float speedHz,
                                    float32le& depth, const GENFILTER_SET& coloring, float rate) {
    PHASER_SET set;
    set.fromHz = fromHz;
    set.toHz = toHz;
    set.rateHz = speedHz;
    set.feedback = 2.0f;
    set.depth = depth.raw();
    set.stereo = 10.0f;
    set.linear = true;
    set.shape = 0;
    set.feedbackDelayMs = 0.0f;
    std::memcpy(static_cast<void*>(&set.filter), &coloring, sizeof coloring);
    phaser.setup(T(rate), set);
    // The phaser keeps its own depth within 0..10; this module's knob is not limited.
    phaser.wetShare = T(0.1f * float(depth));
    phaser.dryShare = T(1.0f - 0.1f * float(depth));
}

template <typename T, int k>
void fx_volume<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(phaserLows, phaserHighs, enhancerDelay[0], enhancerDelay[1], enhancerHighPass, ambience[0],
                  ambience[1], ambienceFilters[0], ambienceFilters[1], ambienceFilters[2]);
    PRESET_FX_VOLUME& p = this->preset;
    const float rate = this->getSampleRate();
    setUpColoring(phaserLows, 125.0f, 1550.0f, 0.05f, p.depth1, p.lowsColoring, rate);
    setUpColoring(phaserHighs, 525.0f, 2550.0f, 0.1f, p.depth2, p.highsColoring, rate);
    for (int j = 0; j < 3; ++j) {
        ambienceFilters[j].samplerate = T(rate);
        ambienceFilters[j].setAsPageOffers(&p.ambienceColoring[j]);
    }
    enhancerHighPass.setupHP(T(rate), T(float(p.enhancerFreq)), T(0.5f));
    const int d = vlxMsToSamples(float(p.enhancerDelayMs), VLX_ENHANCER_MAX_MS, rate);
    for (int i = 0; i < 2; ++i) {
        enhancerDelay[i].setLength(int(rate * 0.1f));
        enhancerDelay[i].setDelay(d);
        ambience[i].setup(T(rate), T(float(p.reverbLength) * 0.001f), T(i));
    }
    linesReady = true;
    reverbAmountFactor = T(0.01f * float(p.reverbAmount));
    this->resend(VLX_PARAM_REVERB_LENGTH);
    const float inverse = this->storedRead(p.inverseMix);
    this->resendAs(VLX_PARAM_MOD_MIX, 100.0f - inverse, inverse);
}

namespace {

// A piece's comb outputs come only from what earlier pieces stored when every comb
// of both lines is at least the piece long.
template <int k>
bool combsLookBack(const qwxcReverbchannel<float, k> (&lines)[2], int n) {
    for (const auto& line : lines)
        for (int j = 0; j < 4; ++j)
            if (line.combs[j]->delay < n) return false;
    return true;
}

// A piece's inputs into a comb's input line from position `from`, where
// placeholders went while the comb ran ahead of them.
template <int k>
void storeCombInputs(qwxcReverbElement<float, k>& e, int from, const float* u, int n) {
    float* const in = e.blocks[0];
    for (int i = 0; i < n;) {
        const int run = std::min(n - i, e.size - from);
        for (int j = 0; j < run; ++j) in[from + j] = u[i + j];
        i += run;
        from += run;
        if (from >= e.size) from = 0;
    }
}

// The enhancer's line on the lows d, added to the highs in h: inline_process over
// the block, in runs no longer than the delay.
template <typename T, int k>
void delayedLows(qwxcDelayline<T, k>& line, T* h, const T* d, int n) {
    if (line.length < 1) {
        for (int i = 0; i < n; ++i) h[i] += d[i];
        return;
    }
    T y[VLX_REVERB_PIECE];
    const int lag = line.lag();
    for (int i = 0; i < n;) {
        const int run = std::min(n - i, lag);
        line.readBlock(y, run);
        line.writeBlock(d + i, run);
        for (int j = 0; j < run; ++j) h[i + j] += y[j];
        i += run;
    }
}

// The ambience of both channels when the combs look back a piece: its combs and
// all-passes run first (with placeholder inputs), then one loop steps the damping
// of the piece's input B and the three colouring filters, two vectors a sample:
// lanes 0-1 of the first the first filter, lanes 2-3 the second filter two
// samples behind; lanes 0-1 of the second the damping, lanes 2-3 the third filter.
// Then the damped inputs go to the combs. x = x dry + (B keep + ambience amount)
// wet, every value from the same operations as the stage-by-stage order.
template <int k>
void ambienceAhead(qwxcReverbchannel<float, k> (&lines)[2], qwxcGenfilter<float, k> (&filters)[3], const float* B0,
                   const float* B1, float* x0, float* x1, int n, float keep, float amount, float dry, float wet) {
    typedef qwxcFilterLanes<float> L;
    typedef L::V V;
    typedef L::M M;
    float w[2][VLX_REVERB_PIECE], a[2][VLX_REVERB_PIECE];
    int from[2][4];
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < n; ++i) a[c][i] = w[c][i] = 0;
        for (int j = 0; j < 4; ++j) {
            from[c][j] = lines[c].combs[j]->inWrite;
            lines[c].combs[j]->addCombBlock(a[c], w[c], n);
        }
        for (int j = 0; j < 2; ++j) lines[c].allpasses[j]->allpassBlock(w[c], n);
    }
    L first, second;
    for (int c = 0; c < 2; ++c) {
        first.load(c, filters[0], c);
        first.load(2 + c, filters[1], c);
        second.load(c, lines[c].damping, 0);
        second.load(2 + c, filters[2], c);
    }
    const V keepV = L::splat(keep), amountV = L::splat(amount), dryV = L::splat(dry), wetV = L::splat(wet);
    // Sample i's outputs from the second vector's step r.
    const auto finish = [&](int i, V r) {
        a[0][i] = r[0];
        a[1][i] = r[1];
        const V b = V{B0[i], B1[i]} * keepV + V{r[2], r[3]} * amountV;
        const V y = V{x0[i], x1[i]} * dryV + b * wetV;
        x0[i] = y[0];
        x1[i] = y[1];
    };
    // The filters' state in `lanes` back to saved's.
    const auto keepLanes = [&](const L& saved, M lanes) {
        const auto pick = [lanes](V& v, const V& old) { v = (V)((lanes & (M)old) | (~lanes & (M)v)); };
        pick(first.x1, saved.x1);
        pick(first.x2, saved.x2);
        pick(first.y1, saved.y1);
        pick(first.y2, saved.y2);
    };
    const M low = {-1, -1, 0, 0}, high = ~low;
    V p1 = V(), p2 = V();
    {
        const L saved = first;
        for (int t = 0; t < n && t < 2; ++t) {
            const V r = first(V{w[0][t], w[1][t], 0, 0});
            p2 = p1;
            p1 = r;
        }
        keepLanes(saved, high);
    }
    for (int t = 2; t < n; ++t) {
        const V r = first(V{w[0][t], w[1][t], p2[0], p2[1]});
        finish(t - 2, second(V{B0[t - 2], B1[t - 2], r[2], r[3]}));
        p2 = p1;
        p1 = r;
    }
    const L saved = first;
    if (n >= 2) {
        const V r = first(V{0, 0, p2[0], p2[1]});
        finish(n - 2, second(V{B0[n - 2], B1[n - 2], r[2], r[3]}));
    }
    {
        const V r = first(V{0, 0, p1[0], p1[1]});
        finish(n - 1, second(V{B0[n - 1], B1[n - 1], r[2], r[3]}));
    }
    keepLanes(saved, low);
    for (int c = 0; c < 2; ++c) {
        first.put(c, filters[0], c);
        first.put(2 + c, filters[1], c);
        second.put(c, lines[c].damping, 0);
        second.put(2 + c, filters[2], c);
        for (int j = 0; j < 4; ++j) storeCombInputs(*lines[c].combs[j], from[c][j], a[c], n);
    }
}

}  // namespace

// With two channels (and no feedback delay in the colourings) the channels run side
// by side in vector lanes: the same operations on each, so the same bits.
template <typename T, int k>
void fx_volume<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (!linesReady) return;
    if (channelCount > 2) channelCount = 2;
    typedef typename qwxcPhaser<T, k>::BothAtPhase Both;
    const bool sideBySide = channelCount == 2 && Both::usable(phaserLows) && Both::usable(phaserHighs);
    qwxcGenfilter<T, k>* const ambienceChain[3] = {&ambienceFilters[0], &ambienceFilters[1], &ambienceFilters[2]};
    T B[2][VLX_REVERB_PIECE], w[2][VLX_REVERB_PIECE];
    for (int at = 0; at < count; at += VLX_REVERB_PIECE) {
        const int n = std::min(int(VLX_REVERB_PIECE), count - at);
        if (sideBySide) {
            if constexpr (std::is_same<T, float>::value) {
                T* x0 = channels[0].data() + at;
                T* x1 = channels[1].data() + at;
                qwxcPhasersInSeries<k> colourings(phaserLows, phaserHighs, T(LEFT_POSITION), T(RIGHT_POSITION));
                // The enhancer's filter steps on the colourings' outputs, in lanes 2-3, while
                // their chain waits (lanes 0-1 have no coefficients); its line runs after.
                qwxcFilterLanes<T> highPass;
                highPass.load(2, enhancerHighPass, 0);
                highPass.load(3, enhancerHighPass, 1);
                T lows[2][VLX_REVERB_PIECE];
                colourings.run(x0, x1, n, [&](int i, typename qwxcFilterLanes<T>::V A) {
                    const typename qwxcFilterLanes<T>::V hp = highPass(A);
                    const typename qwxcFilterLanes<T>::V d = A - hp;
                    B[0][i] = hp[2];
                    B[1][i] = hp[3];
                    lows[0][i] = d[2];
                    lows[1][i] = d[3];
                });
                colourings.put(phaserLows, phaserHighs);
                highPass.put(2, enhancerHighPass, 0);
                highPass.put(3, enhancerHighPass, 1);
                for (int c = 0; c < 2; ++c) delayedLows(enhancerDelay[c], B[c], lows[c], n);
            } else {
                // The highs two samples behind the lows, so that each step's two chains
                // are independent and run side by side.
                T* x0 = channels[0].data() + at;
                T* x1 = channels[1].data() + at;
                typedef typename Both::V V;
                Both lows(phaserLows, T(LEFT_POSITION), T(RIGHT_POSITION));
                Both highs(phaserHighs, T(LEFT_POSITION), T(RIGHT_POSITION));
                qwxcFilterLanes<T> highPass;
                highPass.load(0, enhancerHighPass, 0);
                highPass.load(1, enhancerHighPass, 1);
                T lows2[2][VLX_REVERB_PIECE];
                const auto enhance = [&](int i, V h) {
                    const V A = highs(h);
                    const V hp = highPass(A);
                    const V d = A - hp;
                    B[0][i] = hp[0];
                    B[1][i] = hp[1];
                    lows2[0][i] = d[0];
                    lows2[1][i] = d[1];
                };
                V p1 = V(), p2 = V();
                for (int i = 0; i < n; ++i) {
                    const V h = lows(V{x0[i], x1[i]});
                    if (i >= 2) enhance(i - 2, p2);
                    p2 = p1;
                    p1 = h;
                }
                if (n >= 2) enhance(n - 2, p2);
                enhance(n - 1, p1);
                lows.put(phaserLows);
                highs.put(phaserHighs);
                highPass.put(0, enhancerHighPass, 0);
                highPass.put(1, enhancerHighPass, 1);
                for (int c = 0; c < 2; ++c) delayedLows(enhancerDelay[c], B[c], lows2[c], n);
            }
        } else {
            for (int c = 0; c < channelCount; ++c) {
                const T position = T(c == 0 ? LEFT_POSITION : RIGHT_POSITION);
                const T* x = channels[c].data() + at;
                for (int i = 0; i < n; ++i) {
                    const T h = phaserLows.processSampleAtPhase(x[i], c, position);
                    const T A = phaserHighs.processSampleAtPhase(h, c, position);
                    const T hp = enhancerHighPass.inline_process_2nd_denorm(A, c);
                    B[c][i] = hp + enhancerDelay[c].inline_process(A - hp);
                }
            }
        }
        // The ambience, skipped at amount 0: its line and filters then keep their state.
        if (reverbAmountFactor != T(0)) {
            if constexpr (std::is_same<T, float>::value) {
                if (channelCount == 2 && combsLookBack(ambience, n)) {
                    ambienceAhead(ambience, ambienceFilters, B[0], B[1], channels[0].data() + at,
                                  channels[1].data() + at, n, T(1) - reverbAmountFactor, reverbAmountFactor, dryGain,
                                  wetGain);
                    continue;
                }
            }
            for (int c = 0; c < channelCount; ++c)
                for (int i = 0; i < n; ++i) w[c][i] = B[c][i];
            if (channelCount == 2) {
                vlxShortReverbBoth(ambience, w[0], w[1], n);
                vlxFiltersBothChannels(ambienceChain, w[0], w[1], n);
            } else {
                vlxShortReverb(ambience[0], w[0], n);
                vlxThreeFilters(ambienceFilters, w[0], n, 0);
            }
            for (int c = 0; c < channelCount; ++c)
                for (int i = 0; i < n; ++i)
                    B[c][i] = B[c][i] * (T(1) - reverbAmountFactor) + w[c][i] * reverbAmountFactor;
        }
        for (int c = 0; c < channelCount; ++c) {
            T* x = channels[c].data() + at;
            for (int i = 0; i < n; ++i) x[i] = x[i] * dryGain + B[c][i] * wetGain;
        }
    }
}

// The colouring amounts are knobs: their band gains are locked and marked, and so are
// the output gains.
template <typename T, int k>
int fx_volume<T, k>::setupTweakableList(tweakModuleDialog* d) {
    static const char* const ambienceLabels[3] = {"Ambience coloring A", "Ambience coloring B", "Ambience coloring C"};
    d->addTweak(&this->preset.lowsColoring, &phaserLows.filter, 1, "Stereo, Lows, coloring", 0x2000a);
    d->addTweak(&this->preset.highsColoring, &phaserHighs.filter, 1, "Stereo, Highs, coloring", 0x2000a);
    d->currentColumn++;
    d->addTweak(wxString("tweak_arrow_right.png"), "", -1, -1);
    d->currentColumn++;
    for (int j = 0; j < 3; ++j) d->addTweak(&this->preset.ambienceColoring[j], &ambienceFilters[j], 1, ambienceLabels[j], 0);
    return 1;
}

template <typename T, int k>
qwxModulePanel* fx_volume<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) fx_volume_gui(editor, this, this->engine, position);
}

void fx_volume_register(qwxModuleCoreList& registry) { vlxRegisterModule<fx_volume>(registry); }

template class fx_volume<float, 0>;
template class fx_volume<double, 1>;
