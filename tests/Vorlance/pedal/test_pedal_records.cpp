// The pedals' shape and records: identity and registry rows, named defaults at
// their offsets, both engines' images, round trips, resets that keep the words no
// default names, and the tweak lists.
#include <algorithm>

#include "tests/Vorlance/pedal/PedalTestSupport.h"

using namespace amptest;
using namespace pedaltest;
using namespace vlxmod;

namespace {

// One row serves both the defaults test and the round trip. Bytes that are neither named in the
// defaults nor in the reserved tail are covered only where whole images are compared.
struct RecordCase {
    const char* id;
    int size;
    std::vector<Field> defaults;
    int reservedFrom;  // the record's trailing reserved words
};

// A filter record's five leading fields.
std::vector<Field> filterAt(int at, double freq, double dB, double Q, double gainDB, int type) {
    // These fields fill 20 bytes, while neighbouring filter records start 36 bytes apart (40, 76,
    // 112), so the last 16 bytes of each are not checked here. The type passes through double
    // because a Field holds its value that way; the kind 'i' marks it as an integer word.
    return {{at, 'f', freq}, {at + 4, 'f', dB}, {at + 8, 'f', Q}, {at + 12, 'f', gainDB}, {at + 16, 'i', double(type)}};
}

// Offsets are absolute within the pedal's record, so the order of the parts does not matter.
std::vector<Field> join(std::initializer_list<std::vector<Field>> parts) {
    std::vector<Field> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Tube records: template type, supply volts, clip softness, attenuation.
std::vector<Field> tubeAt(int at, int type, double attenuation) {
    // Names four words of a record that spans 180 bytes, as the starts 460, 640 and 820 show; the
    // other words are not checked by value.
    return {{at, 'i', double(type)}, {at + 40, 'f', 50}, {at + 84, 'f', 1}, {at + 116, 'f', attenuation}};
}

// Built once on the first call and kept for the whole run, so the references handed to the tests
// stay valid.
const std::vector<RecordCase>& records() {
    static const std::vector<RecordCase> list = {
        {"ped_tkl01", 1144,
         join({filterAt(0, 723, 0, 0.5, 0, 5), {{36, 'f', 3}}, filterAt(40, 2323, 0, 0.25, 0, 1),
               filterAt(76, 5, 0, 0.5, 0, 5), filterAt(112, 2340, 4, 0.25, 0, 1),
               {{148, 'f', 5}, {152, 'f', 5}, {156, 'f', 5}, {164, 'i', 3}, {296, 'f', 0}},
               {{300, 'f', 1.5}, {304, 'f', 0.5}, {308, 'i', 2}, {376, 'f', 4.5}, {380, 'f', 0.5}, {384, 'i', 0}},
               {{452, 'f', 2}, {456, 'f', 0.5}}, tubeAt(460, 2, -6), tubeAt(640, 2, -3), tubeAt(820, 1, -7),
               {{1000, 'f', 0}, {1004, 'f', 0.5}, {1008, 'i', 1}, {1076, 'f', 100}}}),
         1080},
        {"ped_tkl03", 152, {{0, 'f', 3}, {4, 'f', 0}, {8, 'f', 0}, {12, 'f', 5}, {16, 'f', 100}, {20, 'f', 0}}, 24},
        {"ped_tkl04", 148, {{0, 'f', 3}, {4, 'f', 3}, {8, 'f', 100}, {12, 'f', 0}, {16, 'f', -0.5}}, 20},
        {"ped_guvnor", 404,
         join({filterAt(0, 723, 0, 0.5, 0, 5), {{36, 'f', 3}}, filterAt(40, 1023, 0, 0.5, 0, 4),
               filterAt(76, 100, 0, 0.5, 0, 5), filterAt(112, 190, 0, 0.5, 0, 2), filterAt(148, 783, 0, 0.5, 0, 5),
               {{184, 'f', 5}, {188, 'f', 5}, {192, 'f', 5}, {200, 'i', 2}, {332, 'f', 0}, {336, 'f', 100}}}),
         340},
        {"ped_screamer", 92,
         {{0, 'f', 2}, {4, 'f', 5}, {8, 'f', 0}, {12, 'i', 0}, {16, 'f', 100}, {20, 'f', 0}, {24, 'f', 0}}, 28},
        {"treblebooster", 76, {{0, 'f', 5}, {4, 'f', 5}, {8, 'f', 5}}, 12},
    };
    return list;
}

TEST(PedalShape, IdentityAndRegistryRows) {
    for (const char* id : kPedals) {
        const MODULE_CORE_INFO* e = entry(id);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->category, VLX_CATEGORY_STOMPBOXES) << id;
        EXPECT_TRUE(e->userSelectable) << id;
        Owner<float, 0> f(48000);
        Owner<double, 1> d(48000);
        auto a = create(f, id);
        auto b = create(d, id);
        // Stops the test if either engine has no such module, since both pointers are dereferenced
        // below.
        ASSERT_TRUE(a && b) << id;
        EXPECT_STREQ(a->getName(), id);
        EXPECT_EQ(a->getCategory(), 5) << id;
        EXPECT_EQ(b->getCategory(), 5) << id;
        EXPECT_EQ(a->getCurrentProcessingChannels(), 1) << id;
        // The record's size must not depend on the engine's number type, or a preset saved by one
        // engine would not fit the other.
        EXPECT_EQ(a->OnGetPresetSize(), b->OnGetPresetSize()) << id;
    }
    // A registration function appends its one row and touches nothing else.
    qwxModuleCoreList list;
    amp_01_register(list);
    // Copied as text before the second registration, so the comparison holds even if appending
    // moves the rows.
    const std::string first = list[0].moduleId;
    ped_screamer_register(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::string(list[0].moduleId), first);
    EXPECT_EQ(std::string(list[1].moduleId), "ped_screamer");
    EXPECT_EQ(list[1].category, 5);
}

// Returns a copy of the bytes, since the module and its owner are gone when the function ends.
template <typename T, int k>
std::vector<unsigned char> freshImage(const char* id, bool prepared) {
    Owner<T, k> owner(44100);
    auto m = create(owner, id);
    if (prepared) m->prepare();
    return recordBytes(*m);
}

TEST(PedalRecords, DefaultsAtTheirOffsetsInBothEnginesAndAfterPreparation) {
    for (const RecordCase& r : records()) {
        SCOPED_TRACE(r.id);
        const auto fresh = freshImage<float, 0>(r.id, false);
        // Fatal on purpose: the checks that follow read at fixed offsets and need an image of the
        // full size.
        ASSERT_EQ(int(fresh.size()), r.size);
        expectFields(fresh, r.defaults);
        expectZero(fresh, r.reservedFrom, r.size);
        // The extra parentheses keep the macro from splitting its argument at the comma of the
        // template list.
        EXPECT_EQ((freshImage<double, 1>(r.id, false)), fresh) << "the mix-down engine holds the same record";
        // The sanitised write-back at preparation leaves a default record as it was.
        EXPECT_EQ((freshImage<float, 0>(r.id, true)), fresh);
        EXPECT_EQ((freshImage<double, 1>(r.id, true)), fresh);
    }
}

// Bytes no default names survive a reset; a block of the record's size comes back
// byte for byte; a second reset changes nothing.
template <typename T, int k>
void roundTripAndReset(const RecordCase& r) {
    Owner<T, k> owner(48000);
    auto m = create(owner, r.id);
    const auto defaults = recordBytes(*m);
    std::vector<unsigned char> block = defaults;
    // Gives nonzero bytes from 0x40 to 0x46 that differ from their neighbours, so a cleared or
    // shifted tail shows up.
    for (int i = r.reservedFrom; i < r.size; ++i) block[size_t(i)] = (unsigned char)(0x40 + i % 7);
    // Overwrites the float fields only, as the four bytes are 3.0 in little-endian order; integer
    // fields keep their defaults. A field whose default is already 3 does not change, so it cannot
    // show whether the reset restored it.
    for (const Field& f : r.defaults)
        if (f.kind == 'f')
            std::memcpy(&block[size_t(f.offset)], "\x00\x00\x40\x40", 4);  // 3.0, past some knobs' ranges
    // The module has not been prepared, so nothing is written back and even values past a knob's
    // range must stay in the record as given.
    ASSERT_EQ(m->OnSetPreset(reinterpret_cast<char*>(block.data()), int(block.size())), 1);
    EXPECT_EQ(recordBytes(*m), block);
    // The caller owns each returned array. Both are alive at once, so different addresses prove
    // that they are separate buffers.
    std::unique_ptr<char[]> a(m->OnGetPreset()), b(m->OnGetPreset());
    EXPECT_NE(a.get(), b.get()) << "a new copy each time";
    EXPECT_EQ(std::memcmp(a.get(), b.get(), size_t(r.size)), 0);

    m->resetPreset();
    auto reset = recordBytes(*m);
    expectFields(reset, r.defaults);
    // The tail must still hold the filler from the block, not the zeros of a new record, so a
    // reset may not clear the whole record first.
    for (int i = r.reservedFrom; i < r.size; ++i) EXPECT_EQ(reset[size_t(i)], block[size_t(i)]) << "byte " << i;
    m->resetPreset();
    EXPECT_EQ(recordBytes(*m), reset);
}

TEST(PedalRecords, RoundTripAndResetKeepWordsNoDefaultNames) {
    for (const RecordCase& r : records()) {
        SCOPED_TRACE(r.id);
        roundTripAndReset<float, 0>(r);
        roundTripAndReset<double, 1>(r);
    }
}

TEST(PedalRecords, TubeRecordsAreRewrittenWholeByAReset) {
    Owner<float, 0> owner(48000);
    auto m = make<ped_tkl01, float, 0>(owner);
    const auto defaults = recordBytes(*m);
    // Changes a named tube word, a reserved tube word and a reserved filter word. The reset must
    // restore the first two, because a tube record is replaced as a whole, and leave the third,
    // because a filter record is reset field by field.
    m->preset.inputTubeSet.rk = 123.0f;
    m->preset.distortionTubeSet2.reservedFloats[2] = 9.0f;
    m->preset.filterSet1.reserved[1] = 77;
    m->resetPreset();
    const auto reset = recordBytes(*m);
    EXPECT_EQ(std::vector<int>{int(offsetof(PRESET_PED_TKL01, filterSet1.reserved[1]))}, differingWords(defaults, reset))
        << "only the filter record's reserved word keeps its content";
}

TEST(PedalTweaks, TubeOverdriveListsTenItemsWithThePostFilterItEdits) {
    Owner<float, 0> owner(48000);
    auto m = make<ped_tkl01, float, 0>(owner);
    m->prepare();
    // Must be a reference: the list is compared by address, and each editable item has to point
    // into the module's own record, not at a copy. The item numbers run from 1 and count the
    // pictures too.
    PRESET_PED_TKL01& p = m->preset;
    const int tube = TWEAK_TYPE_TUBE, pic = TWEAK_TYPE_PICTURE;
    expectTweakList(*m, {{tube, "tweak_tube_v2.png", "Input stage tube", 1, &p.inputTubeSet, tubeMeter(m->inputTube)},
                         {pic, "tweak_arrow_right.png", nullptr, 2, nullptr, nullptr},
                         {pic, "tweak_gain.png", nullptr, 3, nullptr, nullptr},
                         {pic, "tweak_arrow_right.png", nullptr, 4, nullptr, nullptr},
                         {tube, "tweak_tube_v2.png", "Distortion stage tube", 5, &p.distortionTubeSet1,
                          tubeMeter(m->distortionTube1)},
                         {tube, "tweak_tube_v2.png", "Distortion stage tube", 6, &p.distortionTubeSet2,
                          tubeMeter(m->distortionTube2)},
                         {pic, "tweak_arrow_right.png", nullptr, 7, nullptr, nullptr},
                         {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 8, &p.tonestackSet, nullptr},
                         {pic, "tweak_arrow_right.png", nullptr, 9, nullptr, nullptr},
                         {TWEAK_TYPE_GENFILTER, "tweak_genfilter.png", "Post filter", 10, &p.postFilterSet,
                          &m->postFilter}});
    // The section the item shows is the one built from the record it edits.
    EXPECT_FLOAT_EQ(float(m->postFilter.freq), 2340.0f);
    // The defaults of the filter record at offset 112 are 2340 Hz, 4 dB and type 1, so these
    // values show that the post filter was built from that record and not from one of the other
    // filter records.
    EXPECT_FLOAT_EQ(float(m->postFilter.dB), 4.0f);
    EXPECT_EQ(m->postFilter.type, 1);
}

// The stage 1 pre-shape filter runs its first-order section only: its page's low
// corners keep the corner asked, prepared and retuned by the page.
template <typename T, int k>
void preShapeKeepsItsCorner() {
    for (const auto& row : kFirstOrderPageCorners) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << ", " << row.freq << " Hz, engine " << k);
        Owner<T, k> owner(96000);
        auto m = make<ped_guvnor, T, k>(owner);
        // The record is edited before prepare(), which builds the filter from it; the reference
        // filter is then made from the same record at the owner's rate.
        GENFILTER_SET& r = m->preset.preShapeSet;
        r.freq = row.freq, r.dB = row.dB, r.Q = 0.7f, r.type = row.type;
        m->prepare();
        qwxcGenfilter<T, k> asked = askedFilter<T, k>(r, owner.rate());
        expectSameFirstOrder(m->preShapeFilter, asked);
        // Both filters get the same new corner, 1.5 times the first, so 100 Hz would become 150.
        // The comparison before this line separates a fault in preparation from one in retuning.
        m->preShapeFilter.setFreq(T(1.5f * row.freq));
        asked.setFreq(T(1.5f * row.freq));
        expectSameFirstOrder(m->preShapeFilter, asked);
    }
}

TEST(PedalTweaks, OverdrivesPreShapeFilterKeepsItsAskedCorner) {
    preShapeKeepsItsCorner<float, 0>();
    preShapeKeepsItsCorner<double, 1>();
}

TEST(PedalTweaks, OverdriveListsItsThreeEditableItems) {
    Owner<double, 1> owner(48000);
    auto m = make<ped_guvnor, double, 1>(owner);
    PRESET_PED_GUVNOR& p = m->preset;
    // This list comes from the double engine, so its filter items carry the _D type, where the
    // float list of ped_tkl01 has the plain one. The module is not prepared here, so the list and
    // its pointers must be available before preparation.
    expectTweakList(*m, {{TWEAK_TYPE_GENFILTER_D, "tweak_genfilter.png", "Stage 1 pre-shape filter", 1, &p.preShapeSet,
                          &m->preShapeFilter},
                         {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 2, nullptr, nullptr},
                         {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 3, &p.tonestackSet, nullptr},
                         {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 4, nullptr, nullptr},
                         {TWEAK_TYPE_GENFILTER_D, "tweak_genfilter.png", "Post filter", 5, &p.postSet, &m->postFilter}});
}

}  // namespace
