/*
 * Fills a modal dialog with the sound devices PortAudio reports and keeps its lists in step with
 * each other. Every list entry carries its value as client data, so the handlers read numbers and
 * never parse the text. setup must run before any event, since the handlers write through the
 * pointers it stores. From there control runs down a chain: technology decides the inputs, the
 * chosen input decides which outputs are listed, and the devices can decide the sample rate, which
 * in turn changes the latency readout. A handler redoes only what lies below its own pick.
 */
#include "Vorlance_Live_All/Audiodevices.h"

#include <cstdint>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Vorlance_Live_All/liveAudio.h"
#include "qwxControl/qwxSlider.h"

wxBEGIN_EVENT_TABLE(Audiodevices, wxDialog)
    EVT_CHOICE(Audiodevices::ID_TECHNOLOGIES, Audiodevices::OnSTechnologiesSelected)
    EVT_COMMAND_SCROLL(Audiodevices::ID_LATENCY, Audiodevices::OnQwxsliderScroll)
    EVT_CHOICE(Audiodevices::ID_INPUTS, Audiodevices::OnSInputDevicesSelected)
    EVT_CHOICE(Audiodevices::ID_OUTPUTS, Audiodevices::OnSOutputDevicesSelected)
    EVT_CHOICE(Audiodevices::ID_SAMPLERATE, Audiodevices::OnSampleRateSelected)
    EVT_BUTTON(Audiodevices::ID_CONTROL_PANEL, Audiodevices::OnSControlPanelClick)
    EVT_BUTTON(Audiodevices::ID_DONE, Audiodevices::OnSDoneClick)
wxEND_EVENT_TABLE()

int qwxChoiceValue(wxChoice* choice, int entry) {
    // The step through intptr_t matches the pointer's width before narrowing to int, so negative
    // values survive too. entry must be a valid index; callers rule out wxNOT_FOUND first.
    return int(reinterpret_cast<intptr_t>(choice->GetClientData(unsigned(entry))));
}

namespace {

void* asClientData(int value) {
    return reinterpret_cast<void*>(intptr_t(value));
}

}  // namespace

Audiodevices::Audiodevices(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                           const wxSize& size, long style) {
    // Keeps the dialog's command events from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, position, size, style);
    CreateControls();
    // Fits the window to its contents and makes that the minimum size; centring comes after, once
    // the size is final.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

// The window owns the sizer and the child controls, so nothing here is deleted by hand.
void Audiodevices::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    message = new wxStaticText(this, ID_MESSAGE, "Please select your devices.");
    message->Wrap(280);
    top->Add(message, 0, wxEXPAND | wxALL, 5);

    top->Add(new wxStaticText(this, wxID_STATIC, "Driver technology"), 0, wxEXPAND | wxALL, 5);
    technologies = new wxChoice(this, ID_TECHNOLOGIES, wxDefaultPosition, wxSize(250, -1));
    top->Add(technologies, 0, wxEXPAND | wxALL, 5);

    wxFlexGridSizer* group = new wxFlexGridSizer(2, 2, 0, 0);
    latencyLabel = new wxStaticText(this, wxID_STATIC, "Latency");
    group->Add(latencyLabel, 0, wxALL, 5);
    // An empty cell beside the label; without it the slider would move up into the first row.
    group->Add(5, 5, 0, wxALL, 5);
    // The skin's horizontal fader, linear, with no text of its own: the readout beside it speaks.
    latency = new qwxSlider(this, ID_LATENCY, wxDefaultPosition, wxSize(125, 16), wxNO_BORDER);
    latency->setType(1);
    latency->setBitmapPath("skins");
    latency->setVertical(false);
    latency->m_fLog = -1.0f;
    latency->setLabel(wxString());
    latency->setValuePrintf(wxString());
    // The slider counts in multiples of 64 samples, not in samples or milliseconds.
    latency->setMin(float(QWX_MIN_BUFFER_MULTIPLIER));
    latency->setMax(float(QWX_MAX_BUFFER_MULTIPLIER));
    latency->setValue(1.0f);
    group->Add(latency, 0, wxALL, 5);
    // Stands until refreshLatency writes a readout, which it does only for technologies with a
    // selectable buffer.
    latencyText = new wxStaticText(this, wxID_STATIC, "Optimum", wxDefaultPosition, wxSize(120, -1));
    group->Add(latencyText, 0, wxALL, 5);
    top->Add(group, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    top->Add(5, 5, 0, wxALL, 5);

    top->Add(new wxStaticText(this, wxID_STATIC, "Input device"), 0, wxEXPAND | wxALL, 5);
    inputs = new wxChoice(this, ID_INPUTS);
    top->Add(inputs, 0, wxEXPAND | wxALL, 5);
    top->Add(new wxStaticText(this, wxID_STATIC, "Output device"), 0, wxEXPAND | wxALL, 5);
    outputs = new wxChoice(this, ID_OUTPUTS);
    top->Add(outputs, 0, wxEXPAND | wxALL, 5);
    top->Add(5, 5, 0, wxALL, 5);

    wxBoxSizer* rateRow = new wxBoxSizer(wxHORIZONTAL);
    rateRow->Add(new wxStaticText(this, wxID_STATIC, "Samplerate"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sampleRates = new wxChoice(this, ID_SAMPLERATE);
    sampleRates->SetToolTip("Please select one of the standard sample rates.");
    sampleRates->SetHelpText("Please select one of the standard sample rates.");
    rateRow->Add(sampleRates, 0, wxALL, 5);
    top->Add(rateRow, 0, wxALIGN_RIGHT | wxALL, 5);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    controlPanel = new wxButton(this, ID_CONTROL_PANEL, "Control panel...");
    buttons->Add(controlPanel, 0, wxALL, 5);
    done = new wxButton(this, ID_DONE, "Done");
    buttons->Add(done, 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void Audiodevices::setup(int* hostApiType, int* deviceIn, int* deviceOut, int* sampleRate,
                         int* bufferMultiplier, const wxString& text) {
    // The addresses are kept, not the values, so the caller's variables must outlive the use of
    // the dialog.
    m_hostApiType = hostApiType;
    m_deviceIn = deviceIn;
    m_deviceOut = deviceOut;
    m_sampleRate = sampleRate;
    m_bufferMultiplier = bufferMultiplier;

    technologies->Clear();
    // The index doubles as PortAudio's type id. The list starts at 1 and ends at the first empty
    // name.
    for (int type = 1; g_apitypes[type][0]; ++type) {
        // Negative also while PortAudio is down (it could not start again): nothing is offered.
        if (Pa_HostApiTypeIdToHostApiIndex(PaHostApiTypeId(type)) < 0) continue;
        technologies->Append(g_apitypes[type], asClientData(type));
    }
    // A stored technology that is not offered selects nothing.
    const int found = technologies->FindString(qwxApiTypeName(*m_hostApiType), true);
    // Setting a selection from code sends no event, so the device lists are filled by the call at
    // the end.
    technologies->SetSelection(found);

    message->SetLabel(text);
    message->Wrap(280);
    // The new message may need more lines than the old one, so the window is laid out and fitted
    // again.
    Layout();
    Fit();
    setupDevices();
}

void Audiodevices::setupDevices() {
    // Input first: the output list depends on the input device, which this call may replace.
    setupDevices(true);
    setupDevices(false);
    const int type = *m_hostApiType;
    controlPanel->Enable(type == paASIO);
    const bool buffered = qwxSelectsChannels(type);
    latencyLabel->Enable(buffered);
    latency->Enable(buffered);
    latencyText->Enable(buffered);
    // The stored multiplier has to reach the slider before refreshLatency, which reads the slider
    // back and would otherwise overwrite it with the old position.
    latency->setValue(float(*m_bufferMultiplier));
    refreshLatency();
    // Comes after the device lists, because a replaced device may have changed the rate to select.
    enumerateSampleRates();
}

void Audiodevices::setupDevices(bool input) {
    wxChoice* list = input ? inputs : outputs;
    int* variable = input ? m_deviceIn : m_deviceOut;
    const int current = *variable;
    // Kind A: single channels; kind B: whole devices and pairs. The output list
    // follows what the input chose.
    const bool pairedInput = qwxDeviceSelector(*m_deviceIn) % 3 == 0;
    // The input list offers both kinds. After a single-channel input the outputs are single
    // channels only; after a device or pair they are devices and pairs only.
    const bool offerA = input || !pairedInput;
    const bool offerB = input || pairedInput;

    list->Clear();
    const int tech = technologies->GetSelection();
    // Without a technology the list stays empty and the stored device is kept, unlike the case of
    // no devices below.
    if (tech == wxNOT_FOUND) return;
    const PaHostApiIndex host = Pa_HostApiTypeIdToHostApiIndex(PaHostApiTypeId(qwxChoiceValue(technologies, tech)));
    const int type = *m_hostApiType;
    const bool perChannel = qwxSelectsChannels(type);
    int selected = wxNOT_FOUND;
    auto add = [&](const wxString& text, int value) {
        const int entry = list->Append(text, asClientData(value));
        // The first entry with the stored value wins.
        if (value == current && selected == wxNOT_FOUND) selected = entry;
    };
    // A negative count, PortAudio's error result, runs no pass and ends in the empty-list case.
    for (int i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        // Device indices run across all technologies, so those of other hosts are passed over.
        if (!info || info->hostApi != host) continue;
        const wxString name = info->name ? wxString::FromUTF8(info->name) : wxString();
        const int channels = input ? info->maxInputChannels : info->maxOutputChannels;
        if (perChannel || type == paASIO) {
            if (channels <= 0) continue;
            if (offerB) add(name, i);
            // ASIO devices without channel selection are listed whole.
            if (!perChannel) continue;
            const int pairs = channels / 2;
            const int odd = channels % 2;
            // Selectors go in threes: 3j + 1 and 3j + 2 are single channels, 3j + 3 is their pair.
            // Five channels give two pairs and one left over: channels 3 and 4 get 4 and 5, their
            // pair 6, and the last channel is "Mono" with 7. A multiple of 3 thus marks a pair,
            // which the test on the input above uses.
            for (int j = 0; j < pairs + odd; ++j) {
                if (j == pairs) {
                    if (offerA) add(wxString::Format("%s (Mono)", name), qwxDeviceCode(i, 3 * j + 1));
                    continue;
                }
                if (offerA) {
                    add(wxString::Format("%s (Ch %d)", name, 2 * j + 1), qwxDeviceCode(i, 3 * j + 1));
                    add(wxString::Format("%s (Ch %d)", name, 2 * j + 2), qwxDeviceCode(i, 3 * j + 2));
                }
                if (offerB) add(wxString::Format("%s (Ch %d + %d)", name, 2 * j + 1, 2 * j + 2), qwxDeviceCode(i, 3 * j + 3));
            }
        } else {
            if (channels <= 0) continue;
            add(name, i);
        }
    }
    if (list->IsEmpty()) {
        // No device of this direction: none chosen, rather than device 0.
        *variable = -1;
        return;
    }
    // If the stored device is not listed, the first entry takes its place and is written back.
    list->SetSelection(selected == wxNOT_FOUND ? 0 : selected);
    *variable = qwxChoiceValue(list, list->GetSelection());
    // A device taken in place of the stored one brings its rate; a stored
    // choice keeps the stored rate.
    if (selected == wxNOT_FOUND) takeRateOf(*variable);
}

void Audiodevices::enumerateSampleRates() {
    static const struct {
        const char* text;
        int rate;
    } rates[] = {{"32.000", 32000}, {"44.100", 44100}, {"48.000", 48000}, {"88.200", 88200}, {"96.000", 96000}};
    sampleRates->Clear();
    for (const auto& r : rates) {
        const int entry = sampleRates->Append(r.text, asClientData(r.rate));
        // A stored rate outside these five selects nothing but is kept.
        if (r.rate == *m_sampleRate) sampleRates->SetSelection(entry);
    }
}

void Audiodevices::refreshLatency() {
    // Other technologies leave the stored multiplier as it is.
    if (!qwxSelectsChannels(*m_hostApiType)) return;
    *m_bufferMultiplier = std::max(1, int(latency->getValue()));
    const int samples = *m_bufferMultiplier * 64;
    // A multiplier of 4 at 48000 Hz shows "256 smp / 5.3 ms"; a rate of zero shows 0.0 instead of
    // dividing by it.
    const float ms = *m_sampleRate > 0 ? float(samples) / float(*m_sampleRate) * 1000.0f : 0.0f;
    latencyText->SetLabel(wxString::Format("%d smp / %.1f ms", samples, double(ms)));
}

bool Audiodevices::takeRateOf(int deviceCode) {
    const int rate = qwxFixedDeviceRate(*m_hostApiType, deviceCode);
    // Zero or less means the device fixes no rate. An equal rate also returns false, so callers
    // can skip the redraw.
    if (rate <= 0 || rate == *m_sampleRate) return false;
    *m_sampleRate = rate;
    return true;
}

void Audiodevices::showRate() {
    enumerateSampleRates();
    refreshLatency();
}

void Audiodevices::OnSTechnologiesSelected(wxCommandEvent& /*event*/) {
    const int entry = technologies->GetSelection();
    if (entry == wxNOT_FOUND) return;
    *m_hostApiType = qwxChoiceValue(technologies, entry);
    setupDevices();
    // setupDevices takes a rate only from a replaced device, so a kept output still has to be
    // asked. It has already drawn the rate, hence the redraw only on change.
    if (takeRateOf(*m_deviceOut)) showRate();
}

void Audiodevices::OnQwxsliderScroll(wxScrollEvent& /*event*/) {
    refreshLatency();
}

void Audiodevices::OnSInputDevicesSelected(wxCommandEvent& /*event*/) {
    const int entry = inputs->GetSelection();
    if (entry == wxNOT_FOUND) return;
    *m_deviceIn = qwxChoiceValue(inputs, entry);
    // The new input may switch the outputs between single channels and pairs, and so replace the
    // chosen output.
    setupDevices(false);
    // Asked after the outputs, so the input's fixed rate wins over one taken from a replaced
    // output.
    takeRateOf(*m_deviceIn);
    // Not tied to the result above, because rebuilding the outputs may have changed the rate as
    // well.
    showRate();
}

void Audiodevices::OnSOutputDevicesSelected(wxCommandEvent& /*event*/) {
    const int entry = outputs->GetSelection();
    if (entry == wxNOT_FOUND) return;
    *m_deviceOut = qwxChoiceValue(outputs, entry);
    if (takeRateOf(*m_deviceOut)) showRate();
}

void Audiodevices::OnSampleRateSelected(wxCommandEvent& /*event*/) {
    const int entry = sampleRates->GetSelection();
    if (entry == wxNOT_FOUND) return;
    *m_sampleRate = qwxChoiceValue(sampleRates, entry);
    // The same buffer lasts a different time at the new rate.
    refreshLatency();
}

void Audiodevices::OnSControlPanelClick(wxCommandEvent& /*event*/) {}

void Audiodevices::OnSDoneClick(wxCommandEvent& /*event*/) {
    // The result is always 0; the caller learns the choices from its variables.
    EndModal(0);
}
