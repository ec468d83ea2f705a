// The cabinet impulse module: its record and parameters, the impulse it loads
// (by name, by full path, through the microphone renames, as an amplifier's
// default cabinet) and what it does to the signal.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <wx/dir.h>

#include "Vorlance/speaker/convolver.h"
#include "qwxAudioPlugin/qwxModulePanelHooks.h"
#include "tests/Vorlance/CabinetTestSupport.h"
#include "tests/Vorlance/speaker/CabinetSteps.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/LogCapture.h"

using namespace vlxmod;

namespace {

template <typename T, int k>
struct Cabinet {
    explicit Cabinet(float hostRate = 48000) : owner(hostRate), core(create(owner, "convolver")) {}
    convolver<T, k>& m() { return *static_cast<convolver<T, k>*>(core.get()); }
    Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
};

template <typename T, int k>
void freshModule() {
    Cabinet<T, k> c;
    convolver<T, k>& m = c.m();
    bool b = true;
    float f = -1;
    wxString name;
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_FORCE_DOWNSAMPLING, b), 1);
    EXPECT_FALSE(b);
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_IMPULSE_RELATIVE, b), 1);
    EXPECT_TRUE(b);
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_HIGH_RESOLUTION, b), 1);
    EXPECT_FALSE(b);
    const std::pair<int, float> floats[] = {{150, 0.0f}, {152, 0.0f}, {173, 1.2f}, {174, 2.4f}};
    for (auto [id, value] : floats) {
        EXPECT_EQ(m.paramFromCore(id, f), 1) << id;
        EXPECT_FLOAT_EQ(f, value) << id;
    }
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_IMPULSE_FILE, name), 0);
    EXPECT_EQ(name, "Default 4x12.ewav");
    EXPECT_EQ(m.OnGetPresetSize(), 1132);
    EXPECT_STREQ(m.getName(), "convolver");
    EXPECT_EQ(m.getCategory(), 3);
    EXPECT_EQ(m.OnDefaultProcessingChannels(), 1);
    EXPECT_TRUE(m.doesAcceptDefaultCabinets());
    EXPECT_FALSE(m.acceptsSmallerPresets());

    // The byte image at the record's offsets; the name is UTF-32BE.
    const std::vector<unsigned char> r = recordBytes(m);
    auto word = [&](int at) { return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24; };
    auto real = [&](int at) {
        const uint32_t w = word(at);
        float v;
        std::memcpy(&v, &w, 4);
        return v;
    };
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[3], 'D');
    EXPECT_EQ(r[7], 'e');
    EXPECT_EQ(word(17 * 4), 0u);
    const std::pair<int, uint32_t> words[] = {{1024, 2006}, {1028, 0}, {1032, 0}, {1068, 0}, {1072, 0}};
    for (auto [at, v] : words) EXPECT_EQ(word(at), v) << at;
    const std::pair<int, float> reals[] = {{1036, 0},    {1040, 0},    {1044, 1.2f}, {1048, 2.4f},
                                           {1076, 80},   {1080, 4150}, {1084, 7000}, {1088, 80}};
    for (auto [at, v] : reals) EXPECT_FLOAT_EQ(real(at), v) << at;
}

TEST(Convolver, FreshModuleAnswersItsDefaults) {
    freshModule<float, 0>();
    freshModule<double, 1>();
}

// Applied, but answered 0 (the automation walk goes on); the text form cuts at 255.
TEST(Convolver, ParametersAreAppliedAndAnswered0) {
    cabtest::ShippedFolder data;
    Cabinet<float, 0> c;
    convolver<float, 0>& m = c.m();
    m.prepare();
    const struct {
        int id;
        float value;
    } cases[] = {{150, 6}, {152, -6}, {173, 3}, {174, 5}};
    for (auto [id, value] : cases) {
        EXPECT_EQ(m.paramToCore(id, value), 0) << id;
        float back = 0;
        m.paramFromCore(id, back);
        EXPECT_FLOAT_EQ(back, value) << id;
    }
    EXPECT_FLOAT_EQ(float(m.bassShelf.dB), 6.0f);
    EXPECT_FLOAT_EQ(float(m.trebleShelf.dB), -6.0f);
    EXPECT_FLOAT_EQ(float(m.dist.curveGain), 5.0f / 200) << "setupB ran last with stress B 5";

    // A NaN bass is kept in the record, reaches the shelf as 0.5 and reads back 0.5.
    EXPECT_EQ(m.paramToCore(150, std::nanf("")), 0);
    EXPECT_TRUE(std::isnan(m.preset.bass.raw()));
    EXPECT_FLOAT_EQ(float(m.bassShelf.dB), 0.5f);
    float back = 0;
    m.paramFromCore(150, back);
    EXPECT_FLOAT_EQ(back, 0.5f);

    // 118 alone keeps the loaded impulse.
    const int taps = m.impulse->length;
    EXPECT_EQ(m.paramToCore(VLX_PARAM_IMPULSE_RELATIVE, false), 0);
    ASSERT_TRUE(m.impulse);
    EXPECT_EQ(m.impulse->length, taps);
    EXPECT_EQ(m.loadedPath, cabtest::shippedData() + "/impulses/Default 4x12.ewav");
    EXPECT_EQ(m.paramToCore(VLX_PARAM_IMPULSE_RELATIVE, true), 0);

    EXPECT_EQ(m.paramToCore(VLX_PARAM_IMPULSE_FILE, wxString("Vintage 4x12.ewav")), 0);
    ASSERT_TRUE(m.impulse);
    EXPECT_GT(m.impulse->length, 0);
    EXPECT_EQ(m.loadedPath, cabtest::shippedData() + "/impulses/Vintage 4x12.ewav");
}

// A reset writes every named field and leaves the reserved words alone.
TEST(Convolver, DefaultsLeaveTheReservedWords) {
    Cabinet<float, 0> c;
    convolver<float, 0>& m = c.m();
    std::vector<unsigned char> block(1132, 0x41);
    m.OnSetPreset(reinterpret_cast<char*>(block.data()), 1132);
    m.OnSetPreset(nullptr, 0);
    const std::vector<unsigned char> r = recordBytes(m);
    for (int at = 1052; at < 1068; ++at) EXPECT_EQ(r[size_t(at)], 0x41) << at;
    for (int at = 1092; at < 1132; ++at) EXPECT_EQ(r[size_t(at)], 0x41) << at;
    Cabinet<float, 0> fresh;
    std::vector<unsigned char> expected = recordBytes(fresh.m());
    for (int at = 1052; at < 1068; ++at) expected[size_t(at)] = 0x41;
    for (int at = 1092; at < 1132; ++at) expected[size_t(at)] = 0x41;
    EXPECT_EQ(r, expected);
}

// Frequencies below 10 Hz (after the sanitiser) are repaired at preparation.
TEST(Convolver, PreparationRepairsTheShelfFrequencies) {
    const struct {
        float stored;
        float prepared;
    } cases[] = {{0, 80}, {std::nanf(""), 80}, {5, 80}, {12, 12}, {300, 300}};
    for (auto [stored, prepared] : cases) {
        Cabinet<float, 0> c;
        convolver<float, 0>& m = c.m();
        m.preset.bassFrequency = stored;
        m.preset.dist.stressA = std::nanf("");
        m.prepare();
        EXPECT_FLOAT_EQ(float(m.preset.bassFrequency), prepared) << stored;
        EXPECT_FLOAT_EQ(float(m.bassShelf.freq), prepared) << stored;
        EXPECT_FLOAT_EQ(m.preset.dist.stressA.raw(), 0.5f) << "NaN stress A is 0.5 after preparation";
    }
}

// The output is the direct convolution of the loaded taps through the
// impulse's output section, the break-up stage and the shelves, per channel.
template <typename T, int k>
void directConvolution() {
    cabtest::ShippedFolder data;
    Cabinet<T, k> c(44100);
    convolver<T, k>& m = c.m();
    m.setCurrentProcessingChannels(2);
    m.prepare();
    m.paramToCore(150, 4.0f);
    m.paramToCore(152, -3.0f);
    ASSERT_TRUE(m.impulse);
    const int L = m.impulse->length;
    ASSERT_GT(L, 16);
    std::vector<double> taps(static_cast<size_t>(L), 0.0);
    for (int j = 0; j < L; ++j) taps[size_t(j)] = double(m.impulse->impulse[0][L - 1 - j]);

    // The reference stages, set up as the module sets up its own.
    const float rate = m.getSampleRate();
    qwxcGenfilter<T, k> out, bass, treble;
    out.setupLS(T(rate), T(450), T(0), T(0.7f));
    for (qwxcGenfilter<T, k>* f : {&bass, &treble}) {
        f->setSamplerate(T(rate));
        f->setFreq(T(f == &bass ? 80 : 4150));
        f->setType(f == &bass ? 2 : 3);
        f->setQ(T(0.25f));
        f->setDB(T(f == &bass ? 4 : -3));
    }
    speaker_dist<T, k> dist;
    dist.setupA(T(rate), &m.preset.dist);
    dist.setupB(T(rate), &m.preset.dist);

    const std::vector<double> in = guitar(rate, 0.1);
    std::vector<double> expected(in.size());
    for (size_t n = 0; n < in.size(); ++n) {
        double s = 0;
        for (int j = 0; j < L && j <= int(n); ++j) s += taps[size_t(j)] * double(T(in[n - size_t(j)]));
        for (int ch = 0; ch < 2; ++ch) {
            T y = out.inline_process_2nd_denorm(T(s), ch);
            y = dist.process(y, ch);
            y = bass.inline_process_1st_denorm(y, ch);
            y = treble.inline_process_1st_denorm(y, ch);
            if (ch == 0) expected[n] = double(y);
        }
    }
    const std::vector<double> got = render(m, in, 100, 2);
    double worst = 0, peakOut = 0;
    for (size_t n = 0; n < in.size(); ++n) {
        worst = std::max(worst, std::fabs(got[n] - expected[n]));
        peakOut = std::max(peakOut, std::fabs(expected[n]));
    }
    EXPECT_GT(peakOut, 0.01);
    EXPECT_LT(worst, (sizeof(T) == 4 ? 2e-4 : 1e-9) * peakOut);
}

TEST(Convolver, OutputIsTheDirectConvolutionOfTheLoadedTaps) {
    directConvolution<float, 0>();
    directConvolution<double, 1>();
}

// At half and at full rate, blocks of any length give the bits of one long block
// (at full rate the output section's input sums go a vector at a time in the long
// block, one by one in the short ones), and two channels of one mono file keep
// their own histories; at half rate every block returns as many samples as it got.
template <typename T, int k>
void blockLengths(bool half) {
    SCOPED_TRACE(half ? "half rate" : "full rate");
    cabtest::ShippedFolder data;
    Cabinet<T, k> a, b;
    for (Cabinet<T, k>* c : {&a, &b}) {
        c->m().setCurrentProcessingChannels(2);
        c->m().prepare();
        c->m().paramToCore(VLX_PARAM_FORCE_DOWNSAMPLING, half);
        ASSERT_EQ(c->m().halfRate, half);
        ASSERT_GT(c->m().impulse->length, 0);
        // Only the convolution runs at half the rate.
        EXPECT_EQ(c->m().bassShelf.samplerate, T(c->m().getSampleRate()));
        EXPECT_NEAR(double(c->m().dist.stageA.rateUp), 2.0 * c->m().getSampleRate() / 44100, 1e-5);
    }
    const std::vector<double> in = guitar(a.m().getSampleRate(), 0.1);
    const std::vector<double> whole = render(a.m(), in, int(in.size()), 2);
    qwxSafeStorage<T> buffers[2];
    buffers[0].enlarge(16);
    buffers[1].enlarge(16);
    std::vector<double> pieces, right;
    const int sizes[] = {5, 6, 7, 8, 1, 13};
    for (size_t at = 0, n = 0; at < in.size(); at += size_t(sizes[n % 6]), ++n) {
        const int count = int(std::min(in.size() - at, size_t(sizes[n % 6])));
        for (int i = 0; i < count; ++i) {
            buffers[0].data()[i] = T(in[at + size_t(i)]);
            buffers[1].data()[i] = T(0);
        }
        b.m().processSamples(buffers, count, 2);
        for (int i = 0; i < count; ++i) {
            pieces.push_back(double(buffers[0].data()[i]));
            right.push_back(double(buffers[1].data()[i]));
        }
    }
    EXPECT_EQ(whole, pieces);
    EXPECT_GT(peak(whole), 0.01);
    EXPECT_EQ(peak(right), 0.0) << "silence on channel 1 stays silence";
}

TEST(Convolver, OutputIsIndependentOfBlockLength) {
    for (bool half : {true, false}) {
        blockLengths<float, 0>(half);
        blockLengths<double, 1>(half);
    }
}

// Around the flush limit, where the output section and the shelves, which leave
// their flushes to the break-up stage's look after each piece, must take a piece
// again: a tone a few steps above the limit, exact zeros of both signs, a loud
// tone and zeros again. Blocks of any length give bit for bit the taps' sums
// through each stage's own per-sample step with its flush.
template <typename T, int k>
void flushLimit() {
    cabtest::ShippedFolder data;
    Cabinet<T, k> a, b;
    for (Cabinet<T, k>* c : {&a, &b}) {
        c->m().prepare();
        c->m().paramToCore(150, 4.0f);
        c->m().paramToCore(152, -3.0f);
        ASSERT_GT(c->m().impulse->length, 0);
    }
    convolver<T, k>& r = b.m();
    const int n = 4000;
    const int splits[] = {256, 64, 1, 37, 500, 3};
    const double tiny = double(qwxFlushLimit<T>::value) * 64;
    std::vector<T> in;
    for (int i = 0; i < n; ++i) {
        const double tone = std::sin(2 * M_PI * 330 * i / 48000.0);
        in.push_back(i < 1800 ? T(tiny * tone) : i < 2400 || i >= 3200 ? T(i % 3 ? -0.0 : 0.0) : T(0.8 * tone));
    }
    cabtest::expectBlocksGiveSteps(a.m(), r, in, splits, [](int, int) {});
}

TEST(Convolver, BlocksFlushWhereTheStepsFlush) {
    flushLimit<float, 0>();
    flushLimit<double, 1>();
}

// A file that cannot be used leaves no taps, one message for the GUI thread and
// a working module; a name that is too long is cut to 255 characters.
TEST(Convolver, UnusableFilesGiveAMessageAndNoTaps) {
    cabtest::ScratchFolder folder;
    ASSERT_TRUE(folder.copy("impulses/Default 4x12.ewav", "impulses/Default 4x12.ewav"));
    const std::vector<unsigned char> whole = vlxtest::readBytes(folder.file("impulses/Default 4x12.ewav"));
    // Cut right after its data chunk's header: not one frame is there (a file cut
    // later inside its samples loads the frames that are, as the wave reader does).
    const std::string tag = "data";
    const auto data = std::search(whole.begin(), whole.end(), tag.begin(), tag.end());
    ASSERT_NE(data, whole.end());
    std::vector<unsigned char> cut(whole.begin(), data + 8);
    ASSERT_TRUE(vlxtest::writeBytes(folder.file("impulses/cut.ewav"), cut));
    const std::string longName(300, 'x');
    const struct {
        const char* what;
        std::string name;
    } cases[] = {{"missing", "nothing here.ewav"}, {"truncated", "cut.ewav"}, {"300 characters", longName},
                 {"no list entry", ""}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        Cabinet<float, 0> c;
        convolver<float, 0>& m = c.m();
        m.preset.dist.stressA = 0.0f;
        m.preset.dist.stressB = 0.0f;
        m.prepare();
        vlxtest::LogRecorder log;
        m.paramToCore(VLX_PARAM_IMPULSE_FILE, wxString::FromUTF8(t.name.c_str()));
        ASSERT_TRUE(m.impulse);
        EXPECT_EQ(m.impulse->length, 0);
        EXPECT_EQ(log.boxes(), 1) << "one message";
        EXPECT_GE(log.countAny("Could not"), 1);
        wxString stored;
        m.paramFromCore(VLX_PARAM_IMPULSE_FILE, stored);
        EXPECT_EQ(stored.length(), std::min<size_t>(t.name.size(), 255));
        const std::vector<double> out = render(m, guitar(m.getSampleRate(), 0.05));
        EXPECT_TRUE(allFinite(out));
        EXPECT_GT(peak(out), 0.001) << "the signal passes unconvolved";
    }
}

// The microphone renames: each row alone, the record takes the new name, and
// a name written with backslashes is looked up with slashes.
TEST(Convolver, MissingFilesFallBackToRenamedMicrophones) {
    cabtest::ScratchFolder folder;
    ASSERT_TRUE(folder.copy("impulses/Default 4x12.ewav", "impulses/Cab/sx57 close.ewav"));
    ASSERT_TRUE(folder.copy("impulses/Default 4x12.ewav", "impulses/Cab/sx57 ux87.ewav"));
    const struct {
        const char* name;
        bool loads;
        const char* stored;
    } cases[] = {
        {"Cab/SM57 close.ewav", true, "Cab/sx57 close.ewav"},
        {"Cab/sm57 close.ewav", true, "Cab/sx57 close.ewav"},
        {"Cab\\sm57 close.ewav", true, "Cab\\sx57 close.ewav"},
        {"Cab/sm57 u87.ewav", false, "Cab/sm57 u87.ewav"},
        {"Cab/md441 close.ewav", false, "Cab/md441 close.ewav"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Cabinet<float, 0> c;
        convolver<float, 0>& m = c.m();
        vlxtest::LogRecorder log;
        m.paramToCore(VLX_PARAM_IMPULSE_RELATIVE, true);
        m.paramToCore(VLX_PARAM_IMPULSE_FILE, wxString(t.name));
        ASSERT_TRUE(m.impulse);
        EXPECT_EQ(m.impulse->length > 0, t.loads);
        EXPECT_EQ(log.countAny("Speaker IR file does not exist"), 1);
        EXPECT_EQ(log.countAny("Found file"), t.loads ? 1 : 0);
        wxString stored;
        m.paramFromCore(VLX_PARAM_IMPULSE_FILE, stored);
        EXPECT_EQ(stored, t.stored);
    }
}

// The stored full path is opened as it is.
TEST(Convolver, AFullPathOpensThatFile) {
    cabtest::ScratchFolder folder;
    ASSERT_TRUE(folder.copy("impulses/Vintage 4x12.ewav", "elsewhere/v.ewav"));
    Cabinet<float, 0> c;
    convolver<float, 0>& m = c.m();
    m.paramToCore(VLX_PARAM_IMPULSE_RELATIVE, false);
    m.paramToCore(VLX_PARAM_IMPULSE_FILE, wxString::FromUTF8(folder.file("elsewhere/v.ewav").c_str()));
    ASSERT_TRUE(m.impulse);
    EXPECT_GT(m.impulse->length, 0);
    EXPECT_EQ(m.loadedPath, wxString::FromUTF8(folder.file("elsewhere/v.ewav").c_str()));
}

// Every shipped cabinet loads through the module at the engines' rates, and the
// high-resolution trim keeps more taps.
TEST(Convolver, EveryShippedCabinetLoads) {
    cabtest::ShippedFolder data;
    wxArrayString files;
    wxDir::GetAllFiles(cabtest::shippedData() + "/impulses", &files, "*.ewav");
    ASSERT_GE(files.size(), 11u);
    for (const wxString& full : files) {
        const wxString name = full.Mid(cabtest::shippedData().length() + 10);
        SCOPED_TRACE(name.utf8_string());
        Cabinet<float, 0> c(44100);
        convolver<float, 0>& m = c.m();
        vlxtest::LogRecorder log;
        m.paramToCore(VLX_PARAM_IMPULSE_FILE, name);
        m.prepare();
        ASSERT_TRUE(m.impulse);
        const int taps = m.impulse->length;
        EXPECT_GT(taps, 100);
        EXPECT_LT(taps, 4096) << "trimmed below the file's length";
        m.paramToCore(VLX_PARAM_HIGH_RESOLUTION, true);
        EXPECT_GT(m.impulse->length, taps);
        std::printf("%-52s %5d taps, %5d at high resolution\n", name.utf8_string().c_str(), taps, m.impulse->length);
        EXPECT_EQ(log.boxes(), 0);
    }
}

// ---- "auto select cabs": the editor's side of the default-cabinet request.

// Does with the request what the editor does: unless the chain holds a cabinet
// module already, a new one goes in after the amplifier, then takes the name.
// The product engine with an open editor.
struct ProductEngine : VlxNative_regular<float, 0> {
    ProductEngine() : VlxNative_regular<float, 0>(nullptr) {
        LoadModuleCoreList();
        m_pGUI = reinterpret_cast<wxWindow*>(&editorSlot);
    }
    ~ProductEngine() override { m_pGUI = nullptr; }
    ModuleList& chain() { return moduleList; }
    char editorSlot = 0;
};

class EditorHooks : public qwxEditorHooks, public qwxModulePanelHooks {
public:
    explicit EditorHooks(ProductEngine& e) : engine(e) {
        qwxSetEditorHooks(this);
        qwxSetModulePanelHooks(this);
    }
    virtual ~EditorHooks() {
        qwxSetEditorHooks(nullptr);
        qwxSetModulePanelHooks(nullptr);
    }
    void reflectPresetOnGUI(qwxModulePanel*, bool) override { ++panelRefreshes; }
    void destroyPanel(qwxModulePanel*) override {}
    qwxModulePanel* createSplitterPanel(int, qwxGenericGUI*, Vw_miscCoreAccess*, Vw_miscNativeAccess*,
                                        const wxPoint&) override {
        return nullptr;
    }
    int panelRefreshes = 0;

    void loadDefaultCabinet(wxWindow*, const wxString& cabinet, Vw_miscCoreAccess* module) override {
        requests.push_back({cabinet, module});
    }
    // The editor's handler, run later on the GUI thread.
    void handlePostedRequests() {
        for (const auto& [cabinet, module] : requests) {
            if (!findCabinetModule("convolver") && !findCabinetModule("speaker_01")) {
                const qwxModuleCoreList& cores = engine.getAvailableCores();
                for (size_t i = 0; i < cores.size(); ++i)
                    if (std::string(cores[i].moduleId) == "convolver") engine.insertModuleAfter(module, int(i));
            }
            Vw_miscCoreAccess* cab = findCabinetModule("convolver");
            if (cab) cab->loadDefaultCabinet(cabinet);
        }
        requests.clear();
    }
    Vw_miscCoreAccess* findCabinetModule(const char* id) {
        for (auto* m : engine.chain())
            if (std::string(m->getName()) == id) return m;
        return nullptr;
    }
    void refreshModuleConfiguration(wxWindow*) override {}
    void refreshChainHeader(wxWindow*) override {}
    void enableDisableControls(qwxModulePanel*) override {}
    qwxMidiLearner* createMidiMapDialog(wxWindow*, int, const wxString&, const wxSize&, Vw_miscNativeAccess*, int,
                                        int) override {
        return nullptr;
    }
    void showMidiMapDialog(qwxMidiLearner*) override {}
    void destroyMidiMapDialog(qwxMidiLearner*) override {}

    ProductEngine& engine;
    std::vector<std::pair<wxString, Vw_miscCoreAccess*>> requests;
};

int registryIndex(ProductEngine& e, const char* id) {
    const qwxModuleCoreList& cores = e.getAvailableCores();
    for (size_t i = 0; i < cores.size(); ++i)
        if (std::string(cores[i].moduleId) == id) return int(i);
    return -1;
}

TEST(Convolver, AutoSelectCabsLoadsThePreferredCabinetOfAnInsertedAmp) {
    cabtest::ShippedFolder data;
    ProductEngine engine;
    EditorHooks hooks(engine);

    engine.insertModuleLast(registryIndex(engine, "amp_01"));
    ASSERT_EQ(hooks.requests.size(), 1u);
    EXPECT_EQ(hooks.requests[0].first, "Default 4x12.ewav");
    hooks.handlePostedRequests();
    ASSERT_EQ(engine.getCurrentModuleNumber(), 2);
    auto* cab = dynamic_cast<convolver<float, 0>*>(engine.chain()[1]);
    ASSERT_TRUE(cab) << "the cabinet goes in after the amplifier";
    ASSERT_TRUE(cab->impulse);
    EXPECT_GT(cab->impulse->length, 0);
    EXPECT_EQ(cab->loadedPath, cabtest::shippedData() + "/impulses/Default 4x12.ewav");

    // A cabinet holding a full path takes the amplifier's name as a relative one,
    // and its open panel is asked to show it.
    cab->paramToCore(VLX_PARAM_IMPULSE_RELATIVE, false);
    cab->paramToCore(VLX_PARAM_IMPULSE_FILE, cabtest::shippedData() + "/impulses/Vintage 4x12.ewav");
    static char panelSlot;
    cab->panel = reinterpret_cast<qwxModulePanel*>(&panelSlot);
    engine.insertModuleLast(registryIndex(engine, "amp_03"));
    hooks.panelRefreshes = 0;
    hooks.handlePostedRequests();
    EXPECT_EQ(hooks.panelRefreshes, 1);
    cab->panel = nullptr;
    EXPECT_EQ(engine.getCurrentModuleNumber(), 3) << "no second cabinet module";
    bool relative = false;
    cab->paramFromCore(VLX_PARAM_IMPULSE_RELATIVE, relative);
    EXPECT_TRUE(relative);
    EXPECT_EQ(cab->loadedPath, cabtest::shippedData() + "/impulses/Default 4x12.ewav");
}

// Each complete amplifier of the second set names its own cabinet: into a chain
// without one a convolver goes in after it and plays that file; beside a
// speaker model none is added.
TEST(Convolver, SecondSetAmplifiersLoadTheirOwnCabinets) {
    cabtest::ShippedFolder data;
    const std::pair<const char*, const char*> amps[] = {
        {"amp_07", "Vintage 4x12.ewav"},
        {"amp_08", "Vintage 4x12.ewav"},
        {"amp_09", "Misc/Fox 2x12 AlNiCo.ewav"},
        {"amp_10", "British Collection/Flex 4x12/sm57 (off axis).ewav"},
    };
    for (const auto& [amp, file] : amps) {
        ProductEngine engine;
        EditorHooks hooks(engine);
        engine.insertModuleLast(registryIndex(engine, amp));
        ASSERT_EQ(hooks.requests.size(), 1u) << amp;
        EXPECT_EQ(hooks.requests[0].first, file) << amp;
        hooks.handlePostedRequests();
        ASSERT_EQ(engine.getCurrentModuleNumber(), 2) << amp;
        auto* cab = dynamic_cast<convolver<float, 0>*>(engine.chain()[1]);
        ASSERT_TRUE(cab && cab->impulse) << amp;
        EXPECT_EQ(cab->loadedPath, cabtest::shippedData() + "/impulses/" + file) << amp;
        double energy = 0;
        for (int i = 0; i < cab->impulse->length; ++i) {
            const double v = double(cab->impulse->impulse[0][i]);
            ASSERT_TRUE(std::isfinite(v)) << amp;
            energy += v * v;
        }
        EXPECT_GT(energy, 0) << amp << ": the cabinet is not silent";

        ProductEngine withSpeaker;
        EditorHooks speakerHooks(withSpeaker);
        withSpeaker.insertModuleLast(registryIndex(withSpeaker, "speaker_01"));
        withSpeaker.insertModuleLast(registryIndex(withSpeaker, amp));
        speakerHooks.handlePostedRequests();
        EXPECT_EQ(withSpeaker.getCurrentModuleNumber(), 2) << amp << ": no cabinet beside a speaker model";
    }
}

}  // namespace
