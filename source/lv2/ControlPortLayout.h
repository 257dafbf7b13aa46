#pragma once

#include "params/ParameterTable.h"

#include <cstdint>

/** Where the parameters sit among the LV2 plug-in's ports. JUCE's wrapper numbers its own ports
    first: the four audio ports (0 to 3), the control input (4), the notification output (5),
    latency (6), free-wheeling (7) and enabled (8). One input control port per parameter follows,
    in parameter-table order, with the parameter ID as its symbol. tools/lv2/patch_lv2_ttl.py
    describes them in the same order from the same first index. */
namespace zerval::lv2
{
inline constexpr uint32_t controlInputPort = 4;
inline constexpr uint32_t notifyOutputPort = 5;
inline constexpr uint32_t firstParameterPort = 9;
inline constexpr uint32_t numParameterPorts = (uint32_t) numParameters;

inline constexpr bool isParameterPort (uint32_t port)
{
    return port >= firstParameterPort && port < firstParameterPort + numParameterPorts;
}
} // namespace zerval::lv2
