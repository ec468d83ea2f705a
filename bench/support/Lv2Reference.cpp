/*
 * Loads one LV2 plug-in through lilv and runs it block by block on mono buffers. open() finds and
 * instantiates the plug-in, ties each port once to storage owned by the object, activates it and
 * warms it up through run(). After that run() only copies samples in and out of that fixed storage
 * around the plug-in's own run call. Options, features and ports hold pointers into the object, so
 * it must stay at one address once opened, and run() needs an open() that returned true.
 */
#include "bench/support/Lv2Reference.h"

#include <cstdio>
#include <cstring>

#if VLX_HAVE_LILV
// An id is the URI's position in the list plus one, because LV2 reserves 0 for a failed mapping:
// the first URI gets 1, the second 2. Entries are never removed, so an id stays valid for the
// object's life.
LV2_URID Lv2Reference::map(LV2_URID_Map_Handle h, const char* uri) {
    auto* self = static_cast<Lv2Reference*>(h);
    for (size_t i = 0; i < self->uris.size(); ++i)
        if (self->uris[i] == uri) return LV2_URID(i + 1);
    self->uris.push_back(uri);
    return LV2_URID(self->uris.size());
}

// Calls the plug-in's work function directly on the calling thread, so the work and its responses
// are finished before this returns, and their time counts towards the block that asked for them.
// While the plug-in is still being instantiated, worker is null and the request is refused.
LV2_Worker_Status Lv2Reference::schedule(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
    auto* self = static_cast<Lv2Reference*>(h);
    if (!self->worker || !self->worker->work) return LV2_WORKER_ERR_UNKNOWN;
    return self->worker->work(lilv_instance_get_handle(self->instance), &Lv2Reference::respond, self, size, data);
}

LV2_Worker_Status Lv2Reference::respond(LV2_Worker_Respond_Handle h, uint32_t size, const void* data) {
    auto* self = static_cast<Lv2Reference*>(h);
    if (self->worker && self->worker->work_response)
        return self->worker->work_response(lilv_instance_get_handle(self->instance), size, data);
    return LV2_WORKER_SUCCESS;
}

// The plug-in may overwrite these headers, so run() restores them before each block. Inputs become
// empty sequences whose size covers the body alone; outputs announce their free room, 8192 - 8 =
// 8184 bytes.
void Lv2Reference::resetAtoms() {
    const LV2_URID sequence = map(this, LV2_ATOM__Sequence), chunk = map(this, LV2_ATOM__Chunk);
    for (auto& b : atomIn) {
        auto* s = reinterpret_cast<LV2_Atom_Sequence*>(b.data());
        s->atom.size = sizeof(LV2_Atom_Sequence_Body);
        s->atom.type = sequence;
        s->body.unit = s->body.pad = 0;
    }
    for (auto& b : atomOut) {
        auto* a = reinterpret_cast<LV2_Atom*>(b.data());
        a->size = uint32_t(b.size() - sizeof(LV2_Atom));
        a->type = chunk;
    }
}

bool Lv2Reference::open(const char* uri, int maxBlock, double rate, const float* warmup) {
    world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* name = lilv_new_uri(world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), name);
    lilv_node_free(name);
    if (!plugin) return false;

    maxBlockValue = maxBlock;
    const LV2_URID intType = map(this, LV2_ATOM__Int);
    // Options carry pointers to the values, hence members rather than locals; the all-zero entry
    // ends the list.
    options = {{LV2_OPTIONS_INSTANCE, 0, map(this, LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &minBlock},
               {LV2_OPTIONS_INSTANCE, 0, map(this, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType,
                &maxBlockValue},
               {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    static LV2_Feature bounded = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    LV2_Feature mapFeature = {LV2_URID__map, &urid};
    LV2_Feature workFeature = {LV2_WORKER__schedule, &scheduler};
    LV2_Feature optionsFeature = {LV2_OPTIONS__options, options.data()};
    const LV2_Feature* features[] = {&mapFeature, &workFeature, &optionsFeature, &bounded, nullptr};
    instance = lilv_plugin_instantiate(plugin, rate, features);
    if (!instance) return false;
    worker = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance, LV2_WORKER__interface));

    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    // Sized once before connecting, since the plug-in keeps the address of its element and a later
    // resize would leave it dangling.
    controls.assign(ports, 0.0f);
    inBuffer.assign(size_t(maxBlock), 0.0f);
    outBuffer.assign(size_t(maxBlock), 0.0f);
    atomIn.reserve(ports);
    atomOut.reserve(ports);
    bool ok = true;
    for (uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        const bool isInput = lilv_port_is_a(plugin, port, input);
        if (lilv_port_is_a(plugin, port, control)) {
            LilvNode* def = nullptr;
            lilv_port_get_range(plugin, port, &def, nullptr, nullptr);
            controls[p] = def ? lilv_node_as_float(def) : 0.0f;
            lilv_node_free(def);
            lilv_instance_connect_port(instance, p, &controls[p]);
        } else if (lilv_port_is_a(plugin, port, audio)) {
            // Audio inputs all share one buffer, and so do the outputs.
            lilv_instance_connect_port(instance, p, isInput ? inBuffer.data() : outBuffer.data());
        } else if (lilv_port_is_a(plugin, port, atom)) {
            auto& list = isInput ? atomIn : atomOut;
            list.emplace_back(8192, 0);
            lilv_instance_connect_port(instance, p, list.back().data());
        } else {
            // Another port type makes open() fail, but the loop carries on so that the nodes are
            // still freed below.
            ok = false;
        }
    }
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_node_free(input);
    lilv_node_free(atom);
    if (!ok) return false;
    lilv_instance_activate(instance);
    // Let the plug-in finish what it schedules at start before anything is timed.
    const std::vector<float> silence(64, 0.0f);
    // Feeds the same first 64 samples each time, so warmup must hold at least 64 and maxBlock must
    // be no smaller.
    for (int i = 0; i < 200; ++i) run(warmup ? warmup : silence.data(), outBuffer.data(), 64);
    ready = true;
    return true;
}

// n must not exceed the maxBlock given to open(), which sizes both buffers.
void Lv2Reference::run(const float* in, float* out, int n) {
    std::memcpy(inBuffer.data(), in, size_t(n) * sizeof(float));
    resetAtoms();
    lilv_instance_run(instance, uint32_t(n));
    if (worker && worker->end_run) worker->end_run(lilv_instance_get_handle(instance));
    std::memcpy(out, outBuffer.data(), size_t(n) * sizeof(float));
}

// The instance is freed before the world that holds its plug-in's data; the null checks cover an
// open() that stopped early.
Lv2Reference::~Lv2Reference() {
    if (instance) {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    if (world) lilv_world_free(world);
}
#else
bool Lv2Reference::open(const char*, int, double, const float*) { return false; }
void Lv2Reference::run(const float*, float*, int) {}
Lv2Reference::~Lv2Reference() {}
#endif
