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
#include <vector>

namespace vlxtest {

struct GoldenRun {
    std::string key;
    std::vector<double> points;
};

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

// Each run against its row, within tolerance times the row's peak.
inline void checkGolden(const std::string& path, const std::string& header, const std::vector<GoldenRun>& runs,
                        double tolerance) {
    if (std::getenv("VLX_PRINT_GOLDEN")) {
        std::ofstream out(path);
        out << "# " << header << "\n";
        char number[32];
        for (const GoldenRun& r : runs) {
            out << r.key;
            for (double v : r.points) {
                std::snprintf(number, sizeof number, " %.9g", v);
                out << number;
            }
            out << "\n";
        }
        return;
    }
    const auto golden = readGoldenTable(path);
    for (const GoldenRun& r : runs) {
        auto found = golden.find(r.key);
        ASSERT_NE(found, golden.end()) << r.key << " is missing from " << path;
        ASSERT_EQ(found->second.size(), r.points.size()) << r.key;
        double scale = 1e-6;
        for (double v : found->second) scale = std::max(scale, std::fabs(v));
        for (size_t i = 0; i < r.points.size(); ++i)
            EXPECT_NEAR(r.points[i], found->second[i], tolerance * scale) << r.key << " point " << i;
    }
}

}  // namespace vlxtest
