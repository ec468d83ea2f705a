// MIDI queued from a second thread while the audio thread processes blocks: run
// under ThreadSanitizer, every message arrives or is counted as dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestPlugs.h"
#include "qwxVSThost/qwxVSThost.h"

using namespace vsthosttest;

TEST(VstHostThreads, MidiFromASecondThreadWhileProcessing) {
    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(plug("recorder")));
    std::vector<float> a(64, 0.0f), b(64, 0.0f);
    float* ch[2] = {a.data(), b.data()};
    host.processReplacing(ch, 64, 2, 48000);

    const int kPairs = 20000;
    std::atomic<bool> done{false};
    std::thread midi([&] {
        for (int i = 0; i < kPairs; ++i) {
            host.processMidiMessage(0x90, 60, 100);
            host.processMidiMessage(0x80, 60, 0);
            if (i % 64 == 0) std::this_thread::yield();
        }
        done = true;
    });
    while (!done) host.processReplacing(ch, 64, 2, 48000);
    midi.join();
    host.processReplacing(ch, 64, 2, 48000);

    AEffect* e = host.getEffect();
    const long seen = static_cast<long>(e->getParameter(e, 100));
    EXPECT_EQ(2L * kPairs, seen + host.midiDropped());
    EXPECT_GT(seen, 0);
}
