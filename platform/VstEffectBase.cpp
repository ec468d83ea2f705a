/*
 * Puts a C++ object behind the plain C record that a VST 2 host works with. The constructor fills
 * the embedded cEffect with static functions and a pointer back to the object; those functions
 * recover the object through effectOf and forward to its virtual methods, either directly or
 * through the opcode switch in dispatcher. In the other direction, callHost passes the same record
 * to the host callback, and the small helpers turn its integer answers into results. Closing ends
 * the record's life, because the record is a member of the object being deleted.
 */
#include "platform/VstEffectBase.h"

#include <cstring>

namespace {

// A null record and a null object pointer both come out as null, which the static entries turn
// into no action or a 0 result.
AudioEffectX* effectOf(AEffect* e) {
    return e ? static_cast<AudioEffectX*>(e->object) : nullptr;
}

}  // namespace

AudioEffectX::AudioEffectX(audioMasterCallback hostCallback, VstInt32 programs, VstInt32 params)
    : host(hostCallback), numPrograms(programs), numParams(params) {
    // Must come before the assignments: fields not set below, such as flags, uniqueID and
    // processReplacing, then start as 0 or null.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &dispatchEffect;
    cEffect.process = &processEffect;
    cEffect.setParameter = &setParameterEffect;
    cEffect.getParameter = &getParameterEffect;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // Stored as an AudioEffectX pointer, even when a derived object is being built, so the cast
    // back from void* in effectOf is valid.
    cEffect.object = this;
    cEffect.version = 1;
}

// The object owns its editor. This runs after the derived destructor, so an editor's destructor
// must not use members of the derived effect.
AudioEffectX::~AudioEffectX() {
    delete editor;
    editor = nullptr;
}

void AudioEffectX::setEditor(AEffEditor* e) {
    editor = e;
    if (e) cEffect.flags |= effFlagsHasEditor;
    else cEffect.flags &= ~effFlagsHasEditor;
}

void AudioEffectX::canProcessReplacing(bool on) {
    if (on) {
        cEffect.flags |= effFlagsCanReplacing;
        cEffect.processReplacing = &processReplacingEffect;
    } else {
        cEffect.flags &= ~effFlagsCanReplacing;
    }
}

void AudioEffectX::programsAreChunks(bool on) {
    if (on) cEffect.flags |= effFlagsProgramChunks;
    else cEffect.flags &= ~effFlagsProgramChunks;
}

// Without a host the answer is 0, which the helpers below read as a refusal or as no answer.
VstIntPtr AudioEffectX::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return host ? host(&cEffect, opcode, index, value, ptr, opt) : 0;
}

bool AudioEffectX::wantEvents(VstInt32 filter) {
    return callHost(audioMasterWantMidi, 0, filter) != 0;
}

// The rate comes back as the integer result itself: 48000 becomes 48000.0f. A result of 0 or less
// keeps the earlier rate. The member is written directly, so an override of setSampleRate is not
// called.
bool AudioEffectX::updateSampleRate() {
    const VstIntPtr rate = callHost(audioMasterGetSampleRate);
    if (rate > 0) sampleRate = float(rate);
    return rate > 0;
}

// Meant for changes that start in the plug-in. The value is set before the host is told, so a host
// that reads it back during the callback meets the updated state. Changes from the host arrive
// through setParameterEffect, which reports nothing back.
void AudioEffectX::setParameterAutomated(VstInt32 index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool AudioEffectX::beginEdit(VstInt32 index) {
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index) {
    return callHost(audioMasterEndEdit, index) != 0;
}

VstInt32 AudioEffectX::getMasterVersion() {
    const VstIntPtr version = callHost(audioMasterVersion);
    return version ? VstInt32(version) : 1;
}

bool AudioEffectX::getHostVendorString(char* text) {
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text) {
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion() {
    return VstInt32(callHost(audioMasterGetVendorVersion));
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen: open(); return 0;
        case effClose: return 0;  // handled by dispatchEffect
        case effSetProgram:
            // The range is checked at full width before narrowing, so a huge value cannot wrap
            // into a valid program. With 8 programs, 0 to 7 pass.
            if (value >= 0 && value < numPrograms) setProgram(VstInt32(value));
            return 0;
        case effGetProgram: return getProgram();
        case effSetProgramName:
            setProgramName(text);
            return 0;
        case effGetProgramName:
            if (text) getProgramName(text);
            return 0;
        case effGetParamLabel:
            if (text) getParameterLabel(index, text);
            return 0;
        case effGetParamDisplay:
            if (text) getParameterDisplay(index, text);
            return 0;
        case effGetParamName:
            if (text) getParameterName(index, text);
            return 0;
        case effSetSampleRate: setSampleRate(opt); return 0;
        case effSetBlockSize: setBlockSize(VstInt32(value)); return 0;
        case effMainsChanged:
            if (value) resume();
            else suspend();
            return 0;
        case effEditGetRect: {
            if (!ptr) return 0;
            ERect** rect = static_cast<ERect**>(ptr);
            *rect = nullptr;
            return editor && editor->getRect(rect) ? 1 : 0;
        }
        case effEditOpen: return editor && editor->open(ptr) ? 1 : 0;
        case effEditClose:
            if (editor) editor->close();
            return 0;
        case effEditIdle:
            if (editor) editor->idle();
            return 0;
        // For both chunk opcodes a nonzero index means one preset and zero the whole bank. The
        // result is the byte count.
        case effGetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        case effSetChunk: return setChunk(ptr, VstInt32(value), index != 0);
        case effProcessEvents: return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
        case effCanBeAutomated: return index >= 0 && index < numParams ? 1 : 0;
        // Here value carries the category and index the program.
        case effGetProgramNameIndexed: return text && getProgramNameIndexed(VstInt32(value), index, text) ? 1 : 0;
        case effGetPlugCategory: return 1;  // an effect
        case effGetEffectName: return text && getEffectName(text) ? 1 : 0;
        case effGetVendorString: return text && getVendorString(text) ? 1 : 0;
        case effGetProductString: return text && getProductString(text) ? 1 : 0;
        case effGetVendorVersion: return getVendorVersion();
        case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
        // Passed on unconverted, so a negative answer for a definite no reaches the host.
        case effCanDo: return text ? canDo(text) : 0;
        case effGetVstVersion: return kVstVersion;
        default: return 0;
    }
}

VstIntPtr AudioEffectX::dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                       float opt) {
    AudioEffectX* effect = effectOf(e);
    if (!effect) return 0;
    // Handled outside the virtual dispatcher, so no member function is still running when the
    // object goes. close() comes first, while the derived object is whole; after the delete, e
    // points to freed memory. The object must have been created with new.
    if (opcode == effClose) {
        effect->close();
        delete effect;
        return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

// The accumulating call is deprecated; hosts that still use it get replacing output.
void AudioEffectX::processEffect(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
    if (AudioEffectX* effect = effectOf(e)) effect->processReplacing(inputs, outputs, frames);
}

void AudioEffectX::processReplacingEffect(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
    if (AudioEffectX* effect = effectOf(e)) effect->processReplacing(inputs, outputs, frames);
}

void AudioEffectX::setParameterEffect(AEffect* e, VstInt32 index, float value) {
    if (AudioEffectX* effect = effectOf(e)) effect->setParameter(index, value);
}

float AudioEffectX::getParameterEffect(AEffect* e, VstInt32 index) {
    if (AudioEffectX* effect = effectOf(e)) return effect->getParameter(index);
    return 0;
}
