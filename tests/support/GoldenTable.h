// Golden arrays kept in a text fixture, one row per run: "<key> v0 v1 ...".
// VLX_PRINT_GOLDEN=1 rewrites the fixture from the runs instead of checking them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vlxtest {

// A run's key and its values.
using GoldenRun = std::pair<std::string, std::vector<double>>;
using GoldenRuns = std::vector<GoldenRun>;

inline std::map<std::string, std::vector<double>> readGoldenTable(const std::string& path) {
    std::map<std::string, std::vector<double>> table;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        double v;
        while (fields >> v) table[key].push_back(v);
    }
    return table;
}

inline void writeGoldenTable(const std::string& path, const std::string& header, const GoldenRuns& runs) {
    std::ofstream out(path);
    out << "# " << header << "\n";
    char number[32];
    for (const auto& [key, points] : runs) {
        out << key;
        for (double v : points) {
            std::snprintf(number, sizeof number, " %.9g", v);
            out << number;
        }
        out << "\n";
    }
}

// Each run against its row, within tolerance times the row's peak (at least
// `floor`, so that a silent row still has a scale).
inline void checkGolden(const std::string& path, const std::string& header, const GoldenRuns& runs, double tolerance,
                        double floor = 1e-6) {
    if (std::getenv("VLX_PRINT_GOLDEN")) {
        writeGoldenTable(path, header, runs);
        return;
    }
    const auto golden = readGoldenTable(path);
    for (const auto& [key, points] : runs) {
        auto found = golden.find(key);
        ASSERT_NE(found, golden.end()) << key << " is missing from " << path;
        ASSERT_EQ(found->second.size(), points.size()) << key;
        double scale = floor;
        for (double v : found->second) scale = std::max(scale, std::fabs(v));
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i], found->second[i], tolerance * scale) << key << " point " << i;
    }
}

}  // namespace vlxtest
