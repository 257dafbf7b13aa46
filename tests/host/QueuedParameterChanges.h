#pragma once

#include "Vst3Sdk.h"

#include <vector>

// The SDK's interfaces have no virtual destructors; these objects are never deleted through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace zerval::host
{
/** A host's parameter changes for one process block: per parameter a queue of points, each a
    sample offset inside the block and a normalised value, in the order of their offsets. Lives
    on the host's side only, so its reference count is not kept. */
class QueuedParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    /** Adds a point to the parameter's queue (made on its first point). */
    void add (Steinberg::Vst::ParamID id, int sampleOffset, double normalisedValue);

    /** How many parameters have points. */
    int numQueues() const { return (int) queues.size(); }

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
        Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    class Queue : public Steinberg::Vst::IParamValueQueue
    {
    public:
        explicit Queue (Steinberg::Vst::ParamID parameterId)
            : id (parameterId)
        {
        }

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
            Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset,
            Steinberg::Vst::ParamValue value, Steinberg::int32& index) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        struct Point
        {
            Steinberg::int32 offset;
            Steinberg::Vst::ParamValue value;
        };

        Steinberg::Vst::ParamID id;
        std::vector<Point> points;
    };

    // Reserved up front: the plug-in keeps the queue pointers it is handed during the block.
    std::vector<Queue> queues = reservedQueues();

    static std::vector<Queue> reservedQueues();
};
} // namespace zerval::host

#pragma GCC diagnostic pop
