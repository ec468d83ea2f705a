// The audio side without a stream: the selector table, the name table, the
// preferences read as outside input, the block written into PortAudio's
// buffers, the refusals of a start and the order of the shut-down.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "LiveTestSupport.h"
#include "Vorlance_Live_All/liveAudio.h"
#include "Vorlance_Live_All/liveMainFrame.h"
#include "qwxPref/qwxPref.h"
#include "qwxRSA/qwxRSA.h"
#include "tests/support/LogCapture.h"

namespace {

// Selectors above 0 come in threes per channel pair k = (selector - 1) / 3: the first channel
// alone, the second alone, then both. Selector 6 gives k = 1 and channels 2 and 3; 22 gives k = 7
// and channel 14 alone. Negative selectors choose nothing.
TEST(ChannelSelector, ChoosesTheChannelsOfTheTable) {
    const struct {
        int selector;
        int count;
        int first;
        int second;
    } cases[] = {
        {0, 2, 0, 1},      {0xFFFF, 2, 0, 1},  // the device as a whole
        {1, 1, 0, -9},     {2, 1, 1, -9},     {3, 2, 0, 1},  // first pair: k = 0
        {4, 1, 2, -9},     {5, 1, 3, -9},     {6, 2, 2, 3},  // k = 1
        {3 * 7 + 1, 1, 14, -9}, {3 * 7 + 2, 1, 15, -9}, {3 * 7 + 3, 2, 14, 15},
        {-1, 0, -9, -9},   {-300, 0, -9, -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        // No channel has the index -9, so an entry that still holds it was not written.
        int channels[2] = {-9, -9};
        EXPECT_EQ(getChannelSelector(c.selector, channels), c.count);
        EXPECT_EQ(channels[0], c.first);
        EXPECT_EQ(channels[1], c.second);
    }
    EXPECT_EQ(getChannelSelector(3, nullptr), 0);
}

TEST(ApiTypeNames, IndexOnlyWithinTheTable) {
    EXPECT_STREQ(qwxApiTypeName(12), "JACK");
    EXPECT_STREQ(qwxApiTypeName(8), "ALSA");
    EXPECT_STREQ(qwxApiTypeName(7), "OSS");
    EXPECT_STREQ(qwxApiTypeName(5), "CoreAudio");
    // 13 has no name in the table but is a PortAudio type id (paWASAPI), so it is tried here and
    // left out of the list below.
    for (int bad : {13, 99, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_STREQ(qwxApiTypeName(bad), "Unknown") << bad;
    // A stored number that is no PortAudio type id never reaches PortAudio.
    for (int bad : {99, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_EQ(qwxHostApiIndex(bad), paHostApiNotFound) << bad;
}

#ifdef __linux__
// The fingerprint follows the machine's devices, not the other programs that run
// beside it under JACK.
TEST(Fingerprint, OtherJackClientsLeaveItAndDevicesChangeIt) {
    const char* version = "PortAudio V19.7.0-devel";
    using List = std::vector<qwxListedDevice>;
    // The single JACK entry is the server's own "system" device; the cases add clients behind it
    // or change something else, one thing at a time.
    const List base = {{paALSA, "HDA Intel PCH: ALC3246 Analog (hw:0,0)"}, {paALSA, "default"},
                       {paOSS, "/dev/dsp"}, {paJACK, "system"}};
    const wxString md5 = qwxAudioConfigurationMd5(version, base);
    const struct {
        const char* what;
        const char* version;
        List devices;
        // Whether the fingerprint must equal that of the base list.
        bool same;
    } cases[] = {
        {"the same devices", version, base, true},
        {"a synthesiser beside", version, {base[0], base[1], base[2], base[3], {paJACK, "fluidsynth"}}, true},
        {"two other clients", version,
         {base[0], base[1], base[2], base[3], {paJACK, "Ardour"}, {paJACK, "PulseAudio JACK Sink"}}, true},
        {"an unnamed JACK entry", version, {base[0], base[1], base[2], base[3], {paJACK, nullptr}}, true},
        {"another sound card", version,
         {{paALSA, "USB Audio CODEC: USB Audio (hw:1,0)"}, base[1], base[2], base[3]}, false},
        {"a card added", version, {base[0], {paALSA, "USB Audio CODEC: USB Audio (hw:1,0)"}, base[1], base[2], base[3]},
         false},
        {"an ALSA device of a client's name", version, {base[0], base[1], base[2], base[3], {paALSA, "fluidsynth"}},
         false},
        {"no JACK server", version, {base[0], base[1], base[2]}, false},
        {"another PortAudio", "PortAudio V19.8.0", base, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qwxAudioConfigurationMd5(c.version, c.devices) == md5, c.same) << c.what;

    // A fingerprint stored before other clients were left out (every name hashed)
    // still matches where none ran beside; where some did, the dialog comes once.
    wxString every = version;
    // The names are joined in list order straight after the version, without separators. The base
    // list has no other JACK client, so nothing is left out and both ways of hashing see the same
    // text.
    for (const qwxListedDevice& d : base) every += d.name;
    EXPECT_EQ(md5OfString(every, nullptr), md5);
    EXPECT_EQ(md5.length(), 24u);
}
#endif

// "Audio devices" lists the devices afresh; a chosen device keeps its meaning
// when others come or go around it.
TEST(DeviceCode, FindsTheSameDeviceInANewListing) {
    using List = std::vector<qwxListedDevice>;
    // Two ALSA devices share the name "default" (indices 0 and 2), so a name alone does not
    // identify one; its place among its namesakes counts too.
    const List before = {{paALSA, "default"}, {paALSA, "USB Audio (hw:1,0)"}, {paALSA, "default"}, {paJACK, "system"}};
    // A code joins a list index and a channel selector; the index may change in the new listing,
    // the selector must not. For the second of two names, index 2 is the second ALSA "default"; in
    // the new list these stand at 1 and 3, the OSS one at 2 does not count, so the answer is index
    // 3. With only one left the answer is -1, not the first namesake.
    const struct {
        const char* what;
        int code;
        List after;
        int found;
    } cases[] = {
        {"the same list", qwxDeviceCode(3, 6), before, qwxDeviceCode(3, 6)},
        {"a device added before it", qwxDeviceCode(3, 6),
         {{paALSA, "HDA Intel (hw:0,0)"}, before[0], before[1], before[2], before[3]}, qwxDeviceCode(4, 6)},
        {"a device before it gone", qwxDeviceCode(1, 0), {before[1], before[2], before[3]}, qwxDeviceCode(0, 0)},
        {"the second of two names", qwxDeviceCode(2, 3), {before[1], before[0], {paOSS, "default"}, before[2]},
         qwxDeviceCode(3, 3)},
        {"the second of two names, one left", qwxDeviceCode(2, 3), {before[0], before[3]}, -1},
        {"the device gone", qwxDeviceCode(3, 3), {before[0], before[1], before[2]}, -1},
        {"the same name, another technology", qwxDeviceCode(3, 3), {before[0], {paALSA, "system"}}, -1},
        {"no device chosen", -1, before, -1},
        {"an index past the list", qwxDeviceCode(0x7FFF, 3), before, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qwxFindNamedDevice(c.after, qwxNameDevice(before, c.code)), c.found) << c.what;
}

// The multiplier is held to 1..20 and the device channels to 1..2, each with one warning that
// names the key, the stored value and the value used.
TEST(AudioPrefs, HostileValuesAreHeldAndLogged) {
    vlxtest::LogRecorder log;
    qwxPref prefs;
    prefs.setInt("audio tech", 99);
    prefs.setInt("audio buffer multiplier", 1000000);
    prefs.setInt("audio device channels", 7);
    const qwxAudioPrefs p = qwxReadAudioPrefs(prefs, 12);
    // The technology is not clamped: 99 comes back as stored, with a warning, and it is the start
    // of the audio that refuses it.
    EXPECT_EQ(p.hostApiType, 99);
    EXPECT_EQ(p.bufferMultiplier, 20);
    EXPECT_EQ(qwxReadDeviceChannels(prefs), 2);
    EXPECT_EQ(log.count(TKL_LOG_WARNING, "\"audio buffer multiplier\" holds 1000000; clamped to 20"), 1);
    EXPECT_EQ(log.count(TKL_LOG_WARNING, "\"audio device channels\" holds 7; clamped to 2"), 1);
    EXPECT_EQ(log.count(TKL_LOG_WARNING, "\"audio tech\" holds 99"), 1);

    // The same two keys below their lower ends.
    prefs.setInt("audio buffer multiplier", -5);
    prefs.setInt("audio device channels", 0);
    EXPECT_EQ(qwxReadAudioPrefs(prefs, 12).bufferMultiplier, 1);
    EXPECT_EQ(qwxReadDeviceChannels(prefs), 1);

    // Absent keys read as their defaults, without a word.
    qwxPref empty;
    // The warnings from above would otherwise be counted by the last check.
    log.clear();
    const qwxAudioPrefs d = qwxReadAudioPrefs(empty, 12);
    // The default technology is the second argument of the call; the other defaults are fixed. A
    // device of -1 means none chosen, which startAudio refuses.
    EXPECT_EQ(d.hostApiType, 12);
    EXPECT_EQ(d.deviceIn, -1);
    EXPECT_EQ(d.deviceOut, -1);
    EXPECT_EQ(d.sampleRate, 44100);
    EXPECT_EQ(d.bufferMultiplier, 4);
    EXPECT_EQ(qwxReadDeviceChannels(empty), 2);
    EXPECT_EQ(log.count(TKL_LOG_WARNING, "clamped"), 0);
}

// PortAudio's buffers hold anything when the callback gets them.
struct Buffers {
    // Each input channel holds its own constant (0.1, 0.2, 0.3 and so on), so a block taken from
    // the wrong channel shows in the output.
    explicit Buffers(int channels, int frames) : in(channels), out(channels) {
        for (int c = 0; c < channels; ++c) {
            in[c].assign(frames, 0.1f * float(c + 1));
            // NaN equals nothing, not even itself, so any output sample left unwritten fails the
            // comparison.
            out[c].assign(frames, std::numeric_limits<float>::quiet_NaN());
            // These point into the vectors above, which must not be resized afterwards; a copy of
            // the struct would still point at the original's samples.
            inPtr.push_back(in[c].data());
            outPtr.push_back(out[c].data());
        }
    }
    std::vector<std::vector<float>> in, out;
    std::vector<const float*> inPtr;
    std::vector<float*> outPtr;
};

TEST(LiveBlock, FeedsTheChosenChannelsAndSilencesTheRest) {
    const int frames = 64;
    const struct {
        int streamChannels;
        int processed;
        // The stream is opened only up to the highest chosen channel, so the engine's channels are
        // the last ones of it: 4 opened and 2 processed start at 2, 3 opened and 1 processed at 2
        // as well.
        int firstFed;  // stream channel of the engine's channel 0
    } cases[] = {
        {2, 2, 0},  // selector 0 or 3
        {4, 2, 2},  // selector 6 on a four-channel device
        {3, 1, 2},  // selector 4: the third channel alone
        {2, 1, 1},  // selector 2: the second channel alone
        {1, 1, 0},  // selector 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.streamChannels << " opened, " << c.processed << " processed");
        vlxtest::RecordingWrapper wrapper;
        qwxStreamContext context;
        context.target = &wrapper;
        context.processChannels = c.processed;
        context.streamInChannels = context.streamOutChannels = c.streamChannels;
        Buffers b(c.streamChannels, frames);
        qwxProcessLiveBlock(context, b.inPtr.data(), b.outPtr.data(), frames, 10.0f);
        // Fatal on failure, because without a block the recorded inputs are empty and must not be
        // indexed.
        ASSERT_EQ(wrapper.blocks, 1);
        // Addresses are compared, not samples: the engine works on the stream's own buffers. With
        // one channel processed its second input is null.
        EXPECT_EQ(wrapper.inputs[0], b.in[c.firstFed].data());
        EXPECT_EQ(wrapper.inputs[1], c.processed == 2 ? b.in[c.firstFed + 1].data() : nullptr);
        for (int ch = 0; ch < c.streamChannels; ++ch) {
            // With 4 opened and 2 processed, channel 2 carries 0.3 in and 0.6 out, while channels
            // 0 and 1 must be written as 0.
            const bool fed = ch >= c.firstFed && ch < c.firstFed + c.processed;
            for (int i = 0; i < frames; ++i)
                ASSERT_EQ(b.out[ch][i], fed ? 2.0f * b.in[ch][i] : 0.0f) << "channel " << ch << " frame " << i;
        }
    }
}

TEST(LiveBlock, OverloadWritesSilenceEverywhereAndSkipsTheEngine) {
    const int frames = 32;
    // The limit itself still plays: at 95.0 the block is processed, and just above it the engine
    // is not called and all four channels are zeroed.
    for (float load : {95.0f, 95.01f, 400.0f}) {
        SCOPED_TRACE(load);
        vlxtest::RecordingWrapper wrapper;
        qwxStreamContext context;
        context.target = &wrapper;
        context.processChannels = 2;
        context.streamInChannels = context.streamOutChannels = 4;
        Buffers b(4, frames);
        qwxProcessLiveBlock(context, b.inPtr.data(), b.outPtr.data(), frames, load);
        const bool processed = load <= 95.0f;
        EXPECT_EQ(wrapper.blocks, processed ? 1 : 0);
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < frames; ++i)
                ASSERT_EQ(b.out[ch][i], processed && ch >= 2 ? 2.0f * b.in[ch][i] : 0.0f) << ch;
    }
}

// Each refusal must log its own reason once, leave no stream behind and show no message box.
TEST(MainFrameAudio, StartRefusesWhatCannotOpen) {
    vlxtest::LogRecorder log;
    vlxtest::RecordingWrapper wrapper;
    qwxPref prefs;
    // Selector 4 chooses one channel and selector 3 two, hence the mismatch in the third case; the
    // fourth has it the other way round under ALSA. The last two have devices set, so they get
    // past the device check and fail on the technology.
    const struct {
        int type;
        int in;
        int out;
        const char* bug;
    } cases[] = {
        {12, -1, 0, "No devices selected!"},
        {12, 0, -1, "No devices selected!"},
        {12, qwxDeviceCode(0, 4), qwxDeviceCode(0, 3), "Number of input and output channels do not match!"},
        {8, qwxDeviceCode(1, 3), qwxDeviceCode(1, 1), "Number of input and output channels do not match!"},
        {99, 0, 0, "No channels selected!"},
        {3, 0, 0, "No channels selected!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bug);
        // The frame borrows the wrapper and the preferences, which must outlive it, and takes over
        // the MIDI backend.
        mainFrame* frame = new mainFrame("Vorlance", &wrapper, &prefs, std::make_unique<vlxtest::FakeMidi>());
        frame->hostApiType = c.type;
        frame->context.deviceIn = c.in;
        frame->context.deviceOut = c.out;
        // Drops what the constructor logged, so that the counts below belong to startAudio alone.
        log.clear();
        EXPECT_FALSE(frame->startAudio());
        EXPECT_EQ(frame->stream, nullptr);
        EXPECT_EQ(log.count(TKL_LOG_BUG, c.bug), 1);
        EXPECT_EQ(log.boxes(), 0);
        delete frame;
    }
}

TEST(MainFrame, TitleCarriesTheLoadWithOneDecimal) {
    vlxtest::RecordingWrapper wrapper;
    qwxPref prefs;
    mainFrame* frame = new mainFrame("Ostrel Electronics Vorlance", &wrapper, &prefs,
                                     std::make_unique<vlxtest::FakeMidi>());
    // A negative load means there is none to show and leaves the title bare; a load of 0 is still
    // shown.
    EXPECT_EQ(frame->titleWithLoad(-1.0f), "Ostrel Electronics Vorlance");
    EXPECT_EQ(frame->titleWithLoad(12.34f), "Ostrel Electronics Vorlance - CPU: 12.3 %");
    EXPECT_EQ(frame->titleWithLoad(0.0f), "Ostrel Electronics Vorlance - CPU: 0.0 %");
    delete frame;
}

TEST(MainFrame, ShutDownEndsAudioBeforeMidi) {
    vlxtest::LogRecorder log;
    vlxtest::RecordingWrapper wrapper;
    qwxPref prefs;
    auto midi = std::make_unique<vlxtest::FakeMidi>();
    // The device list must be filled before the backend is moved into the frame, since the test's
    // own pointer is empty after that.
    midi->devices = {{"keys", true, false}};
    midi->defaultDevice = 0;
    mainFrame* frame = new mainFrame("Vorlance", &wrapper, &prefs, std::move(midi));
    ASSERT_NE(frame->startTimer(), nullptr);
    // The MIDI side is brought up by hand, prepared first and then started, so that the shut-down
    // has an open device to close.
    frame->prepareMidiSubSystem();
    ASSERT_EQ(frame->startMidi(), 1);
    // Set by hand so that the destructor goes through the unprepare step without a real device;
    // left false, it would only warn that audio is not prepared.
    frame->audioPrepared = true;  // prepared, no stream
    log.clear();
    delete frame;

    // Index of the first record that contains the text, -1 when none does. The records hold
    // HTML-escaped text, so the search text is escaped likewise. The log is the witness because
    // the backend now belongs to the frame.
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < log.records.size(); ++i)
            if (log.records[i].text.find(vlxtest::htmlEscaped(text)) != std::string::npos) return int(i);
        return -1;
    };
    const int audioGone = at("Audio subsystem unprepared");
    const int midiClosed = at("fake midi close");
    const int midiEnded = at("fake midi terminate");
    // A missing line yields -1, which would pass as the earliest in the comparisons below, so each
    // must be found first.
    ASSERT_GE(audioGone, 0);
    ASSERT_GE(midiClosed, 0);
    ASSERT_GE(midiEnded, 0);
    EXPECT_LT(audioGone, midiClosed);
    EXPECT_LT(midiClosed, midiEnded);
}

TEST(MainFrame, ClosedBeforeTheStartTimerStartsNothing) {
    vlxtest::LogRecorder log;
    vlxtest::RecordingWrapper wrapper;
    qwxPref prefs;
    mainFrame* frame = new mainFrame("Vorlance", &wrapper, &prefs, std::make_unique<vlxtest::FakeMidi>());
    log.clear();
    // No event loop has run since the frame was made, so its start timer has had no chance to
    // fire.
    delete frame;
    EXPECT_EQ(log.count(TKL_LOG_WARNING, "Audio not prepared"), 2);  // stop, then unprepare
    // The backend logs open, close and terminate alike, so none of them may happen for a MIDI side
    // that was never prepared.
    EXPECT_EQ(log.countAny("fake midi"), 0);
    EXPECT_EQ(wrapper.blocks, 0);
}

}  // namespace
