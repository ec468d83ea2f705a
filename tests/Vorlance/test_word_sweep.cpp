// Hostile words in settings records, a fixed sample of the whole sweep
// (scripts/word-sweep.sh): each module's record with words spread over it set
// alone to each hostile value, and the few words that broke modules only
// together. Output stays finite and below the bound, and the record comes back
// as it was given.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "Vorlance/amp/EmberonFamily.h"
#include "Vorlance/amp/LumenFamily.h"
#include "Vorlance/amp/amp_01.h"
#include "Vorlance/amp/amp_03.h"
#include "Vorlance/amp/amp_10.h"
#include "Vorlance/amp/amp_ostrelDrovan.h"
#include "Vorlance/dynamics/compressor_tube.h"
#include "Vorlance/effect/chorus.h"
#include "Vorlance/effect/delay.h"
#include "Vorlance/effect/fx_02.h"
#include "Vorlance/effect/fx_03.h"
#include "Vorlance/effect/fx_auto_swell.h"
#include "Vorlance/effect/fx_gr8.h"
#include "Vorlance/effect/fx_volume.h"
#include "Vorlance/effect/reverb_2.h"
#include "Vorlance/pedal/ped_guvnor.h"
#include "Vorlance/power/power_01.h"
#include "Vorlance/power/power_02.h"
#include "Vorlance/power/power_04.h"
#include "Vorlance/power/power_05.h"
#include "Vorlance/pre/pre_06.h"
#include "qwxAudioPlugin/qwxSplitters.h"
#include "tests/Vorlance/WordSweep.h"

using namespace vlxsweep;

namespace {

std::string describe(const std::vector<Word>& words) {
    std::string s;
    for (const Word& w : words) s += " [" + std::to_string(w.offset) + "]=" + std::to_string(w.value);
    return s;
}

template <typename T, int k>
void expectBounded(WordRig<T, k>& rig, const std::vector<Word>& words) {
    const Outcome o = rig.run(words);
    const char* engine = k ? " (mix-down)" : " (real time)";
    EXPECT_TRUE(o.finite) << describe(words) << engine << ": not finite from " << o.firstBadSeconds << " s";
    EXPECT_LT(o.peak, kBound) << describe(words) << engine << " from " << o.firstBadSeconds << " s";
    EXPECT_TRUE(o.kept) << describe(words) << engine << ": the record was rewritten";
}

// Twelve words spread over the record, each alone as every hostile value.
template <typename T, int k>
void sampledWords(const std::string& id) {
    // The echoes need their whole length; the rest show a fault within a fifth of a second.
    WordRig<T, k> rig(id, 48000, sweepSeconds(id) > 1 ? sweepSeconds(id) : 0.2);
    ASSERT_TRUE(rig.ready());
    const int words = rig.recordWords();
    const int step = std::max(1, words / 12);
    // A different phase per module, so the sample does not always land on field starts.
    const int phase = int(id.size()) % step;
    for (int w = phase; w < words; w += step)
        for (const Hostile& h : hostileValues()) expectBounded(rig, {{4 * w, h.value}});
}

class WordSample : public testing::TestWithParam<std::string> {};

TEST_P(WordSample, EachWordAloneKeepsTheOutputBounded) {
    sampledWords<float, 0>(GetParam());
    sampledWords<double, 1>(GetParam());
}

std::vector<std::string> moduleIds() {
    std::vector<std::string> ids;
    for (const MODULE_CORE_INFO& e : vlxmod::registry()) ids.push_back(e.moduleId);
    return ids;
}

std::string moduleName(const testing::TestParamInfo<std::string>& p) { return p.param; }

INSTANTIATE_TEST_SUITE_P(Registered, WordSample, testing::ValuesIn(moduleIds()), moduleName);

// ---- Words that broke a module, alone or only together.

struct Combination {
    const char* name;
    const char* id;
    std::vector<Word> words;
    double seconds = 0;  // 0: as long as the whole sweep plays the module
};

std::vector<Word> emberonUnbuiltLoop(float feedback) {
    using P = PRESET_PRE_OSTRELEMBERON;
    const float notAType = -1e9f, huge = 3e38f;
    return {{int(offsetof(P, tubeV3A.tubeType)), notAType},
            {int(offsetof(P, tubeV3A.rp)), -huge},
            {int(offsetof(P, tubeV3B.tubeType)), notAType},
            {int(offsetof(P, tubeV3B.rg)), -1e9f},
            {int(offsetof(P, outputStage.tubeType)), notAType},
            {int(offsetof(P, outputStage.attenuationDb)), huge},
            {int(offsetof(P, nfbAmount)), feedback},
            {int(offsetof(P, outputTransformer.directContribution)), NAN}};
}

// A word as the fuzz target left it.
Word bits(size_t offset, uint32_t u) {
    float v;
    std::memcpy(&v, &u, 4);
    return {int(offset), v};
}

// The fuzz target's find in the Lumen amplifier, cut down: the three stages of the
// loop unbuilt the same way (types no template knows, a resistance refused), the
// transformer on its template, and the feedback at ten times its amount.
std::vector<Word> lumenUnbuiltLoop() {
    using P = PRESET_AMP_OSTRELLUMEN;
    return {bits(offsetof(P, tubeV3A.tubeType), 0x33851313u),   bits(offsetof(P, tubeV3A.rg), 0xa24260bfu),
            bits(offsetof(P, tubeV3B.tubeType), 0xa242607fu),   bits(offsetof(P, tubeV3B.rp), 0xe9e1d37fu),
            bits(offsetof(P, outputStage.tubeType), 0x6e6b28ffu), bits(offsetof(P, outputStage.plateLoad), 0),
            bits(offsetof(P, powerSupply.chargeSpeed), 0x2733u), bits(offsetof(P, nfbAmount), 0x4260ce6eu),
            bits(offsetof(P, outputTransformer.directContribution), 0xc0047fffu),
            bits(offsetof(P, outputTransformer.fluxLeakage), 0xffff7fc0u)};
}

std::vector<Combination> combinations() {
    const float huge = 3e38f;
    return {
        // The last tap has no parameter; the feedback at its end sends it round again.
        {"delay2_last_tap_with_feedback", "delay2",
         {{int(offsetof(PRESET_DELAY, tapLevel[2])), huge}, {int(offsetof(PRESET_DELAY, feedback)), 10.0f}}},
        {"delay2_last_tap_negative", "delay2", {{int(offsetof(PRESET_DELAY, tapLevel[2])), -huge}}},
        {"delay_fifth_tap", "delay", {{int(offsetof(PRESET_DELAY, tapLevel[4])), huge}}},
        {"delay_fifth_tap_with_feedback", "delay",
         {{int(offsetof(PRESET_DELAY, tapLevel[4])), -1e9f}, {int(offsetof(PRESET_DELAY, feedback)), huge}}},
        // The fuzz target's find: one word, the direct tap's high pass at 2e-14 Hz.
        {"delay_direct_tap_high_pass_near_0_hz", "delay",
         {{int(offsetof(PRESET_DELAY, tapHighPass[0].freq)), 2.29e-14f}}},
        {"amp_01_diode_knee", "amp_01", {{int(offsetof(PRESET_AMP_01, diode.knee)), -huge}}},
        // Tube types no template knows (the words read as negative integers) and a
        // field that refuses the record leave the loop's stages unbuilt, passing their
        // input on; the feedback at ten times its amount then has nothing to limit it.
        {"power_emberon_unbuilt_loop", "power_ostrelEmberon", emberonUnbuiltLoop(-1e9f)},
        {"amp_emberon_unbuilt_loop", "amp_ostrelEmberon", emberonUnbuiltLoop(-1e9f)},
        {"amp_lumen_unbuilt_loop", "amp_ostrelLumen", lumenUnbuiltLoop()},
        // A type no template knows builds stage 2 as a pentode, in phase and with a huge
        // gain, so the diode's feedback (NaN, read as +0.5 dB) came back positive.
        {"pre_06_diode_feedback_through_pentode", "pre_06",
         {{int(offsetof(PRESET_PRE_06, tube2.tubeType)), -INFINITY}, {int(offsetof(PRESET_PRE_06, diodeFeedback)), NAN}}},
        // The same loop in amp_10, its second triode's record naming a pentode (type 3).
        {"amp_10_diode_feedback_through_pentode", "amp_10",
         {bits(offsetof(PRESET_AMP_10, triode2Tube.tubeType), 3u), {int(offsetof(PRESET_AMP_10, diodeFeedback)), 0.5f}}},
        // Tube types that are no triode built both stages as pentodes on the triode's
        // constants, each with the pentode's output gain, for the triode step.
        {"compressor_tube_pentode_stages", "compressor_tube",
         {{int(offsetof(PRESET_COMPRESSOR_TUBE, inputTube.tubeType)), std::numeric_limits<float>::infinity()},
          {int(offsetof(PRESET_COMPRESSOR_TUBE, outputTube.tubeType)), -huge}}},
        // A phase-inverter half of a type no template knows was built as a pentode on
        // its triode's constants, far above the gain the loop is scaled for; with the
        // output stage on its template the loop then gains every round.
        {"pre_drovan_untyped_inverter_half", "pre_ostrelDrovan",
         {{int(offsetof(PRESET_AMP_OSTRELDROVAN, ltpNegativeInput.tubeType)), INFINITY},
          {int(offsetof(PRESET_AMP_OSTRELDROVAN, outputStage.EX)), -INFINITY}}},
        // A pentode's type (3) builds the inverter's half as a pentode, which does not
        // invert: the feedback adds, and an output stage clipping late lets it run.
        {"power_05_pentode_inverter_half", "power_05",
         {bits(offsetof(PRESET_POWER_05, ltpPositiveTube.tubeType), 3u),
          {int(offsetof(PRESET_POWER_05, outputStageTube.clipLimit)), 5.0f}}},
        {"amp_03_pentode_inverter_half", "amp_03",
         {{int(offsetof(PRESET_AMP_03, ltpPositive.tubeType)), -1e9f},
          {int(offsetof(PRESET_AMP_03, outputStage.clipLimit)), 5.0f}}},
        // The echo's filter rings at its Q with the loop round in half a millisecond
        // (an infinite time reads as 0.5 ms): the feedback gained every round, and at
        // the tweak page's top Q of 10 too.
        {"fx_02_resonant_echo_filter", "fx_02",
         {{int(offsetof(PRESET_FX_02, echoTime)), -INFINITY}, {int(offsetof(PRESET_FX_02, echoFilter.Q)), huge}}},
        {"fx_02_echo_filter_at_top_q", "fx_02",
         {{int(offsetof(PRESET_FX_02, echoTime)), 0.5f}, {int(offsetof(PRESET_FX_02, echoFilter.Q)), 10.0f}}},
        // Huge mix and pan values made huge gains: only a value that is no number was
        // replaced. (The rig gives both paths the same signal: path A panned left keeps
        // the huge gains of a mix far below 0 from cancelling.)
        {"utl_splitter_merge_huge_mix_and_pan", "utl_splitter_merge",
         {{int(offsetof(PRESET_UTL_SPLITTER, mix)), huge}, {int(offsetof(PRESET_UTL_SPLITTER, panA)), huge}}},
        {"utl_splitter_merge_mix_far_below_0", "utl_splitter_merge",
         {{int(offsetof(PRESET_UTL_SPLITTER, mix)), -1e9f}, {int(offsetof(PRESET_UTL_SPLITTER, panA)), 0.0f}}},
        // A boost scale of 1000 (the defaults lie between 0.3 and 1) put a quarter dB
        // of slider some 250 dB into the band; a cut scale far below 0 turned the
        // slider's cut into as large a boost.
        {"fx_gr8_boost_scale_1000", "fx_gr8",
         {bits(offsetof(PRESET_FX_GR8, eq[2].dB), 0x3e800000u), bits(offsetof(PRESET_FX_GR8, boostScale[2]), 0x447a2000u)}},
        {"fx_gr8_cut_scale_far_below_0", "fx_gr8",
         {{int(offsetof(PRESET_FX_GR8, eq[0].dB)), -8162.44f}, {int(offsetof(PRESET_FX_GR8, cutScale[0])), -27.4435f}}},
        // Compression 0, which the knob reaches, with the transformer's direct share at
        // 100 or 1000, where its page stops at 0.25.
        {"compressor_tube_direct_share_100", "compressor_tube",
         {bits(offsetof(PRESET_COMPRESSOR_TUBE, compression), 0),
          bits(offsetof(PRESET_COMPRESSOR_TUBE, transformer.directContribution), 0x42c8199au)}},
        {"compressor_tube_direct_share_1000", "compressor_tube",
         {bits(offsetof(PRESET_COMPRESSOR_TUBE, compression), 0),
          {int(offsetof(PRESET_COMPRESSOR_TUBE, transformer.directContribution)), 1000.0f}}},
        // Filter records beyond what the filter page offers: an overall or band gain
        // of some hundred dB.
        {"fx_03_colour_overall_gain_130_db", "fx_03", {bits(offsetof(PRESET_FX_03, phaserSet.filter.gainDB), 0x43020000u)}},
        {"fx_auto_swell_filter_overall_gain", "fx_auto_swell",
         {{int(offsetof(PRESET_FX_AUTO_SWELL, modulationFilter.gainDB)), 182.823f}}},
        {"chorus_colour_band_gain", "chorus", {{int(offsetof(PRESET_CHORUS, chorusSet.filter[1].dB)), 482.503f}}},
        {"fx_volume_ambience_band_gain", "fx_volume",
         {{int(offsetof(PRESET_FX_VOLUME, ambienceColoring[0].dB)), 305.527f}}},
        {"delay_tap_high_pass_overall_gain", "delay", {{int(offsetof(PRESET_DELAY, tapHighPass[0].gainDB)), 153.932f}}},
        {"reverb_2_character_overall_gain", "reverb_2",
         {{int(offsetof(PRESET_REVERB_2, character[1].gainDB)), 483.805f}}},
        {"amp_01_filter_overall_gain", "amp_01", {{int(offsetof(PRESET_AMP_01, diodeDriveLowPass.gainDB)), 304.579f}}},
        {"power_01_character_overall_gain", "power_01",
         {{int(offsetof(PRESET_POWER_01, postTransformerCharacter.gainDB)), 159.056f}}},
        {"power_02_shape_overall_gain", "power_02",
         {{int(offsetof(PRESET_POWER_02, triodeTube.plateLoad)), -0.126328f},
          {int(offsetof(PRESET_POWER_02, shapeFilter.gainDB)), 120.89f}}},
        {"ped_guvnor_post_filter_overall_gain", "ped_guvnor",
         {{int(offsetof(PRESET_PED_GUVNOR, postSet.gainDB)), 149.128f}}},
        // A signed chunk through the plug-in, cut down to reverb_2's record: a
        // character filter at 2e-37 Hz. At the filter page's own lowest corner, 1 Hz,
        // single precision rounded its poles beyond the unit circle too; the reverb
        // grew until the guard silenced it after about 2 s.
        {"reverb_2_signed_chunk", "reverb_2",
         {bits(0, 0xffffffffu), bits(8, 0xc7c35000u), bits(128, 0x7f61b1e6u), bits(48, 0x43d20000u),
          bits(36, 0x3f99999au), bits(84, 0x02906393u), bits(124, 0x7fc00000u), bits(120, 0xc61c4000u)},
         3.0},
        {"reverb_2_character_at_1_hz", "reverb_2", {{int(offsetof(PRESET_REVERB_2, character[2].freq)), 1.0f}}, 3.0},
        // Tube records beyond the tube pages: an attenuation far above 0 dB lifted the
        // stage's gain some hundred dB, one far below made the inverter's gain so small
        // that the loop scaled by it ran away; so did a cathode resistor of some
        // thousand kilohms on the inverter, and an exponent far below the constants
        // page's 1 let the plate current explode.
        {"utl_tube_attenuation_above_0_db", "utl_tube", {{120, 109.738739f}}},
        {"amp_10_inverter_attenuation_far_below", "amp_10", {{668, -601.534f}}},
        {"power_04_inverter_cathode_resistor", "power_04", {{92, 865147.0f}}},
        // The output stage's sagged supply at 16 times the full one never clips, and
        // the loop's gain, scaled by an inverter half at the page's -48 dB, ran away.
        {"power_04_sag_far_above_the_supply", "power_04",
         {{int(offsetof(PRESET_POWER_04, ltpPositiveTube.plateLoad)), INFINITY},
          {int(offsetof(PRESET_POWER_04, ltpPositiveTube.attenuationDb)), -74324.1562f},
          {int(offsetof(PRESET_POWER_04, outputStageTube.sagRatio)), 16.3030853f}},
         3.0},
        {"compressor_tube_exponent_below_1", "compressor_tube",
         {{204, 0.00550883822f}, {392, 3e38f}, {364, -547142.0f}, {52, -0.233679131f}}},
    };
}

class WordCombination : public testing::TestWithParam<Combination> {};

TEST_P(WordCombination, KeepsTheOutputBounded) {
    const Combination& c = GetParam();
    const double seconds = c.seconds > 0 ? c.seconds : sweepSeconds(c.id);
    WordRig<float, 0> f(c.id, 48000, seconds);
    WordRig<double, 1> d(c.id, 48000, seconds);
    ASSERT_TRUE(f.ready() && d.ready());
    expectBounded(f, c.words);
    expectBounded(d, c.words);
}

void PrintTo(const Combination& c, std::ostream* os) { *os << c.name; }
std::string combinationName(const testing::TestParamInfo<Combination>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(Found, WordCombination, testing::ValuesIn(combinations()), combinationName);

}  // namespace
