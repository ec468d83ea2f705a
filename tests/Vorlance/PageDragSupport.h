// A level page dragged while audio runs: the page writes a gain and its inverse
// inside the module's GUI section, as the audio thread's blocks run inside the
// same section. Built with -fsanitize=thread (scripts/sanitize.sh) this is the
// race check; in the ordinary build it checks the blocks stay finite.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "qwxModeling/tweakModuleDialog.h"
#include "qwxStorage/qwxLevel.h"
#include "qwxStorage/qwxSafeStorage.h"

namespace vlxmod {

// m is a prepared real-time module; item is the index of its dB item in its tweak list.
template <typename Module>
void pageDragWhileAudioRuns(Module& m, size_t item) {
    std::atomic<bool> stop{false};
    std::atomic<long> bad{0}, blocks{0};
    std::thread audio([&] {
        qwxSafeStorage<float> buffer[1];
        buffer[0].enlarge(64);
        long n = 0;
        while (!stop || n < 50) {
            for (int i = 0; i < 64; ++i) buffer[0].data()[i] = 0.5f * float(std::sin(0.05 * double(n * 64 + i)));
            m.enterGUISection();
            m.processSamples(buffer, 64, 1);
            m.leaveGUISection();
            for (int i = 0; i < 64; ++i)
                if (!std::isfinite(buffer[0].data()[i])) ++bad;
            blocks = ++n;
        }
    });
    tweakModuleDialog d;
    m.setupTweakableList(&d);
    ASSERT_LT(item, d.tweakList.size());
    float* gain = static_cast<float*>(d.tweakList[item].dspObject);
    float* inverse = static_cast<float*>(d.tweakList[item].record2);
    for (int i = 0; i < 2000; ++i) {
        const float g = qwxDbToGain(float(i % 64 - 32));
        m.enterGUISection();
        *gain = g;
        *inverse = 1.0f / g;
        m.leaveGUISection();
    }
    stop = true;
    audio.join();
    EXPECT_EQ(bad, 0);
    EXPECT_GE(blocks, 50);
}

}  // namespace vlxmod
