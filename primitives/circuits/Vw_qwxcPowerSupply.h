// What the tweak pages see of a power supply: its level for the meter and the two
// figures that the owning module hands to its stages.
#pragma once

class Vw_qwxcPowerSupply {
public:
    virtual float getStatus() = 0;
    virtual float getDipVoltage() = 0;
    virtual float getEffectivness() = 0;

protected:
    ~Vw_qwxcPowerSupply() {}
};
