// Golden arrays kept in a text fixture: one line per run, its key and its values.
// VLX_PRINT_GOLDEN=1 makes a test write the file from its renders instead of
// comparing them.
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

namespace vlxmod {

using GoldenRuns = std::vector<std::pair<std::string, std::vector<double>>>;

inline std::map<std::string, std::vector<double>> readGolden(const std::string& path) {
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

// Writes the runs (print mode) or compares them with the file, each within
// tolerance x the run's golden peak.
inline void checkGolden(const std::string& path, const std::string& header, const GoldenRuns& runs,
                        double tolerance) {
    if (std::getenv("VLX_PRINT_GOLDEN")) {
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
        return;
    }
    const auto golden = readGolden(path);
    for (const auto& [key, points] : runs) {
        auto found = golden.find(key);
        ASSERT_NE(found, golden.end()) << key << " is missing from " << path;
        ASSERT_EQ(found->second.size(), points.size()) << key;
        double scale = 1e-6;
        for (double v : found->second) scale = std::max(scale, std::fabs(v));
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i], found->second[i], tolerance * scale) << key << " point " << i;
    }
}

}  // namespace vlxmod
