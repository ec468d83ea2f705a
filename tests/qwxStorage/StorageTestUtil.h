// Log capture for the storage tests: records with their type code.
#pragma once

#include <string>
#include <vector>

namespace storagetest {

struct Record {
    unsigned long type;
    std::string text;
};

void installLogCapture();
void clearLog();
std::vector<Record> logRecords();

}  // namespace storagetest
