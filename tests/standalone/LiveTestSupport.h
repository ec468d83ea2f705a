// Doubles for the standalone tests: a wrapper that records what reaches the
// engine, and a MIDI backend fed by the test.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Vorlance_Live_All/liveApp.h"
#include "Vorlance_Live_All/liveMidi.h"
#include "qwxMessage/qwxLog.h"

namespace vlxtest {

// Stands in as the target of a stream context or a mainFrame; after the call a test reads how many
// blocks came and with which pointers.
class RecordingWrapper : public qwxFormatWrapperLive {
public:
    using qwxFormatWrapperLive::processReplacing32bit;

    // Doubles every input sample into its output; -7 where an input is missing.
    void processReplacing32bit(float** in, float** out, int frames) override {
        ++blocks;
        // Keeps the two channel pointers of the latest block, not the samples, so a test can
        // compare addresses. The array must have two entries; either may be null.
        inputs.assign(in, in + 2);
        for (int c = 0; c < 2; ++c) {
            if (!out[c]) continue;
            for (int i = 0; i < frames; ++i) out[c][i] = in[c] ? 2.0f * in[c][i] : -7.0f;
        }
    }
    bool processMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) override {
        midi.push_back({status, data1, data2});
        return true;
    }

    int blocks = 0;
    std::vector<float*> inputs;
    std::vector<std::vector<int>> midi;
};

class FakeMidi : public qwxMidiBackend {
public:
    struct Device {
        std::string name;
        bool input;
        bool output;
    };

    int countDevices() override { return int(devices.size()); }
    bool deviceInfo(int id, qwxMidiDeviceInfo& info) override {
        if (id < 0 || id >= int(devices.size())) return false;
        info.name = devices[id].name;
        info.interfaceName = "fake";
        info.hasInput = devices[id].input;
        info.hasOutput = devices[id].output;
        return true;
    }
    int defaultInputDevice() override { return defaultDevice; }
    void startTime() override {}
    int openInput(int id) override {
        TKLLOG(TKL_LOG_STATUS, "fake midi open %d", id);
        // A set openError is returned before opened changes, so a refused open leaves no trace of
        // the device.
        if (openError) return openError;
        opened = id;
        return 0;
    }
    int poll() override { return queue.empty() ? 0 : 1; }
    int read(qwxMidiEvent& event) override {
        // Hands out one event per call, oldest first; on an empty queue the caller's event stays
        // untouched.
        if (queue.empty()) return 0;
        event = queue.front();
        queue.pop_front();
        return 1;
    }
    void close() override {
        TKLLOG(TKL_LOG_STATUS, "fake midi close");
        opened = -1;
    }
    void terminate() override { TKLLOG(TKL_LOG_STATUS, "fake midi terminate"); }

    void push(int status, int data1, int data2) {
        qwxMidiEvent e;
        // Status goes into the low byte, the data bytes above it: 0x90, 60, 100 becomes 0x643C90.
        // Each value must fit in 8 bits or it spills into the next.
        e.message = uint32_t(status | (data1 << 8) | (data2 << 16));
        queue.push_back(e);
    }

    std::vector<Device> devices;
    std::deque<qwxMidiEvent> queue;
    int defaultDevice = -1;
    int openError = 0;
    // Id of the open device, -1 while none is open.
    int opened = -1;
};

}  // namespace vlxtest
