// The host of one external VST 2 plug-in (see qwxVSThost.h).
#include "qwxVSThost/qwxVSThost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include <wx/filename.h>
#include <wx/intl.h>

#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxStorage/qwxWholeElf.h"
#include "qwxVSThost/qwxVSTEditorProxy.h"
#include "qwxVSThost/qwxVSTbusy.h"
#include "qwxVSThost/vstpluginsgui.h"

namespace {

// An entry's answer is only an effect when it carries the magic and a dispatcher.
bool usableEffect(const AEffect* e) { return e && e->magic == kEffectMagic && e->dispatcher; }

// Shorthand for the plug-in's single entry for opcodes; arguments an opcode doesn't use default to
// zero. It tests nothing, so the effect must be non-null and have passed usableEffect, which
// checks that the dispatcher exists.
VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f) {
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// A plug-in text answer: a zeroed buffer, its last byte forced to 0 whatever the
// plug-in wrote.
wxString askText(AEffect* e, VstInt32 opcode) {
    char buf[256];
    std::memset(buf, 0, sizeof buf);
    dispatch(e, opcode, 0, 0, buf);
    buf[sizeof buf - 1] = 0;
    return qwxVSTCleanText(buf);
}

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
// The toolkit's own decoder takes some of these and then fails converting them.
bool wellFormedUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t more;
        // lo and hi bound only the first continuation byte; later ones use the plain 0x80 to 0xBF
        // range. Narrowing that first byte is enough to exclude the bad forms: ED A0 80, a
        // surrogate, sets hi to 0x9F, and A0 lies above it, so the text is refused.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // i is below s.size() here, so the subtraction cannot wrap. A sequence cut off at the end
        // of the text fails before the loop would read past it.
        if (s.size() - i - 1 < more) return false;
        for (size_t k = 1; k <= more; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return false;
        }
        i += more + 1;
    }
    return true;
}

// HostCallback compares these with strcmp, so case and spelling must match exactly; a capability
// not listed is answered with 0.
const char* const kHostCanDo[] = {"sendVstEvents", "sendVstMidiEvents", "supplyIdle", "sizeWindow",
                                  "sendVstMidiEventFlagIsRealtime"};

}  // namespace

// ---- texts --------------------------------------------------------------------

wxString qwxVSTFileStem(const wxString& path) { return qwxVSTCleanText(wxFileName(path).GetName()); }

// Passing a const char* picks the other overload, so this does not call itself. The temporary
// UTF-8 buffer lives until the call returns, which is long enough because the other overload
// builds its own string.
wxString qwxVSTCleanText(const wxString& text) { return qwxVSTCleanText(text.utf8_str().data()); }

// Works in three steps: drop control bytes, cut to the limit, then decode. Null gives an empty
// text. Control bytes go first, so they don't count towards the limit.
wxString qwxVSTCleanText(const char* text) {
    if (!text) return wxString();
    std::string kept;
    for (const char* c = text; *c; ++c) {
        const unsigned char b = static_cast<unsigned char>(*c);
        if (b < 0x20 || b == 0x7f) continue;
        kept.push_back(static_cast<char>(b));
    }
    if (kept.size() > QWX_VST_TEXT_MAX) {
        // kept is longer than the limit, so kept[cut] exists. Example: with 256 bytes ending in
        // the pair C3 A9, cut starts at 255, where A9 is a continuation byte, steps back to 254,
        // and the whole pair is dropped.
        size_t cut = QWX_VST_TEXT_MAX;
        // Never end inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;
        kept.resize(cut);
    }
    wxString out = wellFormedUtf8(kept) ? wxString::FromUTF8(kept.data(), kept.size()) : wxString();
    if (out.empty() && !kept.empty()) {
        // Not UTF-8: keep the ASCII and mark the rest.
        for (char& c : kept)
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        // Each byte of 0x80 or above has become one question mark, so a broken three-byte sequence
        // shows as three. The buffer is pure ASCII by now, which is what FromAscii needs.
        out = wxString::FromAscii(kept.c_str());
    }
    return out;
}

// Tests whole characters rather than UTF-8 bytes, with the same two conditions qwxVSTCleanText
// uses for dropping: below 0x20, or 0x7f.
bool qwxVSTHasControlByte(const wxString& text) {
    for (wxUniChar c : text) {
        const wxUint32 v = c.GetValue();
        if (v < 0x20 || v == 0x7f) return true;
    }
    return false;
}

// Strict on purpose of form: the whole buffer must be one id line and one name line. id and name
// are reset first and filled only after the last check, so a false return leaves them at 0 and
// empty.
bool qwxVSTParseScanOutput(const char* data, size_t size, uint32_t& id, wxString& name) {
    id = 0;
    name.clear();
    if (!data || size > QWX_VST_SCAN_OUTPUT_MAX) return false;
    const std::string text(data, size);
    if (text.compare(0, 3, "id=") != 0) return false;
    size_t pos = 3;
    uint64_t value = 0;
    size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
        // Ten digits suffice for 32 bits, and value is 64 bits wide, so the multiplication cannot
        // overflow before this test. 4294967295 passes (it is how QWX_VST_ID_CRASHED, -1, looks as
        // unsigned), while 4294967296 is refused.
        if (++digits > 10 || value > 0xFFFFFFFFull) return false;
        ++pos;
    }
    if (digits == 0 || text.compare(pos, 6, "\nname=") != 0) return false;
    pos += 6;
    const size_t end = text.find('\n', pos);
    // Exactly one name line, and nothing after it.
    if (end == std::string::npos || end + 1 != text.size()) return false;
    const std::string raw = text.substr(pos, end - pos);
    // The text is checked rather than repaired: a name that is too long, has control bytes or is
    // malformed rejects the whole answer. The later qwxVSTCleanText call therefore has nothing
    // left to remove.
    if (raw.size() > QWX_VST_TEXT_MAX) return false;
    for (char c : raw) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) return false;
    }
    if (!wellFormedUtf8(raw)) return false;
    id = static_cast<uint32_t>(value);
    name = qwxVSTCleanText(raw.c_str());
    return true;
}

// ---- host callback --------------------------------------------------------------

VstIntPtr HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/, void* ptr,
                       float /*opt*/) {
    // A null effect is let through, because a plug-in may ask for the version from inside its
    // entry function, before it has an effect to pass. A non-null one must carry the magic before
    // any other field is read.
    if (effect && effect->magic != kEffectMagic) return 0;
    // loadPlugin stores its own address in resvd1, which is how this one free function finds the
    // host concerned. Without an effect there is no host, and the time request is answered with 0.
    qwxVSThost* host = effect ? reinterpret_cast<qwxVSThost*>(effect->resvd1) : nullptr;
    switch (opcode) {
        case audioMasterAutomate:
        case audioMasterIdle:
        case audioMasterWantMidi:
        case audioMasterTempoAt:
        case audioMasterNeedIdle:
        case audioMasterGetSampleRate:
        case audioMasterGetCurrentProcessLevel:
            return 0;
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterGetTime:
            return host ? reinterpret_cast<VstIntPtr>(host->fillTimeInfo()) : 0;
        case audioMasterGetVendorString:
            if (!ptr) return 0;
            std::strcpy(static_cast<char*>(ptr), "Trelkon");
            return 1;
        case audioMasterGetProductString:
            if (!ptr) return 0;
            std::strcpy(static_cast<char*>(ptr), "qwxVSThost");
            return 1;
        case audioMasterGetVendorVersion:
            return 2;
        case audioMasterCanDo: {
            if (!ptr) {
                TKLLOG(TKL_LOG_ERROR, "Plug-in sent NULL pointer as string");
                return 0;
            }
            const char* text = static_cast<const char*>(ptr);
            TKLLOG(TKL_LOG_STATUS, "VST plug-in ask if host can do: %s", text);
            for (const char* can : kHostCanDo)
                if (std::strcmp(text, can) == 0) return 1;
            return 0;
        }
        default:
            TKLLOG(TKL_LOG_VERBOSE, "HostCallback: Unhandled opcode = %d", opcode);
            return 0;
    }
}

// The result points to a member of the host: it stays valid as long as the host does, but the next
// call overwrites it. Tempo and time signature are fixed at 120 and 4/4; only the position and
// rate vary.
VstTimeInfo* qwxVSThost::fillTimeInfo() {
    std::memset(&timeInfo, 0, sizeof timeInfo);
    timeInfo.samplePos = samplePosition;
    timeInfo.sampleRate = sampleRate;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstTransportPlaying | kVstTempoValid | kVstTimeSigValid;
    // Before the first block there is no rate: the rate-derived fields stay 0 and
    // are not claimed valid.
    const double rate = sampleRate;
    if (rate > 0.0 && std::isfinite(rate)) {
        // Example: samplePosition 96000 at rate 48000 gives 2 seconds, so nanoSeconds is 2e9 and
        // ppqPos is 4, since 120 beats per minute are two quarter notes per second.
        const double seconds = samplePosition / rate;
        timeInfo.nanoSeconds = 1e9 * seconds;
        timeInfo.ppqPos = (120.0 / 60.0) * seconds;
        timeInfo.flags |= kVstNanosValid | kVstPpqPosValid;
    }
    return &timeInfo;
}

// ---- loading -------------------------------------------------------------------

qwxVSThost::qwxVSThost() {
    std::memset(&timeInfo, 0, sizeof timeInfo);
    std::memset(midiQueue, 0, sizeof midiQueue);
    std::memset(midiDeliver, 0, sizeof midiDeliver);
}

qwxVSThost::~qwxVSThost() { unloadPlugin(); }

// Returns a handle the caller must give to closeModule, or null. Static and free of host state, so
// loadPlugin and the probe share it and refuse the same files.
qwxVSThost::BundleRef qwxVSThost::openModule(const wxString& path) {
    if (path.empty()) return nullptr;
    // dlopen searches the library path for a name without a slash, which the
    // check below would not have seen: such a name is a file in this folder.
    const wxString file = path.Find('/') == wxNOT_FOUND ? "./" + path : path;
    // The buffer is held in a variable because the file check, dlopen and the log lines all use
    // its pointer.
    const wxScopedCharBuffer name = file.utf8_str();
    // A FIFO would block dlopen, a cut copy would fault inside it: refused as missing.
    if (const char* problem = qwxWholeElfProblem(name)) {
        TKLLOG(TKL_LOG_VERBOSE, "Could not load %s: %s", name.data(), problem);
        return nullptr;
    }
    // RTLD_NOW makes a library with unresolved functions fail here instead of at its first call
    // during processing. RTLD_LOCAL keeps its symbols from being used to resolve those of later
    // libraries; plug-ins commonly export the same names.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        TKLLOG(TKL_LOG_VERBOSE, "Could not load %s: %s", name.data(), why ? why : "");
    }
    return handle;
}

// Tries the names in order and returns the first one found, so a module exporting several is
// entered through the earliest in the list. The pointer is usable only while the module stays
// open.
VstPluginMainProc qwxVSThost::getMainEntry(BundleRef bundle) {
    if (!bundle) return nullptr;
    // "main" last: some Linux plug-ins export only that name.
    for (const char* name : {"VSTPluginMain", "main_macho", "main_plugin", "main"}) {
        if (void* sym = dlsym(bundle, name)) {
            VstPluginMainProc entry;
            static_assert(sizeof entry == sizeof sym, "function and data pointers differ");
            // dlsym returns a data pointer; copying its bytes avoids a direct cast to a function
            // pointer, which C++ supports only conditionally. The assertion above guards the equal
            // size this relies on.
            std::memcpy(&entry, &sym, sizeof entry);
            return entry;
        }
    }
    return nullptr;
}

void qwxVSThost::closeModule(BundleRef bundle) {
    if (bundle) dlclose(bundle);
}

// The previous plug-in is unloaded before the new path is even looked at, so after a failure, or
// with an empty path, the host is empty rather than still holding the old plug-in.
bool qwxVSThost::loadPlugin(const wxString& path) {
    unloadPlugin();
    if (path.empty()) return false;
    qwxVSTBusyScope busy;
    bundle = openModule(path);
    if (!bundle) return false;
    mainEntry = getMainEntry(bundle);
    AEffect* made = mainEntry ? mainEntry(HostCallback) : nullptr;
    // The answer stays in a local until it has passed this test. On failure effect is still null,
    // so unloadPlugin closes the module without dispatching to an unusable effect.
    if (!usableEffect(made)) {
        TKLLOG(TKL_LOG_VERBOSE, "%s: no AEffect", static_cast<const char*>(path.utf8_str()));
        unloadPlugin();
        return false;
    }
    effect = made;
    dispatch(effect, effOpen);
    askName(path);
    // Zeroing the block size, channel count and rate makes the first processReplacing call differ
    // from the stored values, and so run reconfigure before any audio reaches the plug-in.
    resetRunState();
    TKLLOG(TKL_LOG_VERBOSE, "%s can do mono = %s", static_cast<const char*>(pluginName.utf8_str()),
           (effect->flags & effFlagsCanMono) ? "Yes" : "No");
    // Only an answer of exactly 1 counts as yes; 0 (don't know) and -1 (no) both turn MIDI off,
    // and processMidiMessage then discards messages before queueing them.
    acceptsMidi = dispatch(effect, effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")) == 1;
    TKLLOG(TKL_LOG_VERBOSE, "%s accepts midi = %s", static_cast<const char*>(pluginName.utf8_str()),
           acceptsMidi ? "Yes" : "No");
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    return true;
}

void qwxVSThost::askName(const wxString& path) {
    if (!effect) return;
    pluginName.clear();
    const wxString effectName = askText(effect, effGetEffectName);
    const wxString product = askText(effect, effGetProductString);
    // The product string wins, then the effect name, then the file stem. qwxVSTProbeInProcess
    // chooses in the same order, so a scanned plug-in and a loaded one get the same name; keep the
    // two in step.
    pluginName = !product.empty() ? product : !effectName.empty() ? effectName : qwxVSTFileStem(path);
}

void qwxVSThost::resetRunState() {
    blockSize = 0;
    channelCount = 0;
    mainsOn = false;
    editorProxy = nullptr;
    samplePosition = 0.0;
    sampleRate = 0.0f;
    expandMono = false;
    noProcessLogged = false;
    // The lock covers the ring indices and the drop counter, which processMidiMessage may be
    // changing on another thread. The drop counter restarts here and not in unloadPlugin, so it
    // can still be read after unloading.
    wxCriticalSectionLocker lock(midiLock);
    midiHead = 0;
    midiCount = 0;
    midiDroppedCount = 0;
}

bool qwxVSThost::openGUI(wxWindow* parent) {
    if (!qwxCanShowWindowsHere()) {
        TKLLOG(TKL_LOG_WARNING, "The plug-in's window opens on the GUI thread only");
        return true;
    }
    // The pointer isn't kept from new: the window receives the address of editorProxy as its owner
    // slot and manages its own lifetime. A window already open is left alone.
    if (effect && !editorProxy) new qwxVSTEditorProxy(parent, &editorProxy, effect, this);
    return true;
}

bool qwxVSThost::closeGUI() {
    // Destroy closes the plug-in's editor at once but deletes the window later, so the effect must
    // still be alive at this call, while the pointer is dropped straight away.
    if (effect && editorProxy) editorProxy->Destroy();
    editorProxy = nullptr;
    return true;
}

bool qwxVSThost::toggleGUI(wxWindow* parent) {
    if (editorProxy) return closeGUI();
    return openGUI(parent);
}

namespace {

// The manager dialog as both openers make it.
struct ManagerDialog {
    ManagerDialog(wxWindow* parent, bool* setting)
        : dialog(parent, setting, ID_VSTPLUGINSGUI, _("VST plug-ins"), wxDefaultPosition, wxSize(400, 300),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {}
    VSTpluginsgui dialog;
};

// Whether the plug-in of this id is told missing for the first time in this
// process: every preparation of every module asks again, the user hears it once.
bool firstTimeMissing(int32_t id) {
    static std::mutex lock;
    static std::set<int32_t> told;
    std::lock_guard<std::mutex> hold(lock);
    // insert reports true only when the id was not yet in the set, so test and record are one step
    // under the lock, and two threads cannot both be first.
    return told.insert(id).second;
}

}  // namespace

// Looks the id up in the saved list and hands the path to the other overload. With an empty list
// and a parent, the user may scan in the manager first. Id 0 is refused before anything is
// touched, so a loaded plug-in stays.
bool qwxVSThost::loadPlugin(int32_t id, const wxString& name, wxWindow* parent) {
    if (id == 0) {
        TKLLOG(TKL_LOG_VERBOSE, "iID == 0");
        return false;
    }
    // Windows live on the GUI thread only; elsewhere the messages are posted there.
    if (!qwxCanShowWindowsHere()) parent = nullptr;
    // The list is read without a window; the dialog is made only to be shown.
    VSTpluginsguiBase list;
    list.loadPluginListFromDisk();
    const std::string shown(name.utf8_str());
    int told = 0;  // 1: this call tells the user, -1: this start has told already
    // Decides at most once per call and remembers the result in told. Being evaluated only after a
    // plug-in proves missing, it doesn't mark an id as told when the lookup succeeds.
    auto tell = [&]() {
        if (!told) {
            told = firstTimeMissing(id) ? 1 : -1;
            if (told < 0)
                TKLLOG(TKL_LOG_WARNING, "The VST plug-in %s is still missing (the user was told)", shown.c_str());
        }
        return told > 0;
    };
    // If the user was told earlier, tell() is false and this block, dialog included, is skipped.
    // told is then -1, so the second message is skipped too and the call ends with an empty path.
    if (list.plugins.empty() && tell()) {
        qwxMessage(wxOK | wxICON_INFORMATION,
                   "The VST plug-in %s could not be found on this system.\nPlease use the scan function to find the "
                   "plug-in.",
                   shown.c_str());
        if (!parent) {
            TKLLOG(TKL_LOG_WARNING, "No GUI opened, so the scan functionality will not be called. Sorry...");
            return false;
        }
        ManagerDialog manager(parent, autoScanSetting);
        manager.dialog.ShowModal();
        // Takes over the list as the user left it in the dialog, so a plug-in found by a scan just
        // now is seen by the lookup below.
        list.plugins = manager.dialog.plugins;
    }
    const wxString path = list.getPluginPathFromID(id);
    // A user just shown the first message and the manager has heard of it once.
    if (path.empty() && told == 0 && tell())
        qwxMessage(wxOK | wxICON_INFORMATION,
                   "Could not find VST plug-in %s\nEither it is not installed, or the correct search path is not "
                   "specified.",
                   shown.c_str());
    // An empty path goes in as well: the other overload then unloads the current plug-in and
    // returns false.
    return loadPlugin(path);
}

// Returns the chosen path whether or not loading was requested or succeeded; a caller that needs
// to know asks isPluginLoaded.
wxString qwxVSThost::managePlugins(wxWindow* parent, bool load) {
    if (!qwxCanShowWindowsHere()) {
        TKLLOG(TKL_LOG_WARNING, "The plug-in manager opens on the GUI thread only");
        return wxString();
    }
    ManagerDialog manager(parent, autoScanSetting);
    manager.dialog.ShowModal();
    const wxString path = manager.dialog.chosenPlugin.path;
    if (load && !path.empty()) loadPlugin(path);
    return path;
}

// The order matters: the window closes while the plug-in can still answer, processing is switched
// off, effClose ends the effect, and only then is the module closed, since the effect's functions
// live in it. Without a plug-in the steps do nothing harmful, so repeated calls and the destructor
// may use it.
void qwxVSThost::unloadPlugin() {
    closeGUI();
    if (effect) {
        suspend();
        dispatch(effect, effClose);
    }
    closeModule(bundle);
    bundle = nullptr;
    mainEntry = nullptr;
    effect = nullptr;
    mainsOn = false;
    editorProxy = nullptr;
    pluginName.clear();
    {
        wxCriticalSectionLocker lock(midiLock);
        midiHead = 0;
        midiCount = 0;
    }
    // Swapping with an empty vector releases the memory; clear() would keep the capacity.
    // monoBuffer points into inScratch and is therefore reset along with it.
    std::vector<float>().swap(inScratch);
    std::vector<float>().swap(outScratch);
    std::vector<float*>().swap(inPtrs);
    std::vector<float*>().swap(outPtrs);
    monoBuffer = nullptr;
    blockSize = 0;
    channelCount = 0;
    sampleRate = 0.0f;
}

// ---- processing ----------------------------------------------------------------

void qwxVSThost::suspend() {
    // mainsOn mirrors the last state sent, so repeated suspend or resume calls send the plug-in
    // one change, not several.
    if (effect && mainsOn) {
        dispatch(effect, effMainsChanged, 0, 0);
        mainsOn = false;
    }
}

void qwxVSThost::resume() {
    if (effect && !mainsOn) {
        dispatch(effect, effMainsChanged, 0, 1);
        mainsOn = true;
    }
}

// Called from processReplacing, which has already checked effect. Rate and block size are set
// between suspend and resume, so the plug-in isn't running while they change. This allocates
// memory, unlike an ordinary block with unchanged settings.
void qwxVSThost::reconfigure(int32_t frames, int32_t channels, float rate) {
    suspend();
    VstIntPtr answer = dispatch(effect, effSetSampleRate, 0, 0, nullptr, rate);
    TKLLOG(TKL_LOG_STATUS, "Samplerate From %f to %f. dispatcher returns %d", sampleRate, rate,
           static_cast<int>(answer));
    answer = dispatch(effect, effSetBlockSize, 0, frames);
    TKLLOG(TKL_LOG_STATUS, "Blocksize From %d to %d. dispatcher returns %d", blockSize, frames,
           static_cast<int>(answer));
    TKLLOG(TKL_LOG_STATUS, "Channels From %d to %d", channelCount, channels);
    sampleRate = rate;
    blockSize = frames;
    channelCount = channels;

    // The plug-in's own declaration sizes the scratch; an absurd one is capped.
    enum { kMaxPins = 64 };
    numIn = std::min<int32_t>(std::max<int32_t>(effect->numInputs, 0), kMaxPins);
    numOut = std::min<int32_t>(std::max<int32_t>(effect->numOutputs, 0), kMaxPins);
    // At least two channels, so that inPtrs[1] exists for monoBuffer even with a plug-in of one
    // input or none. Example: 1 input, 2 outputs and 512 frames give 2 pins, 1024 floats in each
    // scratch buffer, and a second channel starting at float 512.
    const size_t pins = static_cast<size_t>(std::max({numIn, numOut, int32_t(2)}));
    const size_t len = static_cast<size_t>(frames);
    inScratch.assign(pins * len, 0.0f);
    outScratch.assign(pins * len, 0.0f);
    // One entry more than there are channels, left null at the end. The pointers are rebuilt after
    // each assign because resizing may move the samples.
    inPtrs.assign(pins + 1, nullptr);
    outPtrs.assign(pins + 1, nullptr);
    for (size_t i = 0; i < pins; ++i) {
        inPtrs[i] = &inScratch[i * len];
        outPtrs[i] = &outScratch[i * len];
    }
    expandMono = channels == 1 && effect->numInputs != 1;
    monoBuffer = inPtrs[1];
    resume();
}

// Processes one block in place: results overwrite the caller's channels. Returns the frames
// handled, or 0 for a missing effect or unusable arguments. Queued MIDI is delivered after any
// reconfiguration and before the audio, so it applies to this block.
int32_t qwxVSThost::processReplacing(float** channels, int32_t frames, int32_t count, float rate) {
    if (!effect || frames <= 0 || count < 0 || (count > 0 && !channels)) return 0;
    if (frames != blockSize || count != channelCount || !(rate == sampleRate)) reconfigure(frames, count, rate);
    processMidiEventQueue();

    if (!effect->processReplacing) {
        if (!noProcessLogged) {
            TKLLOG(TKL_LOG_WARNING, "%s has no processReplacing: block left as it is",
                   static_cast<const char*>(pluginName.utf8_str()));
            noProcessLogged = true;
        }
        // Time moves on even when nothing is processed, so the position reported by fillTimeInfo
        // keeps pace with the blocks.
        samplePosition += frames;
        return frames;
    }

    // The plug-in reads copies, so it may write its outputs over the caller's
    // channels whatever it does with its inputs. Only two channels are handed over.
    const int32_t passed = std::min<int32_t>(count, 2);
    const size_t bytes = static_cast<size_t>(frames) * sizeof(float);
    const size_t len = static_cast<size_t>(frames);
    for (int32_t i = 0; i < numIn; ++i) {
        // Example: a mono block and two inputs give passed 1; input 0 reads channels[0], and input
        // 1, through expandMono, reads channels[0] again. Further inputs get silence.
        const float* src = i < passed ? channels[i] : (expandMono && i == 1 ? channels[0] : nullptr);
        if (src)
            std::memcpy(inPtrs[i], src, bytes);
        else
            std::memset(inPtrs[i], 0, bytes);
    }
    // Set anew for each block, since the caller's buffers may differ from the last ones. Outputs
    // beyond the passed channels land in scratch and are discarded: with a mono block, the second
    // output goes to outScratch at offset len.
    for (int32_t i = 0; i < numOut; ++i) outPtrs[i] = i < passed ? channels[i] : &outScratch[i * len];

    effect->processReplacing(effect, inPtrs.data(), outPtrs.data(), frames);
    samplePosition += frames;
    return frames;
}

// ---- MIDI ----------------------------------------------------------------------

void qwxVSThost::processMidiMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    if (!effect || !acceptsMidi) return;
    wxCriticalSectionLocker lock(midiLock);
    // When the ring is full the new message is dropped and counted; those already waiting keep
    // their place and order.
    if (midiCount == QWX_VST_MIDI_QUEUE) {
        ++midiDroppedCount;
        return;
    }
    // The next free slot lies midiCount places after the head, wrapped at the ring's end. With
    // head 0 and three messages waiting, the new one goes into slot 3.
    midiQueue[(midiHead + midiCount) % QWX_VST_MIDI_QUEUE] = midi_content{status, data1, data2};
    ++midiCount;
}

long qwxVSThost::midiDropped() const {
    // The locker needs a non-const lock, hence the cast in a const method; the counter itself is
    // only read.
    wxCriticalSectionLocker lock(const_cast<wxCriticalSection&>(midiLock));
    return midiDroppedCount;
}

void qwxVSThost::processMidiEventQueue() {
    if (!effect) return;
    int n = 0;
    {
        wxCriticalSectionLocker lock(midiLock);
        // Only the copy happens under the lock, so a thread queueing messages doesn't wait for the
        // plug-in. Messages arriving after it stay for the next block. midiDeliver has no lock of
        // its own, so two threads must not run this method at once.
        for (; n < midiCount; ++n) midiDeliver[n] = midiQueue[(midiHead + n) % QWX_VST_MIDI_QUEUE];
        midiHead = 0;
        midiCount = 0;
    }
    for (int i = 0; i < n; ++i) {
        const midi_content& m = midiDeliver[i];
        VstMidiEvent ev;
        // Zeroing also sets the event's frame offset to 0, placing each message at the start of
        // the block, in arrival order.
        std::memset(&ev, 0, sizeof ev);
        ev.type = kVstMidiType;
        ev.byteSize = kVstMidiEventByteSize;
        ev.flags = kVstMidiEventIsRealtime;
        ev.midiData[0] = static_cast<char>(m.status);
        ev.midiData[1] = static_cast<char>(m.data1);
        ev.midiData[2] = static_cast<char>(m.data2);
        VstEvents events;
        std::memset(&events, 0, sizeof events);
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&ev);
        events.events[1] = nullptr;
        TKLLOG(TKL_LOG_VERBOSE, "Sending midi message to vst plug-in: status = 0x%x, A = 0x%x, B = 0x%x", m.status,
               m.data1, m.data2);
        // One call per message. ev and events live on the stack for this iteration, so their
        // addresses are good only during the dispatch.
        dispatch(effect, effProcessEvents, 0, 0, &events);
    }
}

// ---- parameters and state -------------------------------------------------------

bool qwxVSThost::setParams(const float32le* values, int32_t count) {
    if (!effect) return false;
    TKLLOG(TKL_LOG_VERBOSE, "qwxVSThost::setParams sets %d params", count);
    if (count <= 0 || !values) return false;
    // Values past the plug-in's own parameters have nowhere to go.
    const int32_t n = std::min(count, std::max<int32_t>(effect->numParams, 0));
    if (!effect->setParameter) return true;
    for (int32_t i = 0; i < n; ++i) effect->setParameter(effect, i, values[i].getNative());
    return true;
}

float32le* qwxVSThost::getParams(int32_t& count) {
    count = 0;
    if (!effect) return nullptr;
    const int32_t n = std::max<int32_t>(effect->numParams, 0);
    // With no parameters this is still a non-null array of length zero, so null means that no
    // plug-in is loaded. Without a getParameter function the values are 0.
    float32le* out = new float32le[static_cast<size_t>(n)];
    for (int32_t i = 0; i < n; ++i) out[i] = effect->getParameter ? effect->getParameter(effect, i) : 0.0f;
    count = n;
    TKLLOG(TKL_LOG_VERBOSE, "qwxVSThost::getParams gets %d params", count);
    return out;
}

bool qwxVSThost::setChunk(void* data, int32_t size) {
    if (!effect || size <= 0 || !data) return true;
    // Index 1 means the chunk of the current program, not the whole bank. It must match the 1 in
    // getChunk, or saved data would be restored as the other kind.
    dispatch(effect, effSetChunk, 1, size, data);
    return true;
}

unsigned char* qwxVSThost::getChunk(int32_t& size) {
    if (!effect) return nullptr;
    void* p = nullptr;
    const VstIntPtr n = dispatch(effect, effGetChunk, 1, 0, &p);
    // Checked at full width before narrowing to 32 bits. Exactly 16777216 bytes is still accepted.
    // Anything refused becomes size 0 with an empty array, which the caller frees as usual.
    if (n <= 0 || n > QWX_VST_CHUNK_MAX || !p) {
        if (n != 0)
            TKLLOG(TKL_LOG_WARNING, "%s answered a chunk of %lld bytes at %p: taken as none",
                   static_cast<const char*>(pluginName.utf8_str()), static_cast<long long>(n), p);
        size = 0;
        return new unsigned char[0];
    }
    size = static_cast<int32_t>(n);
    unsigned char* out = new unsigned char[static_cast<size_t>(n)];
    // The chunk's memory belongs to the plug-in, which may reuse or free it later, so the caller
    // gets a copy of its own.
    std::memcpy(out, p, static_cast<size_t>(n));
    return out;
}

bool qwxVSThost::loadPreset(int32_t program) {
    if (!effect) return false;
    dispatch(effect, effSetProgram, 0, program);
    // True means the request was sent to a loaded plug-in; the plug-in's own answer isn't looked
    // at.
    return true;
}

wxString qwxVSThost::getProgramNameIndexed(int32_t index) {
    if (!effect) return wxString();
    char buf[256];
    std::memset(buf, 0, sizeof buf);
    const VstIntPtr answer = dispatch(effect, effGetProgramNameIndexed, index, 0, buf);
    buf[sizeof buf - 1] = 0;
    // An answer of 0 means there is no such program, so whatever is in the buffer is ignored.
    return answer ? qwxVSTCleanText(buf) : wxString();
}

// ---- probing -------------------------------------------------------------------

int qwxVSTProbeInProcess(const wxString& path, uint32_t& id, wxString& name) {
    id = 0;
    name.clear();
    TKLLOG(TKL_LOG_TEXTDUMP, "Testing file %s for being a VST plug-in...", static_cast<const char*>(path.utf8_str()));
    qwxVSThost::BundleRef bundle = qwxVSThost::openModule(path);
    if (!bundle) {
        id = static_cast<uint32_t>(QWX_VST_ID_NO_ENTRY);
        return QWX_VSTSCAN_NO_ENTRY;
    }
    VstPluginMainProc entry = qwxVSThost::getMainEntry(bundle);
    if (!entry) {
        id = static_cast<uint32_t>(QWX_VST_ID_NO_ENTRY);
        qwxVSThost::closeModule(bundle);
        return QWX_VSTSCAN_NO_ENTRY;
    }
    AEffect* e = entry(HostCallback);
    if (!usableEffect(e)) {
        qwxVSThost::closeModule(bundle);
        return QWX_VSTSCAN_NO_EFFECT;
    }
    dispatch(e, effOpen);
    const wxString effectName = askText(e, effGetEffectName);
    askText(e, effGetVendorString);
    const wxString product = askText(e, effGetProductString);
    name = !product.empty() ? product : !effectName.empty() ? effectName : qwxVSTFileStem(path);
    // Read before effClose, which ends the effect and may free its memory. The name is already the
    // host's own string, so it outlives the module.
    id = static_cast<uint32_t>(e->uniqueID);
    dispatch(e, effClose);
    qwxVSThost::closeModule(bundle);
    return QWX_VSTSCAN_FOUND;
}
