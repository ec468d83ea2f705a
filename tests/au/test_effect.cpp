// The effect as a host drives it: life cycle and channel layouts, rendering,
// parameters and their info, factory presets, MIDI and the automation hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "AuHost.h"
#include "qwxAudioPlugin/VST/qwxDllApp.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"

using namespace autest;

namespace {

TEST(AuEffect, AnswersItsIdentityAndChannelLayouts) {
    Unit u;
    ASSERT_NE(u.unit, nullptr);
    ASSERT_NE(u.engine(), nullptr);
    ComponentParameters version;
    version.what = kComponentVersionSelect;
    EXPECT_EQ(CallComponent(u.unit, version), 0x00010000);
    EXPECT_STREQ(u.effect()->OnGetFormatType(), "AU");

    // The size goes in as the room available and comes back as the bytes written, so the check on
    // it proves that exactly two entries exist before they are read.
    AUChannelInfo table[2] = {};
    UInt32 size = sizeof table;
    ASSERT_EQ(AudioUnitGetProperty(u.unit, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, table,
                                   &size),
              noErr);
    ASSERT_EQ(size, sizeof table);
    EXPECT_EQ(table[0].inChannels, 1);
    EXPECT_EQ(table[0].outChannels, 1);
    EXPECT_EQ(table[1].inChannels, 2);
    EXPECT_EQ(table[1].outChannels, 2);

    ComponentDescription view;
    ASSERT_EQ(u.get(kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, 0, view), noErr);
    EXPECT_EQ(view.componentType, 0x61757677u);
    EXPECT_EQ(view.componentSubType, fourCC("VL3a"));
    EXPECT_EQ(view.componentManufacturer, fourCC("Tklx"));
    EXPECT_EQ(view.componentFlags, 0u);
    EXPECT_EQ(view.componentFlagsMask, 0u);
}

TEST(AuEffect, InitialisesOnlyTheTwoLayoutsAtTheHostRate) {
    Unit u;
    const struct {
        UInt32 in, out;
        OSStatus expected;
    } cases[] = {{1, 2, kAudioUnitErr_FormatNotSupported},
                 {2, 1, kAudioUnitErr_FormatNotSupported},
                 {1, 1, noErr},
                 {2, 2, noErr}};
    // The order matters. The refused layouts come first, while the unit has not yet been
    // initialised, and the stereo case comes last, so the unit is left initialised for the format
    // check after the loop.
    for (const auto& c : cases) {
        EXPECT_EQ(u.initialize(c.in, c.out, 48000.0), c.expected) << c.in << "->" << c.out;
        if (c.expected != noErr) {
            // Not initialised: no block reaches the engine.
            float in[4] = {0}, out[4] = {0};
            AudioBufferList li, lo;
            // Apart from the unit's state the lists are plausible: four floats hold one frame of
            // either channel count. The refusal must therefore come from the missing
            // initialisation, not from a short buffer.
            li.mNumberBuffers = lo.mNumberBuffers = 1;
            li.mBuffers[0] = {c.in, sizeof in, in};
            lo.mBuffers[0] = {c.out, sizeof out, out};
            AudioUnitRenderActionFlags flags = 0;
            EXPECT_EQ(AudioUnitRender(u.unit, &flags, 1, &li, &lo), kAudioUnitErr_Uninitialized);
        } else {
            EXPECT_FLOAT_EQ(u.engine()->getExternalSampleRate(), 48000.0f);
        }
    }
    // Formats are fixed while initialised.
    EXPECT_EQ(u.setFormat(kAudioUnitScope_Output, 1), kAudioUnitErr_Initialized);
}

TEST(AuEffect, ResetReprepresOnlyForARateChangeAboveOneHertz) {
    Unit u;
    ASSERT_EQ(u.initialize(2, 2, 44100.0), noErr);
    // The engine keeps the 44100 it was prepared with, while the unit accepts new formats again.
    // Without this step the setFormat calls below would be refused.
    ASSERT_EQ(AudioUnitUninitialize(u.unit), noErr);
    const struct {
        double rate;
        float expected;
    } cases[] = {{44100.5, 44100.0f}, {44101.0, 44100.0f}, {48000.0, 48000.0f}, {47998.5, 47998.5f}};
    // Each rate is compared with the one the engine holds at that moment, so the cases build on
    // each other. From 44100, a step of 0.5 or of exactly 1.0 is ignored and 48000 is taken;
    // 47998.5 is then 1.5 away from 48000 and is taken too. The output format alone carries the
    // new rate.
    for (const auto& c : cases) {
        u.setFormat(kAudioUnitScope_Output, 2, c.rate);
        EXPECT_EQ(AudioUnitReset(u.unit, kAudioUnitScope_Global, 0), noErr);
        EXPECT_FLOAT_EQ(u.engine()->getExternalSampleRate(), c.expected) << c.rate;
    }
}

// The same input through the effect's three buffer layouts and straight
// through a second engine give the same output, block after block.
TEST(AuEffect, RendersOneInterleavedAndTwoSeparateBuffers) {
    const UInt32 frames = 256;
    const int blocks = 96;  // past the output ramp after the start
    const struct {
        const char* what;
        UInt32 channels;
        bool separate;
    } layouts[] = {{"mono", 1, false}, {"interleaved stereo", 2, false}, {"separate stereo", 2, true}};
    for (const auto& layout : layouts) {
        const UInt32 ch = layout.channels;
        Unit reference, u;
        // The reference unit is opened just for its engine and is not initialised through the
        // Audio Unit calls, so the rate and the preparation have to be given by hand before its
        // first block.
        reference.engine()->setExternalSampleRate(44100.0f);
        reference.engine()->prepareProcessing();
        ASSERT_EQ(u.initialize(ch, ch), noErr);
        bool moved = false;
        for (int block = 0; block < blocks; ++block) {
            // The first channel rises by 0.01 with each block, from a start of -0.25 in block 0 to
            // 0.70 in block 95, so a block delivered twice or late would show. The second channel
            // falls instead of rising, which exposes swapped channels.
            std::vector<float> in[2] = {ramp(frames, 0.5f, -0.25f + 0.01f * float(block)), ramp(frames, -0.3f, 0.1f)};
            const std::vector<float> inCopy[2] = {in[0], in[1]};
            std::vector<float> expected[2] = {std::vector<float>(frames), std::vector<float>(frames)};
            {
                // The engine takes non-const input pointers. Giving the reference its own copies
                // keeps the input for the unit under test unchanged, whatever the reference does
                // with its buffers.
                std::vector<float> a = in[0], b = in[1];
                // In mono the second input is null, but two output buffers are still handed over;
                // the comparison below then looks at the first one alone.
                float* ins[2] = {a.data(), ch == 2 ? b.data() : nullptr};
                float* outs[2] = {expected[0].data(), expected[1].data()};
                reference.engine()->processReplacing32bit(ins, outs, int(frames));
            }
            std::vector<float> got[2];
            AudioBufferList li, lo;
            AudioUnitRenderActionFlags flags = 0;
            if (layout.separate) {
                // 9.0 is a filler: a sample that the render call leaves unwritten keeps it and
                // fails the comparison with the reference.
                got[0].assign(frames, 9.0f);
                got[1].assign(frames, 9.0f);
                li.mNumberBuffers = lo.mNumberBuffers = 2;
                for (int c = 0; c < 2; ++c) {
                    // Sizes are in bytes: 256 frames of one float channel make 1024. Separate
                    // buffers have one channel each, although the unit's format has two.
                    li.mBuffers[c] = {1, frames * 4, in[c].data()};
                    lo.mBuffers[c] = {1, frames * 4, got[c].data()};
                }
                ASSERT_EQ(AudioUnitRender(u.unit, &flags, frames, &li, &lo), noErr);
                // The host's input must come back unchanged, whatever the effect does internally.
                for (int c = 0; c < 2; ++c) EXPECT_EQ(in[c], inCopy[c]) << layout.what;
            } else {
                std::vector<float> interleaved(frames * ch), out(frames * ch, 9.0f);
                // Frame i of channel c lands at i * ch + c, so in stereo the second channel of
                // frame 3 is at index 7. The output is taken apart with the same formula, which
                // gives one plain vector per channel for the comparison.
                for (UInt32 i = 0; i < frames; ++i)
                    for (UInt32 c = 0; c < ch; ++c) interleaved[i * ch + c] = in[c][i];
                const std::vector<float> before = interleaved;
                li.mNumberBuffers = lo.mNumberBuffers = 1;
                li.mBuffers[0] = {ch, UInt32(interleaved.size() * 4), interleaved.data()};
                lo.mBuffers[0] = {ch, UInt32(out.size() * 4), out.data()};
                ASSERT_EQ(AudioUnitRender(u.unit, &flags, frames, &li, &lo), noErr);
                EXPECT_EQ(interleaved, before) << layout.what;
                for (UInt32 c = 0; c < ch; ++c)
                    for (UInt32 i = 0; i < frames; ++i) got[c].push_back(out[i * ch + c]);
            }
            for (UInt32 c = 0; c < ch; ++c) {
                ASSERT_EQ(got[c], expected[c]) << layout.what << ", block " << block << ", channel " << c;
                // Two silent outputs would also be equal. This flag records that at least one
                // sample was not zero, so the match means something.
                for (float v : got[c]) moved |= v != 0.0f;
            }
        }
        EXPECT_TRUE(moved) << layout.what;
    }
}

// Lists that do not fit the formats are refused before the engine sees them.
TEST(AuEffect, RefusesBufferListsThatDoNotFitAndHonoursBypass) {
    Unit u;
    ASSERT_EQ(u.initialize(2, 2), noErr);
    const UInt32 frames = 64;
    std::vector<float> in = ramp(frames * 2, 0.7f), out(frames * 2, 0.0f);
    // A stereo block of 64 frames needs 64 * 2 * 4 = 512 bytes. Each case departs from that in one
    // respect: 508 output bytes, 256 input bytes, a null input, or a channel count other than two
    // with the byte sizes left at 512.
    struct Case {
        const char* what;
        UInt32 buffers, channels, inBytes, outBytes;
        bool inData;
    } cases[] = {
        {"output too short", 1, 2, frames * 8, frames * 8 - 4, true},
        {"input too short", 1, 2, frames * 4, frames * 8, true},
        {"mono buffer on a stereo unit", 1, 1, frames * 8, frames * 8, true},
        {"no input data", 1, 2, frames * 8, frames * 8, false},
        {"three channels", 1, 3, frames * 8, frames * 8, true},
    };
    for (const Case& c : cases) {
        AudioBufferList li, lo;
        li.mNumberBuffers = lo.mNumberBuffers = c.buffers;
        li.mBuffers[0] = {c.channels, c.inBytes, c.inData ? in.data() : nullptr};
        lo.mBuffers[0] = {c.channels, c.outBytes, out.data()};
        AudioUnitRenderActionFlags flags = 0;
        EXPECT_EQ(AudioUnitRender(u.unit, &flags, frames, &li, &lo), kAudio_ParamError) << c.what;
    }

    // The unit is still initialised, since the refused blocks above do not change its state. With
    // bypass on, a well-formed block must be copied through bit for bit; the output started as
    // zeros, so equality can't come from a skipped call.
    UInt32 on = 1;
    ASSERT_EQ(AudioUnitSetProperty(u.unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &on, sizeof on),
              noErr);
    AudioBufferList li, lo;
    li.mNumberBuffers = lo.mNumberBuffers = 1;
    li.mBuffers[0] = {2, frames * 8, in.data()};
    lo.mBuffers[0] = {2, frames * 8, out.data()};
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(AudioUnitRender(u.unit, &flags, frames, &li, &lo), noErr);
    EXPECT_EQ(out, in);
}

TEST(AuEffect, PublishesTheEngineParametersInTheirOwnUnits) {
    Unit u;
    const int count = u.engine()->getAutomatableParameters();
    ASSERT_GT(count, 0);
    UInt32 size = 0;
    bool writable = true;
    // Asks for the size first, as a host does before it allocates. Four bytes per parameter ties
    // the list's length to the engine's own count.
    ASSERT_EQ(AudioUnitGetPropertyInfo(u.unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size,
                                       &writable),
              noErr);
    ASSERT_EQ(size, UInt32(count) * 4);
    // Filled with 999 so that an entry the call does not write differs from its index, as long as
    // the list is shorter than that.
    std::vector<AudioUnitParameterID> ids(size_t(count), 999);
    ASSERT_EQ(AudioUnitGetProperty(u.unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(),
                                   &size),
              noErr);

    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(ids[size_t(i)], AudioUnitParameterID(i));
        const AUTO_PARAMETER_INFO* entry = u.engine()->getAutomatableParameterInfo(i);
        ASSERT_NE(entry, nullptr);
        AudioUnitParameterInfo info;
        ASSERT_EQ(u.get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, AudioUnitElement(i), info), noErr);
        EXPECT_EQ(info.cfNameString, entry->longName) << i;
        // The char field holds at most 51 characters and a terminator at index 51. A longer name
        // is cut there, while cfNameString still carries all of it.
        EXPECT_EQ(std::strncmp(info.name, entry->longName, 51), 0);
        EXPECT_EQ(info.name[51], 0);
        EXPECT_EQ(info.flags, 0xC8000010u);
        EXPECT_EQ(info.unit, 0u);
        EXPECT_EQ(info.minValue, entry->minimum);
        EXPECT_EQ(info.maxValue, entry->maximum);
        // The published default is the parameter's minimum, not the value the engine starts with.
        EXPECT_EQ(info.defaultValue, entry->minimum);
    }

    const struct {
        AudioUnitScope scope;
        AudioUnitElement id;
    } refused[] = {{kAudioUnitScope_Global, AudioUnitElement(count)},
                   {kAudioUnitScope_Global, 0xFFFFFFFFu},
                   {kAudioUnitScope_Input, 0},
                   {kAudioUnitScope_Output, 0}};
    // The first id is one past the last valid one. The second turns into -1 when converted to a
    // signed index, so an upper bound check alone would let it through. The last two use the valid
    // id 0 and are refused for their scope.
    for (const auto& r : refused) {
        AudioUnitParameterInfo info;
        EXPECT_EQ(u.get(kAudioUnitProperty_ParameterInfo, r.scope, r.id, info), kAudioUnitErr_InvalidParameter)
            << r.scope << "/" << r.id;
    }
    std::vector<std::string> strings;
    EXPECT_EQ(u.get(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, 0, strings),
              kAudioUnitErr_InvalidProperty);

    // Output level, host index 18, -32..32 dB: values pass unnormalised.
    ASSERT_EQ(AudioUnitSetParameter(u.unit, 18, kAudioUnitScope_Global, 0, 8.0f, 17), noErr);
    float value = 0;
    ASSERT_EQ(AudioUnitGetParameter(u.unit, 18, kAudioUnitScope_Global, 0, &value), noErr);
    EXPECT_FLOAT_EQ(value, 8.0f);
    // The host sees dB while the engine's normalised value is the position in the range: (8 + 32)
    // / 64 = 0.625. Checking both shows that the set call reached the engine and was not merely
    // stored by the unit.
    EXPECT_FLOAT_EQ(u.engine()->getHostAutomationFloat_0_1_Now(18), 0.625f);
    // Other scopes keep the base's answers.
    EXPECT_EQ(AudioUnitSetParameter(u.unit, 18, kAudioUnitScope_Input, 0, 1.0f, 0), kAudioUnitErr_InvalidParameter);
    // An unknown scope gives a different code from a known scope that has no such parameter, as in
    // the line above.
    EXPECT_EQ(AudioUnitGetParameter(u.unit, 0, 7, 0, &value), kAudioUnitErr_InvalidScope);
}

TEST(AuEffect, FactoryPresetsAreTheProgramsOfTheCurrentBank) {
    Unit u;
    const int count = u.engine()->getProgramsInBank();
    AUPresetArray* presets = nullptr;
    ASSERT_EQ(u.get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets), noErr);
    // An empty bank is not an error: the call succeeds and hands back a null array, so there is
    // nothing to free or to choose from.
    if (count == 0) {
        EXPECT_EQ(presets, nullptr);
        return;
    }
    ASSERT_NE(presets, nullptr);
    // The caller owns the array that the property returns. Taking it over here frees it even when
    // an assertion below leaves the test early.
    std::unique_ptr<AUPresetArray> owned(presets);
    ASSERT_EQ(presets->size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ((*presets)[size_t(i)].presetNumber, i);
        EXPECT_EQ((*presets)[size_t(i)].presetName, u.engine()->getProgramNameIndexed(i));
    }
    AUPreset choice;
    // The number alone makes the choice; the name is left unset. A bank of five programs or fewer
    // gives its last one, so three programs give index 2.
    choice.presetNumber = count > 5 ? 5 : count - 1;
    ASSERT_EQ(AudioUnitSetProperty(u.unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &choice,
                                   sizeof choice),
              noErr);
    EXPECT_EQ(u.engine()->getCurrentProgram(), choice.presetNumber);

    // A program change on any channel picks that program of the bank too.
    for (UInt32 status : {0xC0u, 0xC9u}) {
        // The low four bits of the status byte are the MIDI channel. 0xC0 gives program 0 and 0xC9
        // gives 9 % 4 = 1, so with more than three programs the two events ask for different ones.
        // Smaller banks use program 0, which exists whenever the bank is not empty.
        const UInt32 program = count > 3 ? (status & 0x0F) % 4 : 0;
        ASSERT_EQ(MusicDeviceMIDIEvent(u.unit, status, program, 0, 12), noErr);
        EXPECT_EQ(u.engine()->getCurrentProgram(), int(program)) << status;
    }
}

TEST(AuEffect, EachInstanceOwnsAnEngineAndOneToolkitServesAll) {
    Unit first;
    MyDllApp* app = g_pApp;
    const int users = qwxToolkitUsers();
    {
        // The inner block ends the second instance's life before the last count. The user count is
        // compared with the value taken after the first instance opened, and the application
        // object must stay the same one while a second user joins.
        Unit second;
        EXPECT_EQ(qwxToolkitUsers(), users + 1);
        EXPECT_EQ(g_pApp, app);
        EXPECT_NE(second.engine(), first.engine());
    }
    EXPECT_EQ(qwxToolkitUsers(), users);
    EXPECT_STREQ(getBundlePackageName(), "Vorlance_AU.component");
}

// Editor changes reach the host through the unit's parameter listeners, in
// the parameter's own units, and come back into the engine.
TEST(AuEffect, EditorChangesReachTheHostsListeners) {
    Unit u;
    // Filled in by the listener callback, which gets its address as user data. The starting values
    // differ from what the first change sends, and the call counter reveals doubled notifications.
    struct Heard {
        AudioUnitParameterID id = 0;
        float value = -1;
        int calls = 0;
    } heard;
    AUParameterListenerRef listener = nullptr;
    ASSERT_EQ(AUListenerCreate(
                  [](void* data, void*, const AudioUnitParameter* p, AudioUnitParameterValue v) {
                      Heard* h = static_cast<Heard*>(data);
                      h->id = p->mParameterID;
                      h->value = v;
                      ++h->calls;
                  },
                  &heard, &listener),
              noErr);
    // The listener hears only parameters it was registered for, so these are the ones changed
    // below: 3 for the integer cases, 16 for the boolean ones and 18 for the output level.
    for (AudioUnitParameterID id : {3u, 16u, 18u}) {
        const CAAUParameter p(u.unit, id, kAudioUnitScope_Global, 0);
        ASSERT_EQ(AUListenerAddParameter(listener, nullptr, &p), noErr);
    }

    // Output level: engine id 28 is host index 18.
    ASSERT_TRUE(u.engine()->automationToHost(28, 8.0f));
    u.engine()->endEditGesture();
    // One call in total: ending the gesture must not send the value a second time.
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.id, 18u);
    EXPECT_FLOAT_EQ(heard.value, 8.0f);
    EXPECT_FLOAT_EQ(u.engine()->getHostAutomationFloat_Now(18), 8.0f);

    // An integer goes out 0.1 above its value whatever the sign, so 3 is heard as 3.1 and -2 as
    // -1.9. A boolean goes out as exactly 1 or 0.
    const struct {
        int kind;  // 0 integer, 1 boolean
        int value;
        float sent;
    } cases[] = {{0, 3, 3.1f}, {0, -2, -1.9f}, {1, 1, 1.0f}, {1, 0, 0.0f}};
    for (const auto& c : cases) {
        heard.calls = 0;
        // The overload decides which conversion runs. The comparison with 0 in the other branch
        // yields a bool and so picks the boolean one; passing the int would not.
        if (c.kind == 0)
            u.effect()->OnSendAutomationToHost(3, c.value, 0, 10);
        else
            u.effect()->OnSendAutomationToHost(16, c.value != 0);
        EXPECT_EQ(heard.calls, 1);
        EXPECT_FLOAT_EQ(heard.value, c.sent) << c.kind << ":" << c.value;
    }
    // Must happen while heard still exists, because the listener holds its address. The local is
    // destroyed before the unit, so a later notification would otherwise write to dead storage.
    AUListenerDispose(listener);
}

TEST(AuEffect, StatusCodesWithoutAnEngine) {
    Unit u;
    qwxAuWrapper* effect = u.effect();
    ASSERT_TRUE(effect->currentEngine);
    // Takes the engine away but leaves the unit open. The calls below go straight to the wrapper's
    // methods, to check what each one answers when there is nothing to ask.
    effect->destroyPlugin();
    AudioUnitParameterInfo info;
    EXPECT_EQ(effect->GetParameterInfo(kAudioUnitScope_Global, 0, info), kAudioUnitErr_Uninitialized);
    AUPresetArray* presets = nullptr;
    EXPECT_EQ(effect->GetPresets(&presets), kAudioUnitErr_Uninitialized);
    // With no place to put a list, the call just answers that presets are supported, which needs
    // no engine.
    EXPECT_EQ(effect->GetPresets(nullptr), noErr);
    EXPECT_EQ(effect->NewFactoryPresetSet(AUPreset()), kAudioUnitErr_Uninitialized);
    // A count of 0 layouts goes with the null table: nothing is written through the pointer.
    EXPECT_EQ(effect->SupportedNumChannels(nullptr), 0u);
    EXPECT_EQ(effect->Reset(kAudioUnitScope_Global, 0), noErr);
    // Parameters fall back to the base's own storage.
    EXPECT_EQ(AudioUnitSetParameter(u.unit, 2, kAudioUnitScope_Global, 0, 0.25f, 0), noErr);
    float value = 0;
    EXPECT_EQ(AudioUnitGetParameter(u.unit, 2, kAudioUnitScope_Global, 0, &value), noErr);
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(AudioUnitGetParameter(nullptr, 2, kAudioUnitScope_Global, 0, &value), badComponentInstance);
}

}  // namespace
