// What tests read and change of an engine's chain and parameter map, added on top
// of whichever engine class a test uses.
#pragma once

#include <string>
#include <vector>

#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxAudioPlugin/qwxEngineTypes.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"

namespace vlxtest {

template <typename Base>
class ChainAccess : public Base {
public:
    using Base::Base;

    int stock(const char* id) {
        std::string s = id;
        return this->findFirstFromStock(&s[0]);
    }
    void insert(const char* id) { this->insertModuleLast(stock(id)); }
    Vw_miscCoreAccess* access(int position) { return this->getModuleList()[position]; }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (auto* m : this->getModuleList()) out.push_back(static_cast<Vw_miscCoreAccess*>(m)->getName());
        return out;
    }
    // The map as (module, id, status, data) tuples in list order.
    std::vector<std::vector<int>> map() {
        std::vector<std::vector<int>> out;
        for (const AUTO_PARAMETER_MAP& e : this->getAutoParamList())
            out.push_back({e.module, e.id, e.midiStatus, e.midiData});
        return out;
    }
};

}  // namespace vlxtest
