#include "Vorlance/effect/reverb_3.h"

#include "Vorlance/speaker/ImpulsePanels.h"
#include "qwxConvolver/qwxcImpulseFile.h"
#include "qwxFolders/qwxFolders.h"

template <typename T, int k>
reverb_3<T, k>::reverb_3(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
reverb_3<T, k>::~reverb_3() {
    delete fft;
}

// The bytes behind the new name's end keep what they held.
template <typename T, int k>
void reverb_3<T, k>::writeDefaults() {
    FFT_CONVOLVER_SET& c = this->preset.convolution;
    static const char name[] = "Default.ewav";
    std::memcpy(c.fileName, name, sizeof name);
    c.wetLin10 = 1.0f;
    c.relative = true;
    c.halfRate = true;
    c.spare = 0;
}

template <typename T, int k>
int reverb_3<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    if (id != VLX_PARAM_REVERB_AMOUNT) return Base::OnParamToCore(id, f, i, b);
    FFT_CONVOLVER_SET& c = this->preset.convolution;
    c.wetLin10 = 0.1f * f;
    if (fft) fft->setWetLin10(float(c.wetLin10));  // the field reads sanitised
    return 1;
}

template <typename T, int k>
int reverb_3<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (id != VLX_PARAM_REVERB_AMOUNT) return Base::OnParamFromCore(id, f, i, b);
    f = 10.0f * float(this->preset.convolution.wetLin10);
    return 1;
}

// The file is read under the engine lock: the blocks are skipped from before the
// lock is taken, so none waits for it.
template <typename T, int k>
int reverb_3<T, k>::paramToCore(int id, const wxString& text) {
    if (id != VLX_PARAM_IMPULSE_FILE) return Base::paramToCore(id, text);
    qwxSilentEdit silent(this->engine);
    return Base::paramToCore(id, text);
}

// A name longer than the field holds is cut at a character boundary.
template <typename T, int k>
int reverb_3<T, k>::OnParamToCore(int id, const wxString& text) {
    if (id != VLX_PARAM_IMPULSE_FILE) return 0;
    char* field = this->preset.convolution.fileName;
    const size_t room = sizeof this->preset.convolution.fileName - 1;
    wxScopedCharBuffer narrow = text.mb_str(wxConvLocal);
    if (!narrow.data() || (!narrow.length() && !text.empty())) narrow = text.mb_str(*wxConvFileName);
    const char* s = narrow.data() ? narrow.data() : "";
    size_t n = std::strlen(s);
    if (n > room) {
        n = room;
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(field, s, n);
    field[n] = 0;
    setUpConvolver();
    return 0;
}

template <typename T, int k>
int reverb_3<T, k>::OnParamFromCore(int id, wxString& text) {
    if (id == VLX_PARAM_IMPULSE_FILE)
        text = qwxImpulseNameFromField(this->preset.convolution.fileName,
                                       int(sizeof this->preset.convolution.fileName));
    return 0;
}

template <typename T, int k>
void reverb_3<T, k>::setUpConvolver() {
    const float rate = this->getSampleRate();
    const int wanted = Vw_fftconv<T, k>::suggestRadix(rate, &this->preset.convolution);
    if (radix != wanted || !fft) {
        delete fft;
        fft = Vw_fftconv<T, k>::createReverb(wanted);
        radix = fft ? wanted : 0;
    }
    if (fft) fft->setup(rate, &this->preset.convolution, g_sharedDirectory + "/reverbs/");
}

// The convolver and its output stay from one preparation to the next, so a tail
// already composed plays on while the file is read again.
template <typename T, int k>
void reverb_3<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    setUpConvolver();
}

template <typename T, int k>
void reverb_3<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (!fft || count <= 0) return;  // before any preparation the signal passes unchanged
    if (channelCount > 2) channelCount = 2;
    T* blocks[2] = {channels[0].data(), channelCount > 1 ? channels[1].data() : nullptr};
    fft->process(blocks, count, channelCount);
}

template <typename T, int k>
qwxModulePanel* reverb_3<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) reverb_3_gui(editor, this, this->engine, position);
}

void reverb_3_register(qwxModuleCoreList& registry) { vlxRegisterModule<reverb_3>(registry); }

template class reverb_3<float, 0>;
template class reverb_3<double, 1>;
