/*
 * Hosts a VST plug-in as an effect module, with a gain before and after it, and keeps the
 * plug-in's identity and state in the preset record. OnSetPreset checks and unpacks a stored state
 * into a pending copy; OnPrepare loads the plug-in the record names and then hands that copy over.
 * OnGetPreset goes the other way and asks the running plug-in for its state, compressed where that
 * saves room. The float instance feeds the plug-in directly, while the double instance brings the
 * signal down to a quarter of its rate and up again.
 */
#include "Vorlance/effect/vsthost.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include <wx/thread.h>

#include "Vorlance/effect/vsthost_gui.h"
#include "filters/but8pole025.h"
#include "qwxEditor/qwxModulePanel.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxStorage/qwxMath.h"

namespace {

const char* const kAutoScanKey = "Auto Scan VSTs";
// Samples per conversion buffer at the plug-in's rate: 4096 is enough for a block of 16384 at four
// times that rate.
const int kConversionRoom = 4096;

// A gain of exactly 1 (0 dB, the usual trim) changes no sample: no pass at all.
template <typename T>
void scale(T* data, int count, T gain) {
    if (gain == T(1)) return;
    for (int i = 0; i < count; ++i) data[i] *= gain;
}

}  // namespace

// Compresses a chunk in zlib format. It returns false and leaves out untouched if the input is
// empty, zlib fails or nothing is gained, and the caller then stores the bytes as they are.
bool vlxDeflateChunk(const unsigned char* chunk, size_t size, std::vector<unsigned char>& out) {
    if (!chunk || size == 0) return false;
    // The worst-case size, so compress2 cannot run out of room; it then sets packed to the size
    // really used.
    uLongf packed = compressBound(uLong(size));
    std::vector<unsigned char> buffer(packed);
    if (compress2(buffer.data(), &packed, chunk, uLong(size), Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    // An equal size is refused as well: 100 bytes that pack to 100 would cost an inflation at
    // loading for no gain.
    if (packed >= size) return false;
    buffer.resize(packed);
    out.swap(buffer);
    return true;
}

// Unpacks a chunk piece by piece, since the unpacked size is not known beforehand. On any failure
// out is left empty, so a caller never sees half a chunk.
bool vlxInflateChunk(const unsigned char* data, size_t size, size_t limit, std::vector<unsigned char>& out) {
    out.clear();
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // 15 + 32: a zlib or a gzip header, recognised by itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return false;
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = uInt(size);
    unsigned char piece[16384];
    int status = Z_OK;
    // Z_OK means there may be more to come: a chunk of 40000 bytes can arrive as 16384, 16384 and
    // 7232, the last one with Z_STREAM_END, which ends the loop.
    while (status == Z_OK) {
        z.next_out = piece;
        z.avail_out = sizeof piece;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const size_t made = sizeof piece - z.avail_out;
        // Tested before the piece is added, so out never grows past the limit, however far a small
        // input would expand.
        if (out.size() + made > limit) {
            status = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), piece, piece + made);
        if (status == Z_OK && made == 0 && z.avail_in == 0) status = Z_BUF_ERROR;  // ended early
    }
    // Reached on every path out of the loop, so zlib's own memory is released after errors too.
    inflateEnd(&z);
    if (status != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

template <typename T, int k>
vsthost<T, k>::vsthost(qwxcGenericNative<T, k>* owner) : Base(owner) {
    // Without an owner there are no preferences to ask, and scanning is on.
    autoScanVSTs = owner ? owner->getPrefBool(kAutoScanKey, true) : true;
    // The host gets the address of this member, so both sides share one value; the destructor
    // writes it back to the preferences.
    m_VSThost.autoScanSetting = &autoScanVSTs;
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
vsthost<T, k>::~vsthost() {
    if (this->engine) this->engine->setPrefBool(kAutoScanKey, autoScanVSTs);
    dropPendingState();
}

// An empty reference: id 0 names no plug-in, no state is stored, and both levels are 0 dB, a gain
// of 1.
template <typename T, int k>
void vsthost<T, k>::writeDefaults() {
    PRESET_VSTHOST& p = this->preset;
    p.storedPluginId = 0;
    std::memset(p.storedPluginName, 0, sizeof p.storedPluginName);
    std::memset(p.stateData, 0, sizeof p.stateData);
    p.dataSize = 0;
    p.paramCount = 0;
    p.inputDb = 0.0f;
    p.outputDb = 0.0f;
    p.compressed = 0;
}

template <typename T, int k>
void vsthost<T, k>::applyParam(int id, float value) {
    // Both instances keep the single-precision factor.
    const T gain = T(qwxDbToGain(value));
    if (id == VLX_PARAM_INPUT_LEVEL) inputGain = gain;
    if (id == VLX_PARAM_OUTPUT_LEVEL) outputGain = gain;
}

template <typename T, int k>
wxString vsthost<T, k>::storedName() const {
    const char* name = this->preset.storedPluginName;
    // The length is bounded, so a name field filled to the end without a terminator is not read
    // past its size.
    return wxString::FromUTF8(name, strnlen(name, VLX_VSTHOST_NAME_MAX - 1));
}

// The window that a plug-in load may use as its parent, or null when windows cannot be shown from
// here.
template <typename T, int k>
wxWindow* vsthost<T, k>::parentWindow() {
    return qwxCanShowWindowsHere() ? static_cast<wxWindow*>(this->panel) : nullptr;
}

// Hands the waiting state to the plug-in once and then drops it, so a later preparation does not
// overwrite what the user has changed since. A parameter count of 1 or more marks the bytes as a
// list of floats; 0 marks an opaque chunk.
template <typename T, int k>
void vsthost<T, k>::takePendingState() {
    if (!pendingState) return;
    if (this->preset.paramCount >= 1)
        m_VSThost.setParams(reinterpret_cast<const float32le*>(pendingState.get()), this->preset.paramCount);
    else
        m_VSThost.setChunk(pendingState.get(), pendingStateSize);
    dropPendingState();
}

// The record's levels, bounded, act around the plug-in.
template <typename T, int k>
void vsthost<T, k>::applyLevels() {
    this->resend(VLX_PARAM_INPUT_LEVEL);
    this->resend(VLX_PARAM_OUTPUT_LEVEL);
}

// Brings the plug-in into line with the record: load if needed, then the state, then the levels.
// If loading fails, the pending state is kept, so a later preparation can still deliver it.
template <typename T, int k>
void vsthost<T, k>::OnPrepare() {
    // Room for the usual host blocks, so the audio thread need not grow them.
    if constexpr (k == 1)
        for (auto& b : conversionBuffers)
            if (b.capacity() < kConversionRoom) b.enlarge(kConversionRoom);
    const int32_t stored = this->preset.storedPluginId;
    // Id 0 in the record names nothing, so whatever plug-in is loaded then stays. Any other id
    // that differs from the loaded one forces a load.
    const bool foreign =
        m_VSThost.isPluginLoaded() && stored != 0 && m_VSThost.getVSTIdOfLoadedPlugin() != stored;
    if (!m_VSThost.isPluginLoaded() || foreign) {
        if (foreign)
            TKLLOG(TKL_LOG_WARNING, "vsthost: the loaded plug-in is not the one the record names; loading that one");
        else
            TKLLOG(TKL_LOG_WARNING, "Plug-in not loaded in vsthost<%s, %d>::OnPrepare. Trying to load now...",
                   k ? "double" : "float", k);
        m_VSThost.loadPlugin(stored, storedName(), parentWindow());
    }
    if (m_VSThost.isPluginLoaded()) {
        TKLLOG(TKL_LOG_WARNING, "Plug-in loaded. Preparing...");
        // State only reaches the plug-in it was saved from.
        if (pendingState && m_VSThost.getVSTIdOfLoadedPlugin() == stored) takePendingState();
        applyLevels();
    } else {
        TKLLOG(TKL_LOG_WARNING, "Plug-in not loaded in vsthost<%s, %d>::OnPrepare after all...", k ? "double" : "float",
               k);
        // Unity gains until the plug-in is back; the record keeps its levels for it.
        inputGain = outputGain = T(1);
    }
}

template <typename T, int k>
qwxModulePanel* vsthost<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) vsthost_gui(editor, this, this->engine, position);
}

template <typename T, int k>
void vsthost<T, k>::OnProcessMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) {
    m_VSThost.processMidiMessage(status, data1, data2);
}

// The double instance gets its blocks at four times the plug-in's rate and goes through
// processMixdown if a plug-in is loaded; the float instance works in place at the module's own
// rate.
template <typename T, int k>
void vsthost<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if constexpr (k == 1) {
        if (m_VSThost.isPluginLoaded()) {
            processMixdown(channels, count, channelCount);
        } else {
            // Nothing to run at the host's rate: the gains alone.
            for (int c = 0; c < channelCount; ++c) {
                this->multiply(channels[c].data(), count, inputGain);
                this->multiply(channels[c].data(), count, outputGain);
            }
        }
    } else {
        for (int c = 0; c < channelCount; ++c) scale(channels[c].data(), count, inputGain);
        float* data[2] = {channels[0].data(), channels[1].data()};
        m_VSThost.processReplacing(data, count, channelCount, this->getSampleRate());
        for (int c = 0; c < channelCount; ++c) scale(channels[c].data(), count, outputGain);
    }
}

// Runs the plug-in at a quarter of the block's rate: a block of 512 samples becomes 128, passes
// through the plug-in as floats and is spread over the 512 again. The input gain acts before the
// way down, the output gain after the way up.
template <typename T, int k>
void vsthost<T, k>::processMixdown(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if constexpr (k == 1) {
        const int n = count / 4;
        if (n < 1) return;
        for (int c = 0; c < channelCount; ++c) {
            double* x = channels[c].data();
            this->multiply(x, count, inputGain);
            // Both filters must see the full-rate block before it is thinned out; content above
            // half the lower rate would otherwise fold back into the audible band.
            this->upsampleFilters[2].run(x, count, c);
            this->upsampleFilters[3].run(x, count, c);
            // Works in place because the write position never passes the read position: sample 3
            // is made from samples 12 to 15.
            for (int i = 0; i < n; ++i) x[i] = (x[4 * i] + x[4 * i + 1] + x[4 * i + 2] + x[4 * i + 3]) * 0.25;
        }
        // Allocates on the audio thread only if a block needs more than the room made in
        // OnPrepare.
        for (auto& b : conversionBuffers)
            if (b.capacity() < n) b.enlarge(n);
        for (int c = 0; c < channelCount; ++c) {
            const double* x = channels[c].data();
            float* y = conversionBuffers[c].data();
            for (int i = 0; i < n; ++i) y[i] = float(x[i]);
        }
        float* data[2] = {conversionBuffers[0].data(), conversionBuffers[1].data()};
        // The plug-in is told the rate it really runs at, for example 48000 Hz when the module
        // runs at 192000 Hz.
        m_VSThost.processReplacing(data, n, channelCount, this->getSampleRate() * 0.25f);
        for (int c = 0; c < channelCount; ++c) {
            double* x = channels[c].data();
            const float* y = conversionBuffers[c].data();
            for (int i = 0; i < n; ++i) x[i] = double(y[i]);
            // The first n samples of the block are the source and the block itself the target. The
            // last value and the filter state are kept per channel, apart from the two filters
            // used on the way down.
            qwxUpsample4(x, n, this->upsampleLast[c], &this->upsampleFilters[0], c);
            this->multiply(x, count, outputGain);
        }
    } else {
        (void)channels;
        (void)count;
        (void)channelCount;
    }
}

// Two record sizes are accepted, the current one and an older one.
template <typename T, int k>
bool vsthost<T, k>::OnAcceptsPresetWithSize(int size) {
    return size == int(sizeof(PRESET_VSTHOST)) || size == VLX_VSTHOST_OLD_RECORD;
}

// Takes over a record and prepares its plug-in state without touching the plug-in itself. A state
// that cannot be used is left out, but the call still returns 1, so the plug-in reference and the
// levels take effect.
template <typename T, int k>
int vsthost<T, k>::OnSetPreset(char* data, int size) {
    if (!data) return Base::OnSetPreset(nullptr, 0);
    PRESET_VSTHOST& p = this->preset;
    this->takeRecord(data, size);
    // A state waiting from the previous preset must not reach the plug-in of this one.
    dropPendingState();
    const int32_t bytes = p.dataSize, params = p.paramCount;
    const bool fits = bytes >= 0 && bytes <= VLX_VSTHOST_STATE_MAX;
    // Parameters are stored as 4-byte floats and uncompressed: 12 of them need exactly 48 bytes.
    // The product is formed in 64 bits, so a huge count cannot wrap around to a matching size.
    const bool shaped = params == 0 || (params > 0 && int64_t(bytes) == 4 * int64_t(params) && p.compressed != 1);
    if (!fits || !shaped) {
        TKLLOG(TKL_LOG_WARNING, "vsthost: the stored plug-in state (%d bytes, %d parameters) is malformed: not used",
               int(bytes), int(params));
        return 1;
    }
    if (bytes == 0) return 1;
    if (p.compressed == 1) {
        std::vector<unsigned char> chunk;
        // The unpacked size has its own limit, since a state that fits the record when packed may
        // be far larger afterwards.
        if (!vlxInflateChunk(p.stateData, size_t(bytes), VLX_VSTHOST_INFLATE_MAX, chunk) || chunk.empty()) {
            TKLLOG(TKL_LOG_WARNING, "vsthost: the stored plug-in chunk does not inflate: not used");
            return 1;
        }
        pendingState.reset(new (std::nothrow) unsigned char[chunk.size()]);
        if (!pendingState) return 1;
        std::memcpy(pendingState.get(), chunk.data(), chunk.size());
        pendingStateSize = int32_t(chunk.size());
        return 1;
    }
    pendingState.reset(new (std::nothrow) unsigned char[size_t(bytes)]);
    if (!pendingState) return 1;
    // The pending copy stands apart from the record, whose state field OnGetPreset may rewrite.
    std::memcpy(pendingState.get(), p.stateData, size_t(bytes));
    pendingStateSize = bytes;
    return 1;
}

// Returns a new copy of the record, or null if there is no memory for it. With a plug-in loaded,
// the record is first refreshed from it: its chunk is preferred, and the parameter values are the
// fallback when it gives none.
template <typename T, int k>
char* vsthost<T, k>::OnGetPreset() {
    PRESET_VSTHOST& p = this->preset;
    // Without a plug-in the record keeps the reference it was loaded with, so a
    // program whose plug-in is missing here loses nothing when saved again.
    if (m_VSThost.isPluginLoaded()) {
        // Cleared first, so a plug-in that offers neither a chunk nor parameters leaves a record
        // without state instead of the previous one's sizes.
        p.dataSize = 0;
        p.paramCount = 0;
        p.compressed = 0;
        p.storedPluginId = m_VSThost.getVSTIdOfLoadedPlugin();
        std::memset(p.storedPluginName, 0, sizeof p.storedPluginName);
        const wxScopedCharBuffer name = m_VSThost.pluginName.utf8_str();
        // The field was cleared and at most its size less one is copied, so a terminator always
        // remains.
        std::memcpy(p.storedPluginName, name.data(), std::min<size_t>(name.length(), VLX_VSTHOST_NAME_MAX - 1));

        int32_t size = 0;
        std::unique_ptr<unsigned char[]> chunk(m_VSThost.getChunk(size));
        TKLLOG(TKL_LOG_VERBOSE, "m_VSThost.getChunk returns %d bytes", int(size));
        const unsigned char* bytes = chunk.get();
        std::vector<unsigned char> packed;
        bool compressed = false;
        // The size limit is checked further down, after compression, so a chunk too large for the
        // field may still fit once packed.
        if (size > 0 && bytes && vlxDeflateChunk(bytes, size_t(size), packed)) {
            bytes = packed.data();
            size = int32_t(packed.size());
            compressed = true;
        }
        TKLLOG(TKL_LOG_VERBOSE, "Size is %d bytes after compression", int(size));
        std::unique_ptr<float32le[]> params;
        int32_t count = 0;
        if (size <= 0) {
            params.reset(m_VSThost.getParams(count));
            // 20 parameters make 80 bytes, the relation OnSetPreset checks when the record is
            // loaded.
            size = 4 * count;
            bytes = reinterpret_cast<const unsigned char*>(params.get());
            compressed = false;
            TKLLOG(TKL_LOG_VERBOSE, "m_VSThost.getParams returns %d bytes (%d params) ", int(size), int(count));
        }
        if (size > VLX_VSTHOST_STATE_MAX) {
            qwxMessage(wxOK | wxICON_WARNING,
                       "The VST plug-in %s\nrequires a program storage larger than Vorlance\ncan supply.\nIts program "
                       "has not been saved. You will have to recreate\nthe program the next time you open this "
                       "Vorlance preset.",
                       name.data());
            p.dataSize = 0;
            p.paramCount = 0;
        } else if (size > 0 && bytes) {
            // Clears the whole field, so no tail of a longer earlier state stays behind a shorter
            // one.
            std::memset(p.stateData, 0, sizeof p.stateData);
            std::memcpy(p.stateData, bytes, size_t(size));
            p.dataSize = size;
            // A count of 0 tells the loading side that the bytes are a chunk; it is set for chunks
            // whether they were compressed or not.
            p.paramCount = compressed || params == nullptr ? 0 : count;
            p.compressed = compressed ? 1 : 0;
        }
    }
    char* copy = new (std::nothrow) char[sizeof p];
    if (copy) this->handOut(copy);
    return copy;
}

// Commands to the plug-in are handled here and have no field in the record; other ids, such as the
// levels, go on to the base. The result is 0 in either case.
template <typename T, int k>
int vsthost<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    switch (id) {
        case VLX_PARAM_VST_PROGRAM: m_VSThost.loadPreset(i); return 0;
        case VLX_PARAM_VST_LOAD:
            if (!m_VSThost.managePlugins(this->panel, true).empty() && m_VSThost.isPluginLoaded()) {
                // The record now names the chosen plug-in, which starts with its own state.
                PRESET_VSTHOST& p = this->preset;
                p.storedPluginId = m_VSThost.getVSTIdOfLoadedPlugin();
                std::memset(p.storedPluginName, 0, sizeof p.storedPluginName);
                const wxScopedCharBuffer name = m_VSThost.pluginName.utf8_str();
                std::memcpy(p.storedPluginName, name.data(), std::min<size_t>(name.length(), VLX_VSTHOST_NAME_MAX - 1));
                // The waiting state belonged to the plug-in the record named before.
                dropPendingState();
                // Levels kept while no plug-in ran act on this one at once.
                applyLevels();
            }
            return 0;
        // First half of a two-step query: the index is set here, and the next request for the
        // program name uses it up.
        case VLX_PARAM_VST_NAME_INDEX: programNameIndex = i; return 0;
        case VLX_PARAM_VST_LOADED: return 0;
        case VLX_PARAM_VST_EDITOR:
            if (this->panel) {
                m_VSThost.toggleGUI(this->panel);
            } else {
                // With no panel to act as parent, an editor that is still open is closed first and
                // then opened anew without one.
                m_VSThost.closeGUI();
                m_VSThost.toggleGUI(nullptr);
            }
            return 0;
        default: break;
    }
    Base::OnParamToCore(id, f, i, b);
    return 0;
}

template <typename T, int k>
int vsthost<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (id == VLX_PARAM_VST_LOADED) {
        // The answer is whether the plug-in has an editor window to offer, not whether one is
        // loaded.
        b = m_VSThost.hasGUI();
        return 0;
    }
    return Base::OnParamFromCore(id, f, i, b);
}

template <typename T, int k>
int vsthost<T, k>::OnParamFromCore(int id, wxString& text) {
    if (id == VLX_PARAM_VST_NAME) {
        text = m_VSThost.pluginName;
    } else if (id == VLX_PARAM_VST_PROGRAM_NAME) {
        // No index set: nothing to ask the plug-in.
        text = programNameIndex < 0 ? wxString() : m_VSThost.getProgramNameIndexed(programNameIndex);
        // The index serves one request: a second one without a new index gets an empty text.
        programNameIndex = -1;
    }
    return 0;
}

void vsthost_register(qwxModuleCoreList& registry) { vlxRegisterModule<vsthost>(registry); }

template class vsthost<float, 0>;
template class vsthost<double, 1>;
