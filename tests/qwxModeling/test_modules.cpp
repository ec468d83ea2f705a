// The boards of the product's modules that publish components: every picture they
// name is in the skin, and every item lies on the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/msgdlg.h>

#include "PageDrive.h"
#include "TweakTestModule.h"
#include "filters/qwxcGenfilter.h"
#include "plot/qwxGraph.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxModeling/realSpectrum.h"
#include "qwxModeling/tweakCircuitPages.h"
#include "qwxModeling/tweakMeasure.h"
#include "qwxModeling/tweakMeasurePages.h"
#include "qwxModeling/tweakTubePages.h"
#include "tests/Vorlance/CabinetTestSupport.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/GuiTestMain.h"

using namespace tweaktest;

TEST(TweakModuleBoards, ProductModulesShowEveryPictureOnTheBoard) {
    // The shipped data, as the set-up installs it: the spring-reverb amplifiers
    // read their impulse from it.
    cabtest::ShippedFolder data;
    std::vector<std::string> boxes;
    qwxMessageSetDialogRunner([&](wxMessageDialog& d) {
        boxes.push_back(d.GetMessage().utf8_string());
        return int(wxID_OK);
    });
    // Boards of one column each up to more columns than the board is wide.
    for (const char* name :
         {"amp_01", "amp_03", "pre_01", "amp_ostrelDrovan", "pre_ostrelDrovan", "amp_ostrelDrovanplus", "amp_ostrelZov",
          "amp_ostrelKarvex", "amp_ostrelLumen", "pre_ostrelLumen", "amp_ostrelEmberon", "pre_ostrelEmberon"}) {
        const std::string id = name;
        SCOPED_TRACE(id);
        vlxmod::Owner<float, 0> owner(44100);
        auto module = vlxmod::create(owner, id);
        ASSERT_TRUE(module) << id;
        module->prepare();
        tweakModuleDialog board(nullptr, module.get(), 10010, "Module Tweak GUI");
        ASSERT_TRUE(board.composeBoard());
        const wxRect area(5, 5, board.boardBitmap->width, board.boardBitmap->height);
        for (const TWEAK_PARAM& item : board.tweakList) {
            EXPECT_NE(item.picture, nullptr) << id << " " << item.file;
            const wxRect r = board.tweakRect(item);
            EXPECT_TRUE(area.Contains(r)) << id << " " << item.file << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
        // No part covers another, however long the chain.
        for (size_t a = 0; a < board.tweakList.size(); ++a)
            for (size_t b = a + 1; b < board.tweakList.size(); ++b)
                EXPECT_FALSE(board.tweakRect(board.tweakList[a]).Intersects(board.tweakRect(board.tweakList[b])))
                    << id << ": " << board.tweakList[a].file << " and " << board.tweakList[b].file;
        const wxSize size = board.window()->GetClientSize();
        for (const std::string& fault : layoutFaults(board.window())) ADD_FAILURE() << id << ": " << fault;
        // The whole board shows in the dialog, its margin included.
        EXPECT_GE(size.x, area.GetRight() + 1) << id;
        EXPECT_GE(size.y, area.GetBottom() + 1) << id;
        if (board.tweakList.empty()) {
            module->unprepare();
            continue;
        }
        wxBitmap shot(size.x, size.y, 24);
        {
            wxMemoryDC dc(shot);
            dc.SetBackground(*wxLIGHT_GREY_BRUSH);
            dc.Clear();
            board.drawBoard(dc);
        }
        EXPECT_TRUE(shot.SaveFile(shotPath(std::string("tweak_board_") + id), wxBITMAP_TYPE_PNG));
        module->unprepare();
    }
    vlxtest::flushGuiEvents();
    EXPECT_EQ(boxes, std::vector<std::string>{}) << "a board asked for a message box";
    qwxMessageSetDialogRunner(nullptr);
}

// Without its impulse file a spring-reverb amplifier says so once, however often
// it is prepared again (every board edit prepares it), and plays on dry.
TEST(TweakModuleBoards, MissingSpringImpulseIsToldOnce) {
    cabtest::ScratchFolder empty;
    std::vector<std::string> boxes;
    qwxMessageSetDialogRunner([&](wxMessageDialog& d) {
        boxes.push_back(d.GetMessage().utf8_string());
        return int(wxID_OK);
    });
    vlxmod::Owner<float, 0> owner(44100);
    auto module = vlxmod::create(owner, "amp_ostrelLumen");
    ASSERT_TRUE(module);
    for (int i = 0; i < 3; ++i) {
        module->prepare();
        module->unprepare();
    }
    vlxtest::flushGuiEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("reverbs/Amps/Lumen spring.ewav"), std::string::npos) << boxes[0];
    // Dry and finite without it.
    module->prepare();
    for (double y : vlxmod::render(*module, vlxmod::guitar(owner.rate(), 0.2))) ASSERT_TRUE(std::isfinite(y));
    module->unprepare();
    // Once the file is there it is read, and a later loss is told again.
    ASSERT_TRUE(empty.copy("reverbs/Amps/Lumen spring.ewav", "reverbs/Amps/Lumen spring.ewav"));
    module->prepare();
    module->unprepare();
    ASSERT_TRUE(wxRemoveFile(g_sharedDirectory + "/reverbs/Amps/Lumen spring.ewav"));
    module->prepare();
    module->unprepare();
    vlxtest::flushGuiEvents();
    EXPECT_EQ(boxes.size(), 2u);
    qwxMessageSetDialogRunner(nullptr);
}

namespace {

double rms(const std::vector<double>& v, size_t from) {
    double s = 0;
    for (size_t i = from; i < v.size(); ++i) s += v[i] * v[i];
    return std::sqrt(s / double(v.size() - from));
}

// Energy of the first difference over the signal's energy: a plain measure of
// how much of the sound is treble.
double brightness(const std::vector<double>& v, size_t from) {
    double d = 0, s = 0;
    for (size_t i = from + 1; i < v.size(); ++i) {
        d += (v[i] - v[i - 1]) * (v[i] - v[i - 1]);
        s += v[i] * v[i];
    }
    return d / s;
}

// Share of the energy above 8 kHz (two second-order high passes).
double treble(const std::vector<double>& v, size_t from, double rate) {
    qwxcGenfilter<double, 1> a, b;
    a.setupHP(rate, 8000, 0.7);
    b.setupHP(rate, 8000, 0.7);
    double h = 0, s = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double y = b.inline_process_2nd_denorm(a.inline_process_2nd_denorm(v[i], 0), 0);
        if (i < from) continue;
        h += y * y;
        s += v[i] * v[i];
    }
    return h / s;
}

}  // namespace

// The circuit pages on amp_01's own items: the edit lands in the module's record,
// the board prepares the module again, and an offline render changes the way the
// page says.
TEST(TweakModuleBoards, Amp01PagesChangeTheSound) {
    vlxmod::Owner<float, 0> owner(44100);
    auto module = vlxmod::create(owner, "amp_01");
    ASSERT_TRUE(module);
    module->prepare();
    const std::vector<double> in = vlxmod::guitar(owner.rate(), 1.0);
    const size_t from = in.size() / 5;
    auto renderFresh = [&]() {
        module->unprepare();
        module->prepare();
        return vlxmod::render(*module, in);
    };
    tweakModuleDialog board(nullptr, module.get(), 10010, "Module Tweak GUI");
    auto first = [&](int type) {
        for (size_t i = 0; i < board.tweakList.size(); ++i)
            if (board.tweakList[i].type == type) return int(i);
        return -1;
    };

    // Tube page: "Attenuation (Att)" of the first preamp stage down to -24 dB, then "Apply".
    {
        const std::vector<double> before = renderFresh();
        const int i = first(TWEAK_TYPE_TUBE);
        ASSERT_GE(i, 0);
        TUBE_SET* rec = static_cast<TUBE_SET*>(board.tweakList[size_t(i)].record);
        PageCatcher catcher([&](wxDialog& d) {
            auto* p = dynamic_cast<TweakModuleTubeV2*>(&d);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->set, rec);
            moveSlider(p->attenuationSlider, -24);
            click(p, 10018);
        });
        board.openItem(i);
        EXPECT_FLOAT_EQ(rec->attenuationDb.raw(), -24);
        EXPECT_TRUE(module->isPrepared());
        const std::vector<double> after = vlxmod::render(*module, in);
        EXPECT_TRUE(vlxmod::allFinite(after));
        EXPECT_LT(rms(after, from), 0.8 * rms(before, from));
    }
    // The power stage's page as amp_01 publishes it: a push-pull pentode.
    {
        int power = -1;
        for (size_t i = 0; i < board.tweakList.size(); ++i)
            if (board.tweakList[i].type == TWEAK_TYPE_TUBE) power = int(i);
        bool shown = false;
        PageCatcher catcher([&](wxDialog& d) {
            auto* p = dynamic_cast<TweakModuleTubeV2*>(&d);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(p->pushPull->GetValue());
            EXPECT_TRUE(p->classSlider->IsEnabled());
            shown = saveWindowShot(&d, "tweak_tube_page_amp_01_power");
        });
        board.openItem(power);
        EXPECT_TRUE(shown);
    }
    // Tone-stack page: "No tonestack" changes the voicing.
    {
        const std::vector<double> before = renderFresh();
        const int i = first(TWEAK_TYPE_TONESTACK);
        ASSERT_GE(i, 0);
        TONESTACK_SET* rec = static_cast<TONESTACK_SET*>(board.tweakList[size_t(i)].record);
        const int was = rec->model.getNative();
        PageCatcher catcher([&](wxDialog& d) {
            auto* p = dynamic_cast<TweakModuleTonestack*>(&d);
            ASSERT_NE(p, nullptr);
            p->modelChoice->SetSelection(was == 9 ? 1 : 0);
            click(p, 10027);
        });
        board.openItem(i);
        EXPECT_NE(rec->model.getNative(), was);
        const std::vector<double> after = vlxmod::render(*module, in);
        double diff = 0;
        for (size_t k = from; k < in.size(); ++k) diff = std::max(diff, std::fabs(after[k] - before[k]));
        EXPECT_GT(diff, 0.05 * vlxmod::peak(before, from));
        EXPECT_GT(std::fabs(std::log(brightness(after, from) / brightness(before, from))), 0.05);
    }
    // Transformer page: the secondary low pass down to its minimum takes the treble.
    {
        const std::vector<double> before = renderFresh();
        const int i = first(TWEAK_TYPE_TRANSFORMER);
        ASSERT_GE(i, 0);
        PageCatcher catcher([&](wxDialog& d) {
            auto* p = dynamic_cast<TweakModuleTransformer*>(&d);
            ASSERT_NE(p, nullptr);
            moveSlider(p->secondarySlider, 3000);
        });
        board.openItem(i);
        const std::vector<double> after = vlxmod::render(*module, in);
        EXPECT_LT(treble(after, from, owner.rate()), 0.25 * treble(before, from, owner.rate()));
    }
    // Power-supply page: a sagging supply drained hard lowers the level under load.
    {
        const std::vector<double> before = renderFresh();
        const int i = first(TWEAK_TYPE_POWER_SUPPLY);
        ASSERT_GE(i, 0);
        RECTIFIER_SET* rec = static_cast<RECTIFIER_SET*>(board.tweakList[size_t(i)].record);
        PageCatcher catcher([&](wxDialog& d) {
            auto* p = dynamic_cast<TweakModulePowerSupply*>(&d);
            ASSERT_NE(p, nullptr);
            choose(p->templateChoice, 3);  // "Diode sagging"
            moveSlider(p->drainSlider, 0.5f);
            moveSlider(p->influenceSlider, 1.0f);
        });
        board.openItem(i);
        EXPECT_EQ(rec->type.getNative(), 3);
        EXPECT_FLOAT_EQ(rec->drainAmount.raw(), 0.5f);
        const std::vector<double> after = vlxmod::render(*module, in);
        EXPECT_TRUE(vlxmod::allFinite(after));
        EXPECT_GT(std::fabs(rms(after, from) / rms(before, from) - 1), 0.02);
    }
    module->unprepare();
}

// An amplifier prepared a moment ago is still settling from rest; the response
// page reads then what it reads after seconds of silence. (Unsettled, the
// settling read as a hump of 30 to 60 dB below 100 Hz; what remains is the
// high-gain heads' own small dependence on their state at the impulse.)
TEST(TweakModuleResponse, FreshAmplifierReadsAsASettledOne) {
    for (const char* id : {"amp_ostrelDrovan", "amp_ostrelDrovanplus", "amp_01"}) {
        SCOPED_TRACE(id);
        vlxmod::Owner<float, 0> owner(48000);
        auto module = vlxmod::create(owner, id);
        ASSERT_TRUE(module);
        module->prepare();
        tweakResponse fresh, settled;
        {
            tweakSkipGuard skip(module.get());
            ASSERT_TRUE(tweakMeasureImpulse(module.get(), fresh));
        }
        vlxmod::render(*module, std::vector<double>(48000 * 8, 0.0), 256, 2);
        {
            tweakSkipGuard skip(module.get());
            ASSERT_TRUE(tweakMeasureImpulse(module.get(), settled));
        }
        double worst = 0;
        for (int k = 0; k < tweakSpectrumBins; ++k) {
            const double hz = k * 48000.0 / tweakSpectrumSize;
            if (hz < 20.0 || hz > 20000.0 || settled.level[k] < settled.maxL - 60.0f) continue;
            worst = std::max(worst, double(std::fabs(fresh.level[k] - settled.level[k])));
        }
        EXPECT_LT(worst, 3.0);
        module->unprepare();
    }
}

namespace {

// Levels of the bands 20-50 Hz, 50-100 Hz and 1.6-3.2 kHz relative to 200-400 Hz,
// from per-bin power gains of the 8192-point analysis.
std::vector<double> bandsAgainstTheMids(const std::vector<double>& power, double rate) {
    const double edges[4][2] = {{20, 50}, {50, 100}, {1600, 3200}, {200, 400}};
    double level[4];
    for (int b = 0; b < 4; ++b) {
        double sum = 0;
        int n = 0;
        for (size_t k = 0; k < power.size(); ++k) {
            const double hz = double(k) * rate / tweakSpectrumSize;
            if (hz < edges[b][0] || hz >= edges[b][1]) continue;
            sum += power[k];
            ++n;
        }
        level[b] = 10 * std::log10(sum / n);
    }
    return {level[0] - level[3], level[1] - level[3], level[2] - level[3]};
}

// Pink noise (white noise through a sum of first-order low passes) at an RMS of `level`.
std::vector<double> pinkNoise(size_t n, double level) {
    std::mt19937 random(58);
    std::normal_distribution<double> white(0.0, 1.0);
    double b[7] = {};
    std::vector<double> x(n);
    for (double& v : x) {
        const double w = white(random);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        v = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
    }
    double s = 0;
    for (double v : x) s += v * v;
    const double g = level / std::sqrt(s / double(n));
    for (double& v : x) v *= g;
    return x;
}

// Per-bin power gain for pink noise after eight seconds of silence: output over
// input power, each summed over Hann-windowed segments overlapping by half.
std::vector<double> pinkNoiseGain(qwxcModuleCore<float, 0>& module, double level) {
    const int N = tweakSpectrumSize;
    const double rate = module.getSampleRate();
    vlxmod::render(module, std::vector<double>(size_t(rate * 8), 0.0), 256, 2);
    const std::vector<double> in = pinkNoise(size_t(N) * 40, level);
    const std::vector<double> out = vlxmod::render(module, in, 256, 2);
    std::vector<double> inPower(N / 2, 0.0), outPower(N / 2, 0.0), a(N), re(N / 2), im(N / 2);
    // The first two segments' worth is left to the filters' start.
    for (size_t at = size_t(N) * 2; at + size_t(N) <= in.size(); at += size_t(N / 2)) {
        for (const auto& [signal, power] : {std::pair(&in, &inPower), std::pair(&out, &outPower)}) {
            for (int i = 0; i < N; ++i) a[i] = (*signal)[at + size_t(i)] * (0.5 - 0.5 * std::cos(2 * M_PI * i / N));
            EXPECT_TRUE(qwxRealSpectrum(a.data(), N, re.data(), im.data()));
            for (int k = 0; k < N / 2; ++k) (*power)[k] += re[k] * re[k] + im[k] * im[k];
        }
    }
    for (int k = 0; k < N / 2; ++k) outPower[k] /= inPower[k];
    return outPower;
}

}  // namespace

// The Response page of a fresh product amplifier reads, band by band against
// 200-400 Hz, what pink noise at -60 dBFS through a fresh instance of the same
// setting measures. (At an impulse of 0.01 the lead channel's 20-50 Hz read 16 dB
// high.)
TEST(TweakModuleResponse, ProductAmplifiersReadAsPinkNoiseMeasuresThem) {
    const struct {
        const char* id;
        bool rhythm;
        const char* shot;
    } cases[] = {{"amp_ostrelDrovan", false, "response_page_amp_ostrelDrovan_lead"},
                 {"amp_ostrelDrovan", true, nullptr},
                 {"amp_01", false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.rhythm ? " rhythm" : ""));
        auto make = [&](vlxmod::Owner<float, 0>& owner) {
            auto m = vlxmod::create(owner, c.id);
            if (m && c.rhythm) m->paramToCore(180, true);
            if (m) m->prepare();
            return m;
        };
        vlxmod::Owner<float, 0> pageOwner(48000), noiseOwner(48000);
        auto measured = make(pageOwner), played = make(noiseOwner);
        ASSERT_TRUE(measured && played);
        const double rate = measured->getSampleRate();
        TweakModuleFrequencyResponse page(nullptr, -1, "Frequency response");
        page.set(measured.get());
        const DATA_HOLD& L = page.graph->m_data[0];
        ASSERT_EQ(L.count, tweakSpectrumBins);
        std::vector<double> pagePower(tweakSpectrumBins);
        for (int k = 0; k < tweakSpectrumBins; ++k) pagePower[size_t(k)] = std::pow(10.0, L.values[k] / 10.0);
        const std::vector<double> read = bandsAgainstTheMids(pagePower, rate);
        const std::vector<double> heard = bandsAgainstTheMids(pinkNoiseGain(*played, 0.001), rate);
        for (size_t b = 0; b < read.size(); ++b) EXPECT_NEAR(read[b], heard[b], 3.0) << "band " << b;
        if (c.shot) {
            EXPECT_TRUE(saveWindowShot(&page, c.shot));
        }
        measured->unprepare();
        played->unprepare();
    }
}
