// The audio thread runs the module's live filters and gains while the filter and
// level pages retune them: every block sees one whole coefficient set and a gain
// with its own inverse. Run under ThreadSanitizer as TSAN.md describes.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "PageDrive.h"
#include "TweakTestModule.h"
#include "qwxModeling/tweakPages.h"
#include "qwxModeling/tweakTubePages.h"

using namespace tweaktest;

TEST(TweakLive, RetunesReachTheAudioThreadWhole) {
    Rig rig;
    TweakTestModule& m = *rig.module;
    for (auto& f : m.filters) f.setSamplerate(44100);
    m.preset.level = 0.0f;
    m.gain[0] = m.gain[1] = m.gain[2] = 1.0f;
    m.inverse[0] = m.inverse[1] = m.inverse[2] = 1.0f;
    wxCriticalSection* lock = rig.engine.getCriticalSectionGUI();

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, torn{0}, nonFinite{0};
    std::thread audio([&] {
        qwxcGenfilter<float, 0> ref;
        ref.setSamplerate(44100);
        float x = 0.0f;
        while (!stop.load()) {
            // The block the engine runs under its lock.
            lock->Enter();
            for (int n = 0; n < 64; ++n) {
                x = std::sin(float(n) * 0.1f) * m.gain[0] * m.inverse[0];
                for (auto& f : m.filters) x = f.inline_process_2nd_denorm(x, 0);
            }
            const qwxcGenfilter<float, 0>& f = m.filters[0];
            ref.setType(f.type);
            ref.setFreq(f.freq);
            ref.setDB(f.dB);
            ref.setQ(f.Q);
            ref.setGain(f.gain);
            if (ref.nb0 != f.nb0 || ref.nb1 != f.nb1 || ref.na1 != f.na1 || ref.na2 != f.na2) ++torn;
            if (std::fabs(m.gain[0] * m.inverse[0] - 1.0f) > 1e-5f) ++torn;
            if (!std::isfinite(x)) ++nonFinite;
            lock->Leave();
            ++blocks;
            std::this_thread::yield();
        }
    });

    {
        TweakModuleGenfilter page(nullptr, -1, "Presence");
        page.setLiveModule(m.module());
        page.setStruct(&m.preset.filter, m.filters, 2, 0);
        for (int i = 0; i < 300; ++i) {
            moveSlider(page.freqSlider, 100.0f + 37.0f * float(i));
            moveSlider(page.qSlider, 0.2f + 0.03f * float(i % 100));
            moveSlider(page.gainSlider, float(i % 60) - 30.0f);
            if (i % 50 == 0) choose(page.typeChoice, (i / 50) % 7);
        }
    }
    {
        TweakModuleDB page(nullptr, -1, "Drive level");
        page.setLiveModule(m.module());
        page.setStruct(&m.preset.level, m.gain, m.inverse, 3);
        for (int i = 0; i < 300; ++i) moveSlider(page.m_pLevelSlider, float(i % 64) - 32.0f);
    }
    // Let the audio thread run at least a few blocks after the last retune.
    const int seen = blocks.load();
    while (blocks.load() < seen + 3) std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 3);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(nonFinite.load(), 0);
}

// "Apply" sets the running stage up again while the audio thread runs it: the
// set-up happens with processing skipped and the engine lock held, and both are
// given back afterwards.
TEST(TweakLive, TubeApplyRetunesTheRunningStageInsideTheSection) {
    Rig rig;
    TweakTestModule& m = *rig.module;
    TUBE_SET rec;
    qwxcTube3<float, 0>::loadTemplate(1, rec);
    qwxcTube3<float, 0> stage;
    stage.setup(44100, &rec);
    wxCriticalSection* lock = rig.engine.getCriticalSectionGUI();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, nonFinite{0};
    std::thread audio([&] {
        float phase = 0;
        while (!stop.load()) {
            lock->Enter();
            for (int n = 0; n < 64; ++n) {
                phase += 0.05f;
                const float y = stage.process_triode(0.3f * std::sin(phase), 1, 0);
                if (!std::isfinite(y)) ++nonFinite;
            }
            lock->Leave();
            ++blocks;
            std::this_thread::yield();
        }
    });
    {
        TweakModuleTubeV2 page(nullptr, -1, "Preamp stage 1");
        page.setStruct(&rec, m.module(), &stage, 1, 0);
        for (int i = 0; i < 40; ++i) {
            moveSlider(page.rkSlider, 0.5f + 0.1f * float(i));
            moveSlider(page.vppSlider, 150.0f + 5.0f * float(i));
            click(&page, 10018);
            EXPECT_EQ(rig.engine.getSkipProcessingCount(), 0) << i;
        }
    }
    const int seen = blocks.load();
    while (blocks.load() < seen + 3) std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_EQ(nonFinite.load(), 0);
    EXPECT_FLOAT_EQ(float(stage.set.vpp), 345.0f);
}
