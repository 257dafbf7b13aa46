#pragma once

#include "lv2/ControlPortLayout.h"
#include "lv2/Lv2Sdk.h"

#include <array>
#include <cstddef>

namespace zerval::lv2
{
/** The patch:Set messages about the parameters, the way JUCE's wrapper speaks them: each
    parameter is the property "<plug-in URI>:<parameter ID>", its value a number atom of any of the
    types the wrapper accepts. Used by the plug-in (for the host's messages and the processor's
    announcements) and by the editor (for the announcements). */
class ParameterSets
{
public:
    ParameterSets() = default;
    explicit ParameterSets (const LV2_URID_Map& map);

    /** The parameter and its finite value, when `atom` is a patch:Set of one of the parameters
        with a number in it; false for anything else. */
    bool read (const LV2_Atom& atom, std::size_t& parameter, float& value) const;

    LV2_URID property (std::size_t parameter) const { return properties[parameter]; }

    LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0;

private:
    bool numberIn (const LV2_Atom& atom, float& value) const;

    LV2_URID atomObject = 0, atomUrid = 0, atomFloat = 0, atomDouble = 0, atomInt = 0, atomLong = 0,
             atomBool = 0;
    std::array<LV2_URID, numParameterPorts> properties {};
};
} // namespace zerval::lv2
