// The power-supply, tone-stack and transformer pages: what binding writes back,
// what each control writes, and that closing keeps every change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PageDrive.h"
#include "TweakTestModule.h"
#include "qwxMessage/qwxLog.h"
#include "qwxModeling/tweakCircuitPages.h"
#include "tests/support/LogCapture.h"

using namespace tweaktest;

namespace {

// Edits circuit records through their dialogs and checks the stored fields, and in places the raw
// bytes, after each step. Binding with setStruct may itself rewrite a record: the supply and
// transformer pages bring its numbers into range at once and then store each control as it moves.
// The tone-stack page stores its list choice when it is left, by Done or the close box. Records
// are declared before their pages because the pages write into them directly. The bytes helper
// takes snapshots that show which part of a record a page touched.
template <typename R>
std::vector<unsigned char> bytes(const R& r) {
    // Any object may be read as unsigned char, padding included, so a comparison of two snapshots
    // also notices writes outside the named fields.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&r);
    return std::vector<unsigned char>(p, p + sizeof r);
}

void closeBox(wxDialog& page) {
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, page.GetId());
    close.SetEventObject(&page);
    page.GetEventHandler()->ProcessEvent(close);
}

}  // namespace

// ---- power supply

TEST(TweakSupplyPage, BindingNormalisesTheRecord) {
    // The ideal supply (type 0) has its drain of 0 raised to 0.005 and its charge of 1.0 cut to
    // 0.0008, and all four sliders are disabled. Capacitor values of 0.5 and NAN both become 15,
    // while 45 stops at 30. With the influence switch off, the stored 0.9 is replaced by 0.25 and
    // the switch is turned on.
    const struct {
        int type;
        float drain, charge, capacitor, influence;
        bool influenceSwitch;
        float drainAfter, chargeAfter, capacitorAfter, influenceAfter;
        bool slidersOn;
    } cases[] = {
        // the ideal supply's own figures lie outside the sliders' ranges
        {0, 0, 1.0f, 15, 0.1f, true, 0.005f, 0.0008f, 15, 0.1f, false},
        {1, 0.025f, 0.0002f, 0.5f, 0.1f, true, 0.025f, 0.0002f, 15, 0.1f, true},
        {2, 0.01f, 0.0002f, 45, 1.7f, true, 0.01f, 0.0002f, 30, 1.0f, true},
        {3, 0.04f, 0.0008f, NAN, 0.9f, false, 0.04f, 0.0008f, 15, 0.25f, true},
    };
    for (const auto& c : cases) {
        RECTIFIER_SET rec;
        rec.type = c.type;
        rec.drainAmount = c.drain;
        rec.chargeSpeed = c.charge;
        rec.capacitor = c.capacitor;
        rec.influence = c.influence;
        rec.enabled = c.influenceSwitch;
        TweakModulePowerSupply page(nullptr, -1, "Power supply");
        page.setStruct(&rec);
        EXPECT_EQ(page.templateChoice->GetSelection(), c.type);
        EXPECT_FLOAT_EQ(rec.drainAmount.raw(), c.drainAfter) << c.type;
        EXPECT_FLOAT_EQ(rec.chargeSpeed.raw(), c.chargeAfter) << c.type;
        EXPECT_FLOAT_EQ(rec.capacitor.raw(), c.capacitorAfter) << c.type;
        EXPECT_FLOAT_EQ(rec.influence.raw(), c.influenceAfter) << c.type;
        // stored() gives the raw number, and 2006 is what a true flag holds. The last row starts
        // with false, so there the page itself must have set it.
        EXPECT_EQ(rec.enabled.stored(), 2006) << c.type;  // the influence switch
        for (qwxSlider* s : {page.drainSlider, page.chargeSlider, page.capacitorSlider, page.influenceSlider})
            EXPECT_EQ(s->IsEnabled(), c.slidersOn) << c.type << " " << s->GetId();
        if (c.type == 1) saveWindowShot(&page, "tweak_supply_page");
    }
}

TEST(TweakSupplyPage, TemplatesRewriteTheRecordAndClosingKeepsEdits) {
    // Every field starts away from template 1's figures, so each check below fails if the template
    // leaves its field alone. The reserved slot belongs to no control and must keep its 77.
    RECTIFIER_SET rec;
    rec.type = 4;
    rec.reservedFlag = true;  // start charged
    rec.drainAmount = 0.3f;
    rec.chargeSpeed = 0.0005f;
    rec.capacitor = 22;
    rec.enabled = true;
    rec.influence = 0.6f;
    rec.reserved[3] = 77;
    TweakModulePowerSupply page(nullptr, -1, "Power supply");
    page.setStruct(&rec);
    // The choice rewrites the record at once; no Done is pressed before the checks.
    choose(page.templateChoice, 1);  // "Tube sagging"
    EXPECT_EQ(rec.type.getNative(), 1);
    EXPECT_EQ(rec.reservedFlag.stored(), 0);  // every template leaves the supply uncharged
    EXPECT_FLOAT_EQ(rec.drainAmount.raw(), 0.025f);
    EXPECT_FLOAT_EQ(rec.chargeSpeed.raw(), 0.0002f);
    EXPECT_FLOAT_EQ(rec.capacitor.raw(), 15);
    EXPECT_EQ(rec.enabled.stored(), 2006);
    EXPECT_FLOAT_EQ(rec.influence.raw(), 0.1f);
    EXPECT_EQ(rec.reserved[3].getNative(), 77);
    EXPECT_TRUE(page.drainSlider->IsEnabled());
    // "Ideal power supply": its drain and charge are clamped into the sliders, which it ignores.
    choose(page.templateChoice, 0);
    EXPECT_FLOAT_EQ(rec.drainAmount.raw(), 0.005f);
    EXPECT_FLOAT_EQ(rec.chargeSpeed.raw(), 0.0008f);
    EXPECT_FALSE(page.influenceSlider->IsEnabled());
    // Leaves the ideal supply first, because its sliders are disabled.
    choose(page.templateChoice, 3);
    moveSlider(page.influenceSlider, 0.7f);
    // A drain of 1.0 lies past the slider's end and is stored as 0.5.
    moveSlider(page.drainSlider, 1.0f);
    closeBox(page);
    EXPECT_FLOAT_EQ(rec.influence.raw(), 0.7f);
    EXPECT_FLOAT_EQ(rec.drainAmount.raw(), 0.5f);
}

// ---- tone stack

TEST(TweakTonestackPage, ListsTheModelsAndStoresTheChosenId) {
    TONESTACK_SET rec;
    // A nonzero fill makes stray writes visible, even those that write zeros. The model is set
    // afterwards to 9, the id behind list position 0.
    std::memset(static_cast<void*>(&rec), 0xA5, sizeof rec);
    rec.model = 9;
    const std::vector<unsigned char> before = bytes(rec);
    TweakModuleTonestack page(nullptr, -1, "Tonestack");
    page.setStruct(&rec);
    ASSERT_EQ(page.modelChoice->GetCount(), 22u);
    EXPECT_EQ(page.modelChoice->GetSelection(), 0);
    EXPECT_EQ(page.modelChoice->GetString(0), "No tonestack");
    EXPECT_EQ(page.modelChoice->GetString(5), "Flathill \"Orange\"");
    click(&page, 10027);  // Done without a choice keeps the model
    EXPECT_EQ(bytes(rec), before);
    // List order and stored ids differ: position 8 stores 2 and position 3 stores 7. A page that
    // stored the position itself would fail every pick.
    const struct {
        int position, id;
    } picks[] = {{8, 2}, {21, 22}, {1, 0}, {3, 7}};
    for (const auto& p : picks) {
        // SetSelection sends no event, so it is the Done click that has to read the list and store
        // the id.
        page.modelChoice->SetSelection(p.position);
        click(&page, 10027);
        EXPECT_EQ(rec.model.getNative(), p.id) << p.position;
    }
    // Only the model's four bytes ever change.
    std::vector<unsigned char> after = bytes(rec);
    // The model occupies bytes 16 to 19; everything before and after must still hold the fill.
    for (size_t i = 0; i < after.size(); ++i)
        if (i < 16 || i >= 20) {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    saveWindowShot(&page, "tweak_tonestack_page");
}

TEST(TweakTonestackPage, CloseBoxAndEscapeStoreTheChoiceAndNoChoiceKeepsTheModel) {
    TONESTACK_SET rec;
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    rec.model = 0;
    {
        TweakModuleTonestack page(nullptr, -1, "Tonestack");
        page.setStruct(&rec);
        EXPECT_EQ(page.modelChoice->GetSelection(), 1);  // "British"
        page.modelChoice->SetSelection(8);               // "Sher'ff"
        closeBox(page);
        EXPECT_EQ(rec.model.getNative(), 2);
        // wxWidgets turns Escape into a click on the button with this id, so Escape takes the same
        // path as Done.
        EXPECT_EQ(page.GetEscapeId(), 10027);  // Escape presses "Done"
    }
    // A damaged id has no entry: leaving the page keeps it instead of writing 0.
    rec.model = 21;
    TweakModuleTonestack page(nullptr, -1, "Tonestack");
    page.setStruct(&rec);
    EXPECT_EQ(page.modelChoice->GetSelection(), wxNOT_FOUND);
    // Both ways out are tried on one page, since each has to cope with an empty selection.
    closeBox(page);
    click(&page, 10027);
    EXPECT_EQ(rec.model.getNative(), 21);
}

// ---- transformer

TEST(TweakTransformerPage, OldRecordsGetTheirMatchingCoefficient) {
    // A matching of 0 or below counts as not set and is worked out from the number in the type
    // field: 1 gives 0.317, 10 gives 0.70 and 61 gives 1.0, while 0, 3 and -1 give 0.5. A positive
    // value such as 0.3 is kept. Only the row with -1 logs a NAN.
    const struct {
        int n;
        float matching;
        float want;
        const char* word;
        int nanLogs;
    } cases[] = {
        {3, -1.0f, 0.5f, "Matched", 0},      {0, -1.0f, 0.5f, "Matched", 0},
        {-1, 0.0f, 0.5f, "Matched", 1},      {1, -1.0f, 0.31689796f, "Crunch", 0},
        {2, -1.0f, 0.43242249f, "Undermatched", 0}, {10, -1.0f, 0.70066214f, "Solid", 0},
        {30, -1.0f, 0.8837642f, "Transparent", 0}, {61, -1.0f, 1.0f, "Transparent", 0},
        {3, 0.3f, 0.3f, "Crunch", 0},
    };
    for (const auto& c : cases) {
        TRANSFORMER_SET rec;
        // The template fills the fields a row does not set, so only type and matching vary between
        // cases.
        qwxcTransformer<float, 0>::loadTemplate(3, rec);
        rec.type = c.n;
        rec.matching = c.matching;
        vlxtest::LogRecorder log;
        TweakModuleTransformer page(nullptr, -1, "Audio transformer");
        page.setStruct(&rec);
        EXPECT_NEAR(rec.matching.raw(), c.want, 2e-7f) << c.n;
        EXPECT_EQ(rec.type.getNative(), c.n);
        // The word is part of the slider's printf format, so it has to be rebuilt whenever the
        // value moves into another band.
        EXPECT_EQ(page.matchingSlider->m_sValuePrintf, wxString("(") + c.word + ") %0.2f") << c.n;
        EXPECT_EQ(log.count(TKL_LOG_BUG, "Number was NAN"), c.nanLogs) << c.n;
        if (c.n == 3 && c.matching < 0) saveWindowShot(&page, "tweak_transformer_page");
    }
}

TEST(TweakTransformerPage, BindingClampsAndEachSliderWritesItsField) {
    TRANSFORMER_SET rec;
    qwxcTransformer<float, 0>::loadTemplate(3, rec);
    // Two frequencies start outside their sliders and end at the limits, 5 and 30000. A flux
    // leakage of exactly 0 becomes 0.0003, whereas the small positive 0.00005 in the second record
    // is only raised to 0.0001.
    rec.primaryHighPass = 2.0f;
    rec.secondaryLowPass = 40000.0f;
    rec.fluxLeakage = 0.0f;
    rec.reserved[5] = 9;
    TweakModuleTransformer page(nullptr, -1, "Audio transformer");
    page.setStruct(&rec);
    EXPECT_FLOAT_EQ(rec.primaryHighPass.raw(), 5);
    EXPECT_FLOAT_EQ(rec.secondaryLowPass.raw(), 30000);
    EXPECT_FLOAT_EQ(rec.fluxLeakage.raw(), 0.0003f);
    TRANSFORMER_SET small = rec;
    small.fluxLeakage = 0.00005f;
    TweakModuleTransformer other(nullptr, -1, "Audio transformer");
    other.setStruct(&small);
    EXPECT_FLOAT_EQ(small.fluxLeakage.raw(), 0.0001f);

    // Taken after binding, so the clamping above does not count as a change. Moving the direct
    // slider may touch bytes 12 to 15 alone.
    const std::vector<unsigned char> before = bytes(rec);
    moveSlider(page.directSlider, 0.2f);
    std::vector<unsigned char> after = bytes(rec);
    for (size_t i = 0; i < after.size(); ++i)
        if (i < 12 || i >= 16) {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    EXPECT_EQ(page.matchingSlider->m_sValuePrintf, "(Matched) %0.2f");
    // A band includes its lower edge: 0.14 is still "Dropout", but 0.15 is "Breakup". The values
    // jump up and down so that the word must follow in both directions.
    const struct {
        float v;
        const char* word;
    } words[] = {{0.14f, "Dropout"}, {0.15f, "Breakup"}, {0.35f, "Crunch"}, {0.55f, "Overmatched"},
                 {0.85f, "Transparent"}, {0.01f, "Dropout"}, {1.0f, "Transparent"}, {0.6f, "Overmatched"}};
    for (const auto& w : words) {
        moveSlider(page.matchingSlider, w.v);
        EXPECT_EQ(page.matchingSlider->m_sValuePrintf, wxString("(") + w.word + ") %0.2f") << w.v;
        EXPECT_FLOAT_EQ(rec.matching.raw(), w.v);
    }
    moveSlider(page.secondarySlider, 4000);
    closeBox(page);
    EXPECT_FLOAT_EQ(rec.secondaryLowPass.raw(), 4000);
    EXPECT_EQ(rec.reserved[5].getNative(), 9);
}
