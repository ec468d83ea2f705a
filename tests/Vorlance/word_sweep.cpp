// Every 4-byte word of every registered module's record, alone, as each hostile
// value, in both engines: the module must put out finite samples below the bound
// and hand the record back as given. Too slow for the suite (which runs a sample
// of it); scripts/word-sweep.sh runs it over every module.
// With --random N, N records per engine instead, each with two to eight words
// picked at random (seeded; --seed S for another draw) set together, each to a
// hostile value or to a finite number that a field's range may not hold.
// With --reduce FILE, a fuzz input of fuzz_module_records is cut down to the
// fewest words (against the fresh record) that still break the module; with
// --words MODULE ENGINE "64=-1e9 464=+inf", a FAIL line's words are (a value
// that names no hostile one is read as a number).
// Usage: vlx_word_sweep [--list] [--rate R] [--seconds S] [--random N] [--seed S] [--reduce FILE]
//                       [--words MODULE ENGINE WORDS] [module...]
// Prints one FAIL line per failing run and one MODULE line per module.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/log.h>

#include "tests/Vorlance/WordSweep.h"

namespace {

struct Totals {
    long runs = 0;
    long failures = 0;
};

template <typename T, int k>
void sweep(const std::string& id, float rate, double seconds, Totals& totals, int& words) {
    vlxsweep::WordRig<T, k> rig(id, rate, seconds);
    if (!rig.ready()) {
        std::printf("FAIL %s %s: no module\n", id.c_str(), k ? "double,1" : "float,0");
        ++totals.failures;
        return;
    }
    words = rig.recordWords();
    for (int w = 0; w < rig.recordWords(); ++w) {
        for (const vlxsweep::Hostile& h : vlxsweep::hostileValues()) {
            const vlxsweep::Outcome o = rig.run({{4 * w, h.value}});
            ++totals.runs;
            if (o.ok()) continue;
            // A fresh module tells a word's own fault from state an earlier run left.
            vlxsweep::WordRig<T, k> fresh(id, rate, seconds);
            const bool alone = !fresh.run({{4 * w, h.value}}).ok();
            ++totals.failures;
            std::printf("FAIL %s %s offset %d %s: %s peak %g from %.3f s%s%s\n", id.c_str(),
                        k ? "double,1" : "float,0", 4 * w, h.name, o.finite ? "finite" : "not finite", o.peak,
                        o.firstBadSeconds, o.kept ? "" : ", record rewritten", alone ? "" : " (only after other runs)");
            std::fflush(stdout);
        }
    }
}

// A number of either sign from 1e-3 to 1e6, spread evenly over the decades, or one
// of the values at a range's edges: 0, a denormal, the smallest normal number.
float strayValue(std::mt19937& random) {
    const float edges[] = {0.0f, 1e-40f, std::numeric_limits<float>::min()};
    const unsigned pick = random() % 16;
    if (pick < 3) return edges[pick];
    const float magnitude = std::pow(10.0f, -3.0f + 9.0f * float(random() % 100000) / 100000.0f);
    return random() % 2 ? magnitude : -magnitude;
}

template <typename T, int k>
void randomCombinations(const std::string& id, float rate, double seconds, int count, unsigned seed, Totals& totals,
                        int& words) {
    vlxsweep::WordRig<T, k> rig(id, rate, seconds);
    if (!rig.ready()) return;
    words = rig.recordWords();
    const std::vector<vlxsweep::Hostile>& values = vlxsweep::hostileValues();
    std::mt19937 random(seed + unsigned(k));
    for (int n = 0; n < count; ++n) {
        std::vector<vlxsweep::Word> set;
        std::string text;
        const int many = 2 + int(random() % 7);
        for (int j = 0; j < many; ++j) {
            const int w = int(random() % unsigned(words));
            // Half the words a hostile value, half a number a field's range may not hold.
            if (random() % 2) {
                const vlxsweep::Hostile& h = values[random() % values.size()];
                set.push_back({4 * w, h.value});
                text += " " + std::to_string(4 * w) + "=" + h.name;
            } else {
                const float v = strayValue(random);
                char number[32];
                std::snprintf(number, sizeof number, "%.9g", double(v));
                set.push_back({4 * w, v});
                text += " " + std::to_string(4 * w) + "=" + number;
            }
        }
        const vlxsweep::Outcome o = rig.run(set);
        ++totals.runs;
        if (o.ok()) continue;
        ++totals.failures;
        std::printf("FAIL %s %s words%s: %s peak %g from %.3f s%s\n", id.c_str(), k ? "double,1" : "float,0",
                    text.c_str(), o.finite ? "finite" : "not finite", o.peak, o.firstBadSeconds,
                    o.kept ? "" : ", record rewritten");
        std::fflush(stdout);
    }
}

// Drops each word in turn while the run still fails, then prints what is left.
template <typename T, int k>
void reduceWords(vlxsweep::WordRig<T, k>& rig, std::vector<vlxsweep::Word> words) {
    const std::vector<vlxsweep::Word> fresh = rig.freshWords();
    for (size_t n = 0; n < words.size();) {
        std::vector<vlxsweep::Word> fewer = words;
        fewer.erase(fewer.begin() + long(n));
        if (!rig.run(fewer).ok()) words = fewer;
        else ++n;
    }
    const vlxsweep::Outcome o = rig.run(words);
    for (const vlxsweep::Word& w : words) {
        uint32_t u;
        std::memcpy(&u, &w.value, 4);
        std::printf("  offset %d = %g (0x%08x; fresh %g)\n", w.offset, double(w.value), u,
                    double(fresh[size_t(w.offset / 4)].value));
    }
    std::printf("  %s peak %g from %.3f s\n", o.finite ? "finite" : "not finite", o.peak, o.firstBadSeconds);
}

// The words of a fuzz input that differ from the fresh record, cut down.
template <typename T, int k>
int reduce(const std::string& id, float rate, double seconds, const std::vector<char>& record) {
    vlxsweep::WordRig<T, k> rig(id, rate, seconds > 0 ? seconds : vlxsweep::sweepSeconds(id));
    if (!rig.ready()) return 2;
    std::vector<vlxsweep::Word> words;
    const std::vector<vlxsweep::Word> fresh = rig.freshWords();
    for (size_t at = 0; at + 4 <= record.size() && at / 4 < fresh.size(); at += 4) {
        float v;
        std::memcpy(&v, &record[at], 4);
        if (std::memcmp(&v, &fresh[at / 4].value, 4) != 0) words.push_back({int(at), v});
    }
    const vlxsweep::Outcome o = rig.run(words);
    std::printf("%s %s: %zu words differ; %s\n", id.c_str(), k ? "double,1" : "float,0", words.size(),
                o.ok() ? "passes" : "fails");
    if (o.ok()) return 0;
    reduceWords(rig, words);
    return 1;
}

// A FAIL line's words ("64=-1e9 464=+inf ..."), cut down in the engine that failed.
template <typename T, int k>
int reduceList(const std::string& id, float rate, double seconds, const std::string& list) {
    vlxsweep::WordRig<T, k> rig(id, rate, seconds > 0 ? seconds : vlxsweep::sweepSeconds(id));
    if (!rig.ready()) return 2;
    std::vector<vlxsweep::Word> words;
    size_t at = 0;
    while (at < list.size()) {
        const size_t end = std::min(list.find(' ', at), list.size());
        const std::string item = list.substr(at, end - at);
        at = end + 1;
        const size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = item.substr(eq + 1);
        float value = float(std::atof(name.c_str()));
        for (const vlxsweep::Hostile& h : vlxsweep::hostileValues())
            if (name == h.name) value = h.value;
        words.push_back({std::atoi(item.c_str()), value});
    }
    const vlxsweep::Outcome o = rig.run(words);
    std::printf("%s %s: %zu words; %s\n", id.c_str(), k ? "double,1" : "float,0", words.size(),
                o.ok() ? "passes" : "fails");
    if (o.ok()) return 0;
    reduceWords(rig, words);
    return 1;
}

int reduceFile(const char* path, double seconds) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto zero = std::find(bytes.begin(), bytes.end(), 0);
    if (zero == bytes.end() || zero + 2 > bytes.end()) return 2;
    const std::string id(bytes.begin(), zero);
    const unsigned char pick = static_cast<unsigned char>(*(zero + 1));
    const float rates[4] = {44100, 48000, 96000, 22050};
    const std::vector<char> record(zero + 2, bytes.end());
    if (!vlxmod::entry(id)) return 2;
    return pick & 4 ? reduce<double, 1>(id, rates[pick & 3], seconds, record)
                    : reduce<float, 0>(id, rates[pick & 3], seconds, record);
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return 2;
    wxLog::EnableLogging(false);
    float rate = 48000;
    double seconds = 0;
    bool list = false;
    int combinations = 0;
    unsigned seed = 2006;
    std::vector<std::string> ids;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list") list = true;
        else if (a == "--rate" && i + 1 < argc) rate = float(std::atof(argv[++i]));
        else if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--random" && i + 1 < argc) combinations = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = unsigned(std::atol(argv[++i]));
        else if (a == "--reduce" && i + 1 < argc) return reduceFile(argv[++i], seconds);
        else if (a == "--words" && i + 3 < argc) {
            const std::string id = argv[i + 1], given = argv[i + 3];
            if (!vlxmod::entry(id)) return 2;
            return std::string(argv[i + 2]) == "double,1" ? reduceList<double, 1>(id, rate, seconds, given)
                                                          : reduceList<float, 0>(id, rate, seconds, given);
        }
        else ids.push_back(a);
    }
    if (ids.empty())
        for (const MODULE_CORE_INFO& e : vlxmod::registry()) ids.push_back(e.moduleId);
    if (list) {
        for (const std::string& id : ids) std::printf("%s\n", id.c_str());
        return 0;
    }
    long failures = 0;
    for (const std::string& id : ids) {
        if (!vlxmod::entry(id)) {
            std::printf("FAIL %s: not registered\n", id.c_str());
            ++failures;
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        const double s = seconds > 0 ? seconds : vlxsweep::sweepSeconds(id);
        Totals totals;
        int words = 0;
        if (combinations > 0) {
            randomCombinations<float, 0>(id, rate, s, combinations, seed, totals, words);
            randomCombinations<double, 1>(id, rate, s, combinations, seed, totals, words);
        } else {
            sweep<float, 0>(id, rate, s, totals, words);
            sweep<double, 1>(id, rate, s, totals, words);
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("MODULE %s words %d values %zu runs %ld failures %ld seconds %.1f\n", id.c_str(), words,
                    vlxsweep::hostileValues().size(), totals.runs, totals.failures, took);
        std::fflush(stdout);
        failures += totals.failures;
    }
    return failures ? 1 : 0;
}
