// Stands in for the VST 2.4 plug-in interface declarations (the effect record, opcodes, events, time info).
// Here: our own description of that public binary layout on LP64 Linux, shared by the plug-in and the host module.
#pragma once

#include <cstddef>
#include <cstdint>

// Both widths are part of the binary interface. VstIntPtr is as wide as a pointer, 8 bytes on
// LP64, so one argument or result can carry a number or an address.
typedef int32_t VstInt32;
typedef intptr_t VstIntPtr;

struct AEffect;

// Plug-in to host. The record passed first tells the host which instance is calling; what index,
// value, ptr and opt mean depends on the opcode.
typedef VstIntPtr (*audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt);
// Host to plug-in, with the same shape but its own opcode numbers: 1 is effClose here and
// audioMasterVersion in the other direction, so the two sets must not be mixed.
typedef VstIntPtr (*AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt);
// inputs and outputs are arrays of channel pointers, numInputs and numOutputs long, and each
// channel holds sampleFrames samples.
typedef void (*AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
typedef void (*AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames);
// Parameter values cross the interface normalised to the range 0 to 1, whatever unit the plug-in
// displays.
typedef void (*AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);
typedef float (*AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

// 'VstP'
enum { kEffectMagic = 0x56737450 };
// The interface version the plug-in and the host module speak.
enum { kVstVersion = 2400 };

// Plug-in and host are built separately and share this record by address, so the order, size and
// padding of its fields cannot change on one side alone.
struct AEffect {
    VstInt32 magic;
    // Sits at offset 8, not 4: pointer alignment puts four bytes of padding after magic.
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;  // deprecated accumulating call
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // A combination of the effFlags bits. It ends at byte 60, and four bytes of padding bring
    // resvd1 to 64.
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // Belongs to the plug-in side: the effect base keeps its this pointer here and finds itself
    // through it on each host call.
    void* object;
    // Left for the host's own use; the effect base only zeroes it.
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    // Null until canProcessReplacing(true) fills it, so a host checks effFlagsCanReplacing before
    // calling.
    AEffectProcessProc processReplacing;
    // The effect base leaves this null and does not set effFlagsCanDoubleReplacing.
    AEffectProcessDoubleProc processDoubleReplacing;
    // Reserved tail that fixes the size: 136 + 56 = 192 bytes.
    char future[56];
};
// A field that moves stops the build here instead of making the two sides read different memory.
// The offsets catch shifts inside the record, and the size check catches a change at its end.
static_assert(offsetof(AEffect, magic) == 0, "AEffect layout");
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect layout");
static_assert(offsetof(AEffect, process) == 16, "AEffect layout");
static_assert(offsetof(AEffect, setParameter) == 24, "AEffect layout");
static_assert(offsetof(AEffect, getParameter) == 32, "AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(offsetof(AEffect, numParams) == 44, "AEffect layout");
static_assert(offsetof(AEffect, numInputs) == 48, "AEffect layout");
static_assert(offsetof(AEffect, numOutputs) == 52, "AEffect layout");
static_assert(offsetof(AEffect, flags) == 56, "AEffect layout");
static_assert(offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert(offsetof(AEffect, resvd2) == 72, "AEffect layout");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect layout");
static_assert(offsetof(AEffect, realQualities) == 84, "AEffect layout");
static_assert(offsetof(AEffect, offQualities) == 88, "AEffect layout");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect layout");
static_assert(offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(offsetof(AEffect, user) == 104, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(offsetof(AEffect, version) == 116, "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect layout");
static_assert(offsetof(AEffect, future) == 136, "AEffect layout");
static_assert(sizeof(AEffect) == 192, "AEffect is 192 bytes");

// Effect flags.
enum {
    // The flags are single bits that add up: an editor, replacing output and chunks together give
    // 1 + 16 + 32 = 49.
    effFlagsHasEditor = 1 << 0,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    // Tells the host to save and restore state through effGetChunk and effSetChunk rather than
    // parameter by parameter.
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12
};

// Host to plug-in, through the dispatcher.
enum {
    // These numbers are the protocol itself, so existing ones must keep their values. A number
    // without a name here, such as 9, ends in the base dispatcher's default case and answers 0.
    effOpen = 0,
    // The last call for an instance: the effect base deletes the object and the record with it.
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effGetProgramNameIndexed = 29,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    // The base dispatcher has no case for this opcode, nor for effStartProcess and effStopProcess,
    // so they answer 0 unless a derived dispatcher handles them.
    effGetTailSize = 52,
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72
};

// Plug-in to host, through the host callback.
enum {
    // index names the parameter and opt carries its new value.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    audioMasterWantMidi = 6,
    // The result is the address of a VstTimeInfo owned by the host, or null if it has none; value
    // carries the flags of the fields wanted.
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    // The rate is the integer result, not something written through ptr.
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetOutputSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenFileSelector = 39,
    audioMasterCloseFileSelector = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    // Opens an edit gesture that audioMasterEndEdit closes for the same index, so the host can
    // take the automation in between as one move.
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44
};

// Text limits, each without the terminating zero.
enum {
    // A buffer needs one byte more than the limit: 25 for a program name, 9 for a parameter text.
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32
};

// Events.
enum { kVstMidiType = 1, kVstSysExType = 6 };
// Goes in the flags of a MIDI event and marks it as played live rather than from a sequencer
// track.
enum { kVstMidiEventIsRealtime = 1 };

// The general form of an event. Its first four fields match those of VstMidiEvent, so a reader
// checks type first and only then casts to the specific record.
struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize;
    // Position in samples from the start of the current block, which lets an event take effect in
    // the middle of it.
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};
static_assert(offsetof(VstEvent, type) == 0, "VstEvent layout");
static_assert(offsetof(VstEvent, byteSize) == 4, "VstEvent layout");
static_assert(offsetof(VstEvent, deltaFrames) == 8, "VstEvent layout");
static_assert(offsetof(VstEvent, flags) == 12, "VstEvent layout");
static_assert(offsetof(VstEvent, data) == 16, "VstEvent layout");
static_assert(sizeof(VstEvent) == 32, "VstEvent is 32 bytes");

// The host fills byteSize with 24: the record after its type and size words.
struct VstMidiEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Raw MIDI bytes in plain char. Where char is signed, a status byte of 0x90 reads as -112, so
    // convert to unsigned char before comparing or shifting.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
static_assert(offsetof(VstMidiEvent, type) == 0, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, byteSize) == 4, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, flags) == 12, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, noteLength) == 16, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, noteOffset) == 20, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, detune) == 28, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, reserved1) == 30, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, reserved2) == 31, "VstMidiEvent layout");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent is 32 bytes");
// The record's 32 bytes less the two 4-byte words type and byteSize.
enum { kVstMidiEventByteSize = 24 };

// The array holds numEvents pointers; the record declares room for two.
struct VstEvents {
    // Loops must run to this count, not to the declared array length. sizeof covers two events
    // only: a list of five needs 16 + 5 * 8 = 56 bytes.
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};
static_assert(offsetof(VstEvents, numEvents) == 0, "VstEvents layout");
static_assert(offsetof(VstEvents, reserved) == 8, "VstEvents layout");
static_assert(offsetof(VstEvents, events) == 16, "VstEvents layout");
static_assert(sizeof(VstEvents) == 32, "VstEvents is 32 bytes");

// Editor rectangle.
struct ERect {
    // The order is top, left, bottom, right, and the size comes from differences: left 10 and
    // right 410 make a width of 400.
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(offsetof(ERect, top) == 0, "ERect layout");
static_assert(offsetof(ERect, left) == 2, "ERect layout");
static_assert(offsetof(ERect, bottom) == 4, "ERect layout");
static_assert(offsetof(ERect, right) == 6, "ERect layout");
static_assert(sizeof(ERect) == 8, "ERect is 8 bytes");

// Time info: the host's answer to audioMasterGetTime.
enum {
    // The low bits describe the transport; those from bit 8 up say which fields of VstTimeInfo are
    // filled. Playing with a valid tempo is 2 + 1024 = 1026.
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15
};

// Apart from samplePos and sampleRate, a field may be used only when its valid bit is set in
// flags; otherwise its content means nothing.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    // Musical position in quarter notes, with tempo in beats per minute. At a steady 120 and 44100
    // Hz, sample 88200 is 2 seconds in, which is position 4.0.
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};
// Eight doubles take 64 bytes and six 4-byte integers 24, which gives 88 with no padding.
static_assert(offsetof(VstTimeInfo, samplePos) == 0, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, sampleRate) == 8, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, nanoSeconds) == 16, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, ppqPos) == 24, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, tempo) == 32, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, barStartPos) == 40, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, cycleStartPos) == 48, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, smpteOffset) == 72, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo layout");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo is 88 bytes");

// The plug-in's exported entry; some hosts look for it under the name "main".
typedef AEffect* (*VstPluginMainProc)(audioMasterCallback host);
