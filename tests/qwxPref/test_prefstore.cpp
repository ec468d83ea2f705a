// The store in memory: lookup, registration, limits, clamping and the lock.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "PrefTestUtil.h"
#include "tests/support/TestSupport.h"
#include "qwxPref/qwxPref.h"

using preftest::LogCapture;

namespace {

// Checks the preference store in memory: values go in through the typed set and register calls,
// come back through the typed getters, and the stored records are then inspected directly. Every
// test builds its own qwxPref, so no entry carries over between tests. entry() finds a record by
// name and type code and casts it without a check, so the type code passed in must belong to the
// record type named as the template argument. Tests that expect a correction or an error also
// count the captured log messages.
template <class T>
T* entry(qwxPref& p, const char* name, int type) {
    return static_cast<T*>(p.findEntry(name, type));
}

}  // namespace

// The same missing name is asked for in six types, and each getter hands back the fallback of its
// own call. With no file associated, save and load both report false.
TEST(PrefStore, StoreWithoutFileKeepsValues) {
    qwxPref p;
    EXPECT_EQ(p.getInt("a", 5), 5);
    EXPECT_EQ(p.getI64("a", -6), -6);
    EXPECT_EQ(p.getF32("a", 1.5f), 1.5f);
    EXPECT_EQ(p.getF64("a", 2.5), 2.5);
    EXPECT_TRUE(p.getBool("a", true));
    EXPECT_EQ(p.getString("a", "dflt"), "dflt");

    EXPECT_EQ(p.setInt("a", 7), 1);
    EXPECT_EQ(p.setString("s", "text"), 1);
    EXPECT_EQ(p.getInt("a", 5), 7);
    EXPECT_EQ(p.getString("s", ""), "text");
    EXPECT_FALSE(p.saveToFile());
    EXPECT_FALSE(p.loadFromFile());
    // The failed load must not have emptied the store: 7 is still there, not the fallback 5.
    EXPECT_EQ(p.getInt("a", 5), 7);
}

// The register calls return 1 when they create the entry and 0 when the name already exists with
// that type.
TEST(PrefStore, RegisterCreatesOnceThenRefreshesTextsAndLimits) {
    qwxPref p;
    EXPECT_EQ(p.registerInt("v", "Label", "Desc", 50, 2, 0, 100, 3, "hint"), 1);
    EXPECT_EQ(p.getInt("v", -1), 50);

    // Narrower limits clamp the stored value; the new default is ignored.
    EXPECT_EQ(p.registerInt("v", "New label", "New desc", 1, 9, 0, 10, 4, "h2"), 0);
    // The getter shows the value alone, so limits, group, mode and texts are read from the record.
    auto* e = entry<qwxPrefEntryInternalInt32>(p, "v", QWX_PREF_INT);
    ASSERT_NE(e, nullptr);
    // The stored 50 held in 0..10 gives 10; had the new default been taken, this would be 1.
    EXPECT_EQ(int(e->value), 10);
    EXPECT_EQ(int(e->minimum), 0);
    EXPECT_EQ(int(e->maximum), 10);
    EXPECT_EQ(int(e->group), 9);
    EXPECT_EQ(int(e->mode), 4);
    // The second argument is the field's width in bytes at four bytes a unit, so 256 means 64
    // units.
    EXPECT_EQ(storage2string(e->label, 256), "New label");
    EXPECT_EQ(storage2string(e->description, 1024), "New desc");
    EXPECT_EQ(storage2string(e->hint, 128), "h2");

    // Non-numeric types keep their stored value on re-registration.
    EXPECT_EQ(p.registerString("s", "", "", "first", 0, 1, ""), 1);
    EXPECT_EQ(p.registerString("s", "L", "", "second", 0, 1, ""), 0);
    EXPECT_EQ(p.getString("s", ""), "first");
    EXPECT_EQ(p.registerBool("b", "", "", true, 0, 1, ""), 1);
    EXPECT_EQ(p.registerBool("b", "", "", false, 0, 1, ""), 0);
    // The fallback is false, so true can come only from the first registration.
    EXPECT_TRUE(p.getBool("b", false));

    // A default outside its own limits is clamped on creation.
    EXPECT_EQ(p.registerF64("d", "", "", 7.0, 0, -1.0, 1.0, 1, ""), 1);
    // 7.0 lies above the range -1.0..1.0 and ends at the upper limit.
    EXPECT_EQ(p.getF64("d", 0), 1.0);
    EXPECT_EQ(p.registerI64("i", "", "", -7, 0, 0, 5, 1, ""), 1);
    // -7 is raised to the lower limit 0. The fallback 3 is inside the limits too, so a missing
    // entry would show up as 3.
    EXPECT_EQ(p.getI64("i", 3), 0);
}

TEST(PrefStore, SetClampsIntoRegisteredLimits) {
    qwxPref p;
    p.registerInt("i", "", "", 5, 0, 0, 10, 1, "");
    p.registerI64("l", "", "", 5, 0, -100, 100, 1, "");
    p.registerF32("f", "", "", 0.5f, 0, -1.0f, 1.0f, 1, "");
    p.registerF64("d", "", "", 0.5, 0, 0.0, 2.0, 1, "");

    struct Case {
        int in;
        int out;
    } ints[] = {{-5, 0}, {11, 10}, {4, 4}, {INT_MIN, 0}, {INT_MAX, 10}};
    // All cases go through one entry, so 4 must replace the 10 left by the case before it.
    for (const Case& c : ints) {
        p.setInt("i", c.in);
        EXPECT_EQ(p.getInt("i", -1), c.out) << c.in;
        // Looks past the getter: the number in the record itself must be within the limits.
        EXPECT_EQ(int(entry<qwxPrefEntryInternalInt32>(p, "i", QWX_PREF_INT)->value), c.out) << c.in;
    }
    p.setI64("l", INT64_MAX);
    EXPECT_EQ(p.getI64("l", 0), 100);
    p.setI64("l", -101);
    EXPECT_EQ(p.getI64("l", 0), -100);
    p.setF32("f", 3.0f);
    EXPECT_EQ(p.getF32("f", 0), 1.0f);
    p.setF32("f", -3.0f);
    EXPECT_EQ(p.getF32("f", 0), -1.0f);
    p.setF64("d", 1e300);
    EXPECT_EQ(p.getF64("d", 0), 2.0);
    // An infinite double is simply clamped to the lower limit, whereas an infinite float is first
    // replaced by 0.5.
    p.setF64("d", -HUGE_VAL);
    EXPECT_EQ(p.getF64("d", 0), 0.0);
}

// A set on a missing name creates an entry whose limits are the whole range of
// its type, so every value comes back as it was set.
TEST(PrefStore, SetOnMissingNameUsesTheTypesWholeRange) {
    qwxPref p;
    // The entry is created by INT_MIN and then overwritten. The fallback 1 is not among the
    // values, so getting 1 back would mean the entry was not found.
    for (int v : {INT_MIN, -1, 0, INT_MAX}) {
        p.setInt("i", v);
        EXPECT_EQ(p.getInt("i", 1), v);
    }
    for (int64_t v : {std::numeric_limits<int64_t>::min(), int64_t(1000000000000000000LL),
                      std::numeric_limits<int64_t>::max()}) {
        // A fresh store for each value makes every set a creating one, so the extremes are tried
        // as first values too.
        qwxPref q;
        q.setI64("l", v);
        EXPECT_EQ(q.getI64("l", 1), v);
    }
    // 1e-30f is tiny but still above FLT_MIN, about 1.2e-38, so it is a normal number and is not
    // flushed to zero.
    for (float v : {-1.0f, 0.0f, -FLT_MAX, FLT_MAX, 1e-30f}) {
        qwxPref q;
        q.setF32("f", v);
        EXPECT_EQ(q.getF32("f", 1), v);
    }
    for (double v : {0.0, -1.0, -DBL_MAX, DBL_MAX}) {
        qwxPref q;
        q.setF64("d", v);
        EXPECT_EQ(q.getF64("d", 1), v);
    }

    // The loops above put these three names into temporary stores, so p needs its own entries
    // before they are looked up.
    p.setI64("l", 0);
    p.setF32("f", 0);
    p.setF64("d", 0);
    auto* i = entry<qwxPrefEntryInternalInt32>(p, "i", QWX_PREF_INT);
    auto* l = entry<qwxPrefEntryInternalInt64>(p, "l", QWX_PREF_I64);
    auto* f = entry<qwxPrefEntryInternalF32>(p, "f", QWX_PREF_F32);
    auto* d = entry<qwxPrefEntryInternalF64>(p, "d", QWX_PREF_F64);
    ASSERT_TRUE(i && l && f && d);
    EXPECT_EQ(int(i->minimum), INT_MIN);
    EXPECT_EQ(int(i->maximum), INT_MAX);
    EXPECT_EQ(int64_t(l->minimum), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(int64_t(l->maximum), std::numeric_limits<int64_t>::max());
    // The lower limit is -FLT_MAX. FLT_MIN is the smallest positive normal number and as a limit
    // would push zero and all negatives up to it.
    EXPECT_EQ(float(f->minimum), -FLT_MAX);
    EXPECT_EQ(float(f->maximum), FLT_MAX);
    EXPECT_EQ(double(d->minimum), -DBL_MAX);
    EXPECT_EQ(double(d->maximum), DBL_MAX);
    // The casts to the common base let one loop read the fields that the four record types share.
    for (qwxPrefEntryInternal* e : {(qwxPrefEntryInternal*)i, (qwxPrefEntryInternal*)l,
                                    (qwxPrefEntryInternal*)f, (qwxPrefEntryInternal*)d}) {
        EXPECT_EQ(int(e->mode), QWX_PREF_MODE_SET);
        EXPECT_EQ(int(e->group), 0);
        EXPECT_EQ(storage2string(e->label, 256), "");
    }
}

TEST(PrefStore, FloatSettingsPassTheLoggingSanitiser) {
    LogCapture log;
    qwxPref p;
    // Infinity is sanitised before clamping: it becomes 0.5, which is inside -10..10. Clamping
    // first would have given 10.
    p.registerF32("f", "", "", std::numeric_limits<float>::infinity(), 0, -10.0f, 10.0f, 1, "");
    EXPECT_EQ(p.getF32("f", 0), 0.5f);
    EXPECT_EQ(log.count(TKL_LOG_BUG, "Number was not finite"), 1);

    // The entry already held 0.5, so the log count is what shows that this NaN was corrected anew.
    p.setF32("f", std::nanf(""));
    EXPECT_EQ(p.getF32("f", 0), 0.5f);
    EXPECT_EQ(log.count(TKL_LOG_BUG, "Number was NAN"), 1);

    // 1e-40f is below FLT_MIN and therefore denormal, so it is stored as 0; the fallback 1 tells
    // that apart from a missing entry.
    p.setF32("f", 1e-40f);
    EXPECT_EQ(p.getF32("f", 1), 0.0f);
    EXPECT_EQ(log.count(TKL_LOG_BUG, "Number was denormal"), 1);

    // A NaN limit reads as 0.5, so the value is held at or below it.
    p.registerF32("g", "", "", 3.0f, 0, -10.0f, std::nanf(""), 1, "");
    EXPECT_EQ(p.getF32("g", 0), 0.5f);
}

TEST(PrefStore, BoolIsTrueOnlyFor2006AndColourHasItsDefaults) {
    qwxPref p;
    p.setBool("b", true);
    auto* b = entry<qwxPrefEntryInternalBool>(p, "b", QWX_PREF_BOOL);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->value.stored(), 2006);
    p.setBool("b", false);
    EXPECT_EQ(b->value.stored(), 0);
    // Builds a stored 1 by hand, low byte first. It is nonzero but not 2006, so it reads false,
    // and the fallback true proves that the answer came from the entry.
    std::memset(static_cast<void*>(&b->value), 0, 4);
    reinterpret_cast<unsigned char*>(&b->value)[0] = 1;
    EXPECT_FALSE(p.getBool("b", true));

    // A missing colour has no fallback argument; the store supplies this fixed one.
    EXPECT_EQ(p.getColor("none"), wxColour(192, 30, 40));
    p.setColor("c", wxColour(1, 2, 3));
    EXPECT_EQ(p.getColor("c"), wxColour(1, 2, 3));
    auto* c = entry<qwxPrefEntryInternalColor>(p, "c", QWX_PREF_COLOR);
    ASSERT_NE(c, nullptr);
    // A colour created by a set gets its own mode and a hint text, unlike the numeric types, which
    // get QWX_PREF_MODE_SET.
    EXPECT_EQ(int(c->mode), QWX_PREF_MODE_SETCOLOR);
    EXPECT_EQ(int(c->group), 0);
    EXPECT_EQ(c->zero, 0);
    EXPECT_EQ(storage2string(c->hint, 128), "*msg->Please press to change");
    // Channels above 127 would come back changed if a byte were taken as signed.
    p.setColor("c", wxColour(250, 251, 252));
    EXPECT_EQ(p.getColor("c"), wxColour(250, 251, 252));
}

TEST(PrefStore, NamesCompareExactlyAndPerType) {
    LogCapture log;
    qwxPref p;
    p.setString("x", "text");
    EXPECT_TRUE(p.doesSettingExist("x"));
    EXPECT_FALSE(p.doesSettingExist("X"));
    EXPECT_FALSE(p.doesSettingExist("x "));

    // The name exists but as a string, so the integer getter returns its fallback and logs one
    // error.
    EXPECT_EQ(p.getInt("x", 3), 3);
    EXPECT_EQ(log.count(TKL_LOG_ERROR, "Requested preference had wrong type"), 1);
    p.setInt("x", 4);  // a second entry of the same name
    EXPECT_EQ(p.getInt("x", 3), 4);
    EXPECT_EQ(p.getString("x", ""), "text");
    EXPECT_NE(p.findEntry("x", QWX_PREF_INT), p.findEntry("x", QWX_PREF_STRING));

    // Names longer than 63 characters are stored cut and not found again in full.
    const std::string longName(70, 'n');
    p.setInt(longName, 9);
    // The 70 characters asked for are compared with the 63 stored and differ; the first 63 alone
    // match.
    EXPECT_FALSE(p.doesSettingExist(longName));
    EXPECT_TRUE(p.doesSettingExist(longName.substr(0, 63)));
    EXPECT_EQ(p.getInt(longName.substr(0, 63), 0), 9);

    // Strings are cut to 511 characters.
    p.setString("long", std::string(600, 'q'));
    EXPECT_EQ(p.getString("long", ""), std::string(511, 'q'));
}

TEST(PrefStore, CallbackStaysInMemory) {
    qwxPref p;
    auto build = [](wxWindow*) -> wxPanel* { return nullptr; };
    EXPECT_EQ(p.registerCallback("panel", "Panel", "", build, 0, 1, ""), 1);
    EXPECT_TRUE(p.doesSettingExist("panel"));
    EXPECT_EQ(p.registerCallback("panel", "Panel 2", "", build, 0, 1, ""), 0);
    auto* e = entry<qwxPrefEntryInternalCallback>(p, "panel", QWX_PREF_CALLBACK);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(int(e->size), 1684);
    // The function's address is not put into the record: this field stays 0 after registration.
    EXPECT_EQ(uint32_t(e->address), 0u);
}

// Many threads registering, setting and saving at once: without the lock the
// entry array is appended to while others walk it.
TEST(PrefStore, ConcurrentUseIsSafe) {
    // Declared before the store so that it is destroyed after it, and the directory outlasts its
    // user.
    vlxtest::TempDir dir;
    qwxPref p;
    p.associateWithFile(dir.file("preferences.dat"));
    constexpr int kThreads = 8, kKeys = 60;
    // A start gate: each thread adds one and spins until all nine, eight workers and one saver,
    // have arrived, so that their work overlaps.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&p, &ready, t] {
            ++ready;
            while (ready < kThreads + 1) std::this_thread::yield();
            // Round 0 creates the entries and makes the array grow; rounds 1 and 2 overwrite them.
            for (int round = 0; round < 3; ++round)
                for (int k = 0; k < kKeys; ++k) {
                    // Keys such as t3k7 belong to one thread, so the final values do not depend on
                    // scheduling.
                    std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
                    p.setInt(key, round * 1000 + k);
                    p.getInt(key, -1);
                    p.doesSettingExist(key);
                }
        });
    }
    threads.emplace_back([&p, &ready] {
        ++ready;
        while (ready < kThreads + 1) std::this_thread::yield();
        // Saving walks the entries while the workers are still adding to them.
        for (int i = 0; i < 20; ++i) p.saveToFile();
    });
    // The threads hold references to p and ready, so they must end before the results are read or
    // those objects go.
    for (auto& th : threads) th.join();
    // The last round leaves 2 * 1000 + k in all 480 entries; a lost one would read -1.
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(p.getInt("t" + std::to_string(t) + "k" + std::to_string(k), -1), 2000 + k);
}
