/*
 * Presents the engine to a VST host as an effect. The constructor builds the engine, then takes
 * the editor, channel count and parameter count from it; later host calls are mostly handed to
 * currentEngine. Changes made in the engine travel the other way through the
 * OnSendAutomationToHost overloads, which scale them to 0..1. State is saved and restored as one
 * preset chunk, and a restore starts a timer that holds off a program change arriving right behind
 * it. Once a vendor call sets hostAutomationOff, parameter traffic stops in both directions.
 */
#include "qwxAudioPlugin/VST/qwxVSTWrapper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "qwxAudioPlugin/VST/qwxDllApp.h"
#include "qwxAudioPlugin/VST/qwxPluginFactory.h"
#include "qwxAudioPlugin/VST/wxVstEditor.h"
#include "qwxMessage/qwxLog.h"

namespace {

const VstInt32 kPrograms = 128;
const VstInt32 kAnsweredBlockSize = 1024;

// Copies at most limit characters and the terminating zero into a host buffer.
void copyHostText(char* out, const char* text, size_t limit) {
    if (!out) return;
    size_t n = 0;
    // With a limit of 8, a text of 12 characters is cut to 8 and the zero goes to out[8], so the
    // buffer must hold limit + 1 bytes.
    if (text)
        while (n < limit && text[n]) ++n;
    // memcpy must not be given a null source even for zero bytes, hence the empty string.
    std::memcpy(out, text ? text : "", n);
    out[n] = 0;
}

// A zero-terminated text behind a host pointer, read no further than the bound.
std::string boundedText(const void* ptr) {
    if (!ptr) return std::string();
    const char* text = static_cast<const char*>(ptr);
    // strnlen stops at the bound, so a text without a terminating zero is cut there instead of
    // being read on.
    return std::string(text, strnlen(text, QWX_VST_VENDOR_TEXT_MAX));
}

const char* yesNo(bool b) {
    return b ? "Yes" : "No";
}

}  // namespace

// Packs four characters, the first in the highest byte, into 0x30377331. Hosts find the plug-in of
// a saved project by this number, so changing it breaks those projects.
VstInt32 getVSTId() {
    return VstInt32(('0' << 24) | ('7' << 16) | ('s' << 8) | '1');
}

bool validateVSThost(audioMasterCallback host) {
    // No effect exists yet at this point, so the callback gets a null one; a version of 0 counts
    // as no usable host.
    return host && host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) != 0;
}

qwxVSTWrapper::qwxVSTWrapper(audioMasterCallback hostCallback) : AudioEffectX(hostCallback, kPrograms, 0) {
    // Has to come first: it sets currentEngine, which the editor and the counts below are taken
    // from.
    createOurNativePlug(this);
    editor = new wxVstEditor(this, currentEngine);
    setEditor(editor);
    // The host shows its own controls then; its toolkit and ours cannot share a process.
    if (const int foreign = qwxForeignGtkVersion()) {
        // setEditor has just raised this flag, so it can only be cleared after that call.
        cEffect.flags &= ~effFlagsHasEditor;
        // One flag for the whole process: twenty instances in a project give one notice, not
        // twenty.
        static bool told = false;
        if (!told) {
            told = true;
            TKLLOG(TKL_LOG_WARNING, "The host runs GTK %d: the editor is off and the host shows its own controls",
                   foreign);
            std::fprintf(stderr, "Vorlance: the host runs GTK %d; the editor is off and the host shows its own controls\n",
                         foreign);
        }
    }
    TKLLOG(TKL_LOG_STATUS, "GUI offset x: %d", guiOffsetX);
    TKLLOG(TKL_LOG_STATUS, "GUI offset y: %d", guiOffsetY);
    setUniqueID(getVSTId());
    // Without an engine the effect reports two channels and no parameters.
    const int channels = currentEngine ? currentEngine->OnGetMaximumChannels() : 2;
    setNumInputs(channels);
    setNumOutputs(channels);
    canProcessReplacing(true);
    // Makes the host save and restore through getChunk and setChunk instead of parameter by
    // parameter.
    programsAreChunks(true);
    curProgram = 0;
    setNumParams(currentEngine ? currentEngine->getAutomatableParameters() : 0);
    wantEvents(1);
    if (currentEngine) currentEngine->setChannels(channels);
}

// A host that closes the effect with its editor open gets the editor closed
// first, while the engine it shows still exists.
qwxVSTWrapper::~qwxVSTWrapper() {
    TKLLOG(TKL_LOG_STATUS, "qwxVSTWrapper dtor");
    if (editor && editor->isOpen()) editor->close();
    destroyOurNativePlug(this);
    delete[] chunkBuffer;
    chunkBuffer = nullptr;
}

void qwxVSTWrapper::open() {
    TKL_SCOPE("open");
    updateSampleRate();
}

void qwxVSTWrapper::close() {}

void qwxVSTWrapper::suspend() {
    currentEngine->OnStopStream();
}

void qwxVSTWrapper::resume() {
    currentEngine->OnStartStream();
}

void qwxVSTWrapper::setSampleRate(float rate) {
    AudioEffectX::setSampleRate(rate);
    currentEngine->setExternalSampleRate(rate);
}

// The engines size their block buffers for the host's longest block at their
// next preparation; a longer block is still split.
void qwxVSTWrapper::setBlockSize(VstInt32 size) {
    AudioEffectX::setBlockSize(size);
    qwxFormatWrapper::setMaximumBlockSize(int(size));
}

void qwxVSTWrapper::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
    currentEngine->processReplacing32bit(inputs, outputs, frames);
}

void qwxVSTWrapper::setParameter(VstInt32 index, float value) {
    TKLLOG(TKL_LOG_TEXTDUMP, "setParameter: %d = %f", index, double(value));
    // With automation off, writes are dropped here and getParameter answers 0 for each index,
    // whatever the engine holds.
    if (hostAutomationOff) return;
    currentEngine->setPluginAutomationFloat_0_1(index, value);
}

float qwxVSTWrapper::getParameter(VstInt32 index) {
    TKLLOG(TKL_LOG_TEXTDUMP, "getParameter: %d", index);
    if (hostAutomationOff) return 0.0f;
    return currentEngine->getHostAutomationFloat_0_1_Now(index);
}

void qwxVSTWrapper::getParameterName(VstInt32 index, char* text) {
    // Cleared before the lookup, so an index the engine does not know gives an empty name and not
    // the buffer's old content.
    std::memset(text, 0, kVstMaxParamStrLen);
    const AUTO_PARAMETER_INFO* info = currentEngine->getAutomatableParameterInfo(index);
    if (!info) return;
    // The field takes 8 characters, so the short name is preferred; a long name such as
    // "Resonance" would show as "Resonanc".
    const char* name = info->shortName && info->shortName[0] ? info->shortName : info->longName;
    copyHostText(text, name, kVstMaxParamStrLen);
}

VstInt32 qwxVSTWrapper::processEvents(VstEvents* events) {
    if (!events) return 1;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        TKL_SCOPE("processEvents");
        const VstEvent* event = events->events[i];
        // Other event types, such as system exclusive, are passed over.
        if (!event || event->type != kVstMidiType) continue;
        const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
        if (midi->byteSize != kVstMidiEventByteSize)
            TKLLOG(TKL_LOG_BUG, "Byte-size of midi event does not match: Expected = %d, Incoming = %d",
                   int(kVstMidiEventByteSize), int(midi->byteSize));
        // midiData holds plain char. Where that is signed, a note-on status of 0x90 would arrive
        // as -112 without the cast.
        currentEngine->processMidiMessage(static_cast<unsigned char>(midi->midiData[0]),
                                          static_cast<unsigned char>(midi->midiData[1]),
                                          static_cast<unsigned char>(midi->midiData[2]));
    }
    return 1;
}

// The plug-in takes MIDI: answering "don't know" would let hosts keep it from us.
VstInt32 qwxVSTWrapper::canDo(char* text) {
    TKLLOG(TKL_LOG_VERBOSE, "Can we do: \"%s\"", text);
    if (!std::strcmp(text, "receiveVstMidiEvent") || !std::strcmp(text, "receiveVstEvents")) return 1;
    // In VST 0 stands for "don't know"; a firm no would be -1.
    return 0;
}

VstInt32 qwxVSTWrapper::getBlockSize() {
    // A fixed answer: the size given to setBlockSize goes to the base class and the engines and
    // does not change it.
    return kAnsweredBlockSize;
}

const char* qwxVSTWrapper::OnGetFormatType() {
    return "VST";
}

// Host values live in 0..1: the top integer step (0.1 above its value) and a
// value outside its range would leave it.
void qwxVSTWrapper::sendNormalised(int hostIndex, float normalised) {
    if (hostAutomationOff) return;
    // The argument order matters: a float range of zero width can give 0/0, and std::max with 0.0f
    // first turns that not-a-number into 0. Swapped, the result would be 1.
    normalised = std::min(1.0f, std::max(0.0f, normalised));
    // The base class first calls our own setParameter and then informs the host, so the engine
    // receives the scaled value back.
    setParameterAutomated(hostIndex, normalised);
    TKLLOG(TKL_LOG_TEXTDUMP, "setParameterAutomated: %d = %f", hostIndex, double(normalised));
}

void qwxVSTWrapper::OnSendAutomationToHost(int hostIndex, float value, float minimum, float maximum) {
    // A value of 5 in the range 0 to 20 is sent as 0.25.
    sendNormalised(hostIndex, (value - minimum) / (maximum - minimum));
}

void qwxVSTWrapper::OnSendAutomationToHost(int hostIndex, int value, int minimum, int maximum) {
    // The extra 0.1 guards against rounding when the value is scaled back and truncated: 3 in 0 to
    // 10 is sent as 0.31 and gives 3.1, so 3, where 0.3 might end just below. The top step, 10,
    // gives 1.01 and is clamped to 1.
    sendNormalised(hostIndex, (float(value) + 0.1f - float(minimum)) / float(maximum - minimum));
}

void qwxVSTWrapper::OnSendAutomationToHost(int hostIndex, bool value) {
    sendNormalised(hostIndex, value ? 1.0f : 0.0f);
}

void qwxVSTWrapper::OnSendAutomationToHostBegin(int hostIndex) {
    // Begin and end bracket one gesture, such as a mouse drag, so each begin needs its end.
    if (!hostAutomationOff) beginEdit(hostIndex);
}

void qwxVSTWrapper::OnSendAutomationToHostEnd(int hostIndex) {
    if (!hostAutomationOff) endEdit(hostIndex);
}

// ---- Programs, chunks and names.

VstInt32 qwxVSTWrapper::getProgram() {
    // The engine's number is the answer, not the curProgram that the constructor sets to 0.
    return currentEngine->getCurrentProgram();
}

void qwxVSTWrapper::setProgram(VstInt32 program) {
    TKL_SCOPE("setProgram");
    // Dropping a request for the current program keeps edits made since it was loaded.
    if (program == getProgram()) {
        TKLLOG(TKL_LOG_WARNING, "setProgram equals getProgram. Canceling setProgram(int)");
        return;
    }
    // setChunk starts this timer. Hosts may select a program right after restoring a chunk, and
    // loading it would replace the state just restored.
    if (currentEngine->testPresetTimerTooClose(QWX_VST_PRESET_TIMER_MS)) {
        TKLLOG(TKL_LOG_WARNING, "Preset timer too close. Canceling setProgram(int)");
        return;
    }
    TKLLOG(TKL_LOG_STATUS, "Preset timer acceptable.");
    currentEngine->loadProgram(program);
}

void qwxVSTWrapper::getProgramName(char* text) {
    // The engine is told no size, so its name must fit these 256 bytes with the zero; the copy
    // then cuts it to the host's field.
    char name[256] = {0};
    currentEngine->getProgramName(name);
    copyHostText(text, name, kVstMaxProgNameLen);
}

void qwxVSTWrapper::setProgramName(char* text) {
    TKL_SCOPE("setProgramName");
    char empty[1] = {0};
    currentEngine->setProgramName(text ? text : empty);
}

bool qwxVSTWrapper::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    // The category is ignored and the answer is true for any index; a null name becomes an empty
    // one.
    copyHostText(text, currentEngine->getProgramNameIndexed(index), kVstMaxProgNameLen);
    return true;
}

// Bank and program requests alike get one program chunk: the current state.
VstInt32 qwxVSTWrapper::getChunk(void** data, bool isPreset) {
    TKL_SCOPE("getChunk");
    // The wrapper owns the chunk. The host gets a bare pointer that holds until the next getChunk
    // or the destructor, and the engine must allocate it with new[] to match this delete[].
    delete[] chunkBuffer;
    chunkBuffer = nullptr;
    int size = 0;
    TKLLOG(TKL_LOG_STATUS, "getChunk - is Preset? %s", yesNo(isPreset));
    TKLLOG(TKL_LOG_STATUS, "Forcing interpretation to be preset");
    const bool ok = currentEngine->getPreset(&chunkBuffer, &size);
    TKLLOG(TKL_LOG_STATUS, "getChunk: %s, %d bytes", ok ? "Ok" : "Error", size);
    // A failed call may have left a buffer behind; it is freed and the host gets null and 0 bytes.
    if (!ok) {
        delete[] chunkBuffer;
        chunkBuffer = nullptr;
        size = 0;
    }
    *data = chunkBuffer;
    return size;
}

// The engine's reader checks the chunk; one it refuses keeps the current chain.
VstInt32 qwxVSTWrapper::setChunk(void* data, VstInt32 size, bool isPreset) {
    TKL_SCOPE("setChunk");
    TKLLOG(TKL_LOG_STATUS, "setChunk - is Preset? %s. %d bytes", yesNo(isPreset), int(size));
    TKLLOG(TKL_LOG_STATUS, "Forcing interpretation to be preset");
    const bool ok = data && size > 0 && currentEngine->setPreset(static_cast<char*>(data), size, false);
    TKLLOG(TKL_LOG_STATUS, "Starting timer for setChunk / setProgram");
    // Started for a refused chunk too, so a program change right after it is held off as well.
    currentEngine->startPresetTimer();
    TKLLOG(TKL_LOG_STATUS, "setChunk: %s", ok ? "Ok" : "Error");
    // The host gets 0 either way; only the log tells whether the chunk was taken.
    return 0;
}

bool qwxVSTWrapper::getEffectName(char* text) {
    TKL_SCOPE("getEffectName");
    copyHostText(text, currentEngine->OnGetEffectName(), kVstMaxEffectNameLen);
    return true;
}

bool qwxVSTWrapper::getVendorString(char* text) {
    TKL_SCOPE("getVendorString");
    copyHostText(text, currentEngine->OnGetVendor(), kVstMaxVendorStrLen);
    return true;
}

bool qwxVSTWrapper::getProductString(char* text) {
    TKL_SCOPE("getProductString");
    // Unlike copyHostText, std::string accepts no null, so both engine names must be real strings
    // here.
    const std::string product = std::string(currentEngine->OnGetVendor()) + " " + currentEngine->OnGetEffectName();
    copyHostText(text, product.c_str(), kVstMaxProductStrLen);
    return true;
}

// The index marks the call as meant for us, value selects the command, and ptr or opt carries its
// argument. The result is 0 for handled and unknown commands alike.
VstIntPtr qwxVSTWrapper::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    if (index != QWX_VST_VENDOR_INDEX) return 0;
    switch (value) {
        case QWX_VST_VENDOR_OFFSET_X:
            TKLLOG(TKL_LOG_STATUS, "vendorSpecific: set gui offset x");
            // The offset travels as a float and is cut towards zero: 12.9 becomes 12, -3.5 becomes
            // -3.
            guiOffsetX = int(opt);
            TKLLOG(TKL_LOG_STATUS, "GUI offset x: %d", guiOffsetX);
            break;
        case QWX_VST_VENDOR_OFFSET_Y:
            TKLLOG(TKL_LOG_STATUS, "vendorSpecific: set gui offset y");
            guiOffsetY = int(opt);
            TKLLOG(TKL_LOG_STATUS, "GUI offset y: %d", guiOffsetY);
            break;
        case QWX_VST_VENDOR_REFRESH: {
            if (!ptr) break;
            ERect* area = static_cast<ERect*>(ptr);
            TKLLOG(TKL_LOG_STATUS, "vendorSpecific: refresh gui area (%dx%d, %dx%d)", area->top, area->left,
                   area->bottom, area->right);
            if (editor) editor->draw(area);
            break;
        }
        case QWX_VST_VENDOR_LOG:
            TKLLOG(TKL_LOG_TEXTDUMP, "Log from above: %s", boundedText(ptr).c_str());
            break;
        case QWX_VST_VENDOR_GUI_OVERRIDES:
            // Stored as a copy, so the caller's text may go away after the call.
            guiOverrides = boundedText(ptr);
            TKLLOG(TKL_LOG_TEXTDUMP, "Requesting the use of GUI overrides: %s", guiOverrides.c_str());
            break;
        case QWX_VST_VENDOR_RTAS:
            TKLLOG(TKL_LOG_TEXTDUMP, "It is indicated that this VST is wrapped under the RTAS wrapper, hence we are RTAS");
            forcefullyRemoveModuleFromStock("vsthost");
            // No command here switches automation back on.
            hostAutomationOff = true;
            break;
        default: break;
    }
    return 0;
}

std::string qwxVSTWrapper::getHostAndVendor() {
    // Each text is asked of the host once. The fallback is stored too, so a host that gives no
    // name is not asked again.
    if (hostProduct.empty()) {
        char text[70] = {0};
        getHostProductString(text);
        // Ends the text even if the host filled all 70 bytes; a host that writes nothing leaves
        // the zeroed buffer empty and gets the fallback.
        text[sizeof text - 1] = 0;
        hostProduct = text[0] ? text : "Unknown host";
    }
    if (hostVendor.empty()) {
        char text[70] = {0};
        getHostVendorString(text);
        text[sizeof text - 1] = 0;
        hostVendor = text[0] ? text : "Unknown vendor";
    }
    return hostProduct + " " + hostVendor;
}
