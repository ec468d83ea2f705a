// The module categories and the named parameter ids that modules answer. One id
// space is shared by the engine and every module; the catalogue gives each id its
// names and range.
#pragma once

#include "qwxAudioPlugin/qwxEngineTypes.h"

enum VlxCategory {
    VLX_CATEGORY_PREAMPS = 0,
    VLX_CATEGORY_EFFECTS = 1,
    VLX_CATEGORY_POWERAMPS = 2,
    VLX_CATEGORY_SPEAKERS = 3,
    VLX_CATEGORY_AMPS = 4,
    VLX_CATEGORY_STOMPBOXES = 5,
    VLX_CATEGORY_TOOLS = 6
};

enum VlxParamId {
    VLX_PARAM_BASS = 1,
    VLX_PARAM_MID = 2,
    VLX_PARAM_TREBLE = 3,
    VLX_PARAM_CLEAN = 4,
    VLX_PARAM_DRIVE = 23,
    VLX_PARAM_OUTPUT_LEVEL = QWX_PARAM_OUTPUT_LEVEL,  // 28
    VLX_PARAM_GAIN_1 = 106,
    VLX_PARAM_GAIN_2 = 107,
    VLX_PARAM_GAIN_3 = 108,
    VLX_PARAM_ONOFF = QWX_PARAM_ONOFF,  // 114, answered by the module base
    // Sent by the impulse modules' panels only; none is in the catalogue.
    VLX_PARAM_IMPULSE_FILE = 116,  // text
    VLX_PARAM_FORCE_DOWNSAMPLING = 117,
    VLX_PARAM_IMPULSE_RELATIVE = 118,
    VLX_PARAM_HIGH_RESOLUTION = 119,
    // A clean switch that the catalogue and the hosts do not list; stored programs hold it.
    VLX_PARAM_CLEAN_UNLISTED = 121,
    VLX_PARAM_BLEND_1 = 122,
    VLX_PARAM_BLEND_2 = 123,
    VLX_PARAM_BLEND_3 = 124,
    // Modulation effects (chorus, flanger, vibrato, tremolo).
    VLX_PARAM_EFFECT_OUTPUT_LEVEL = 113,
    VLX_PARAM_MOD_DELAY = 140,
    VLX_PARAM_MOD_MIX = 141,
    VLX_PARAM_MOD_FEEDBACK = 142,
    VLX_PARAM_MOD_SPEED = 143,
    VLX_PARAM_MOD_DEPTH = 144,
    VLX_PARAM_MOD_WIDTH = 145,
    VLX_PARAM_MOD_COLORING = 146,
    VLX_PARAM_TUBE_CHARACTER = 185,  // sent by panels only
    VLX_PARAM_SPEED_UP = 187,
    VLX_PARAM_SPEED_DOWN = 188,
    VLX_PARAM_ONSET_DELAY = 189,
    VLX_PARAM_MOD_MIX_2 = 203,
    VLX_PARAM_BASS_ADJUST = 150,
    VLX_PARAM_TREBLE_ADJUST = 152,
    VLX_PARAM_REVERB_AMOUNT = 162,
    VLX_PARAM_TREMOLO_DEPTH = 166,
    VLX_PARAM_TREMOLO_SPEED = 167,
    VLX_PARAM_STRESS_A = 173,
    VLX_PARAM_STRESS_B = 174,
    VLX_PARAM_PRESENCE = 199,
    VLX_PARAM_INPUT_LEVEL = QWX_PARAM_INPUT_LEVEL,  // 202
    // The amplifier panels send these; each names the same parameter as its pair above.
    VLX_PARAM_AMP_BASS = 244,
    VLX_PARAM_AMP_MID = 245,
    VLX_PARAM_AMP_TREBLE = 246,
    VLX_PARAM_AMP_PRESENCE = 247,
    VLX_PARAM_AMP_OUTPUT_LEVEL = 248,
    // The drive pedals: their panels send 233 to 241; most controls also answer an older id.
    VLX_PARAM_PEDAL_FEEDBACK = 233,
    VLX_PARAM_PEDAL_GAIN = 234,
    VLX_PARAM_PEDAL_GAIN_2 = 235,
    VLX_PARAM_PEDAL_VOLUME = 236,
    VLX_PARAM_PEDAL_BASS = 237,
    VLX_PARAM_PEDAL_MID = 238,
    VLX_PARAM_PEDAL_TREBLE = 239,
    VLX_PARAM_PEDAL_TONE = 240,
    VLX_PARAM_PEDAL_MIX = 241,
    VLX_PARAM_STOMP_DRIVE = 51,     // not in the catalogue
    VLX_PARAM_STOMP_TONE = 52,      // not in the catalogue
    VLX_PARAM_GERMANIUM = 60,       // not in the catalogue
    VLX_PARAM_STOMP_VOLUME = 109,   // not in the catalogue
    VLX_PARAM_STOMP_GAIN = 149,
    VLX_PARAM_MUFFLER = 153,        // not in the catalogue
    VLX_PARAM_COOL = 154,           // not in the catalogue; Sag on the diode distortion
    VLX_PARAM_NOISE_CONTROL = 205
};

// The equaliser bands' ids: band n + 1 answers VLX_EQ_BANDS[n].
struct VLX_EQ_BAND_IDS {
    int freq, gain, q, type, on, secondOrder;
};
inline constexpr VLX_EQ_BAND_IDS VLX_EQ_BANDS[8] = {
    {11, 12, 13, 14, 61, 73},  {15, 16, 17, 18, 62, 74},  {64, 65, 66, 67, 63, 75},     {77, 78, 79, 80, 76, 81},
    {83, 84, 85, 86, 82, 87},  {89, 90, 91, 92, 88, 93},  {95, 96, 97, 98, 94, 99},     {101, 102, 103, 104, 100, 105}};

// Ids run from 0 to one below this.
enum { VLX_PARAM_ID_COUNT = 512 };
