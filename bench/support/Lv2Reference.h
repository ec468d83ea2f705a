// A minimal LV2 host for one reference plug-in in the benchmarks: URID map,
// bounded block length, options and a worker that runs scheduled work at once.
// Without lilv (VLX_HAVE_LILV unset) open() always fails and callers fall back on
// a reference of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#if VLX_HAVE_LILV
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#endif

class Lv2Reference {
public:
    // Loads the plug-in at that rate and runs 200 blocks of 64 samples of warmup (silence
    // when null) so that work it schedules at start is done before anything is timed.
    bool open(const char* uri, int maxBlock, double rate = 48000, const float* warmup = nullptr);
    void run(const float* in, float* out, int n);
    ~Lv2Reference();

private:
#if VLX_HAVE_LILV
    static LV2_URID map(LV2_URID_Map_Handle h, const char* uri);
    static LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data);
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle h, uint32_t size, const void* data);
    void resetAtoms();

    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    const LV2_Worker_Interface* worker = nullptr;
    std::vector<std::string> uris;
    LV2_URID_Map urid{this, &Lv2Reference::map};
    LV2_Worker_Schedule scheduler{this, &Lv2Reference::schedule};
    int32_t minBlock = 1, maxBlockValue = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<float> controls;
    std::vector<std::vector<uint8_t>> atomIn, atomOut;
    std::vector<float> inBuffer, outBuffer;
#endif
    bool ready = false;
};
