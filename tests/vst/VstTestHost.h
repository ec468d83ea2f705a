// A small VST 2 host of our own: loads the built plug-in through its entry
// point, answers the host callback and records what the plug-in asks of it.
// It links no toolkit, like most hosts the plug-in meets.
#pragma once

#include <string>
#include <vector>

#include "platform/VstPluginInterface.h"

namespace vsttest {

struct HostCall {
    AEffect* effect;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

// What the callback answers; one per process, the tests run on one thread.
struct HostAnswers {
    VstIntPtr version = 2400;
    VstIntPtr sampleRate = 48000;
    std::string product = "Vorlance test host";
    std::string vendor = "Ostrel test";
    std::vector<HostCall> calls;

    std::vector<HostCall> callsOf(VstInt32 opcode) const;
};
HostAnswers& host();
VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

// The plug-in bundle, loaded once for the process like a host does.
class Bundle {
public:
    static Bundle& get();
    VstPluginMainProc entry(const char* name) const;
    bool loaded() const { return handle != nullptr; }
    std::string error;

private:
    Bundle();
    void* handle = nullptr;
};

// One effect instance made through an entry point.
class Effect {
public:
    explicit Effect(const char* entryName = "VSTPluginMain");
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    AEffect* get() const { return effect; }
    AEffect* operator->() const { return effect; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0);
    // effOpen, sample rate, block size, resume.
    void start(float rate = 48000, int block = 512);
    std::string text(VstInt32 opcode, VstInt32 index = 0);
    std::vector<unsigned char> chunk(bool bank = false);
    void setChunk(const std::vector<unsigned char>& bytes);
    void sendMidi(unsigned char status, unsigned char data1, unsigned char data2, VstInt32 byteSize = 24);
    // Stereo in, stereo out, in blocks of block frames.
    void process(const std::vector<float>& left, const std::vector<float>& right, std::vector<float>& outLeft,
                 std::vector<float>& outRight, int block = 512);
    // Closes the effect now (the destructor does it otherwise).
    void close();

private:
    AEffect* effect = nullptr;
};

// Signals and measures.
std::vector<float> sine(double frequency, double amplitude, double rate, int frames);
double rmsDb(const std::vector<float>& x, size_t from, size_t to);
// Goertzel power at the frequency over [from, to), in dB relative to a full-scale sine.
double toneDb(const std::vector<float>& x, double frequency, double rate, size_t from, size_t to);

std::vector<unsigned char> readFile(const std::string& path);
std::string fixture(const std::string& name);
// The shared data folder the plug-in uses in this run.
std::string sharedDir();
bool writeText(const std::string& path, const std::string& text);

}  // namespace vsttest
