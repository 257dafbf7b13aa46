/*
 * Holds one block's parameter changes on the host's side and serves them through the VST3
 * interfaces. add() finds or makes the parameter's queue and appends a point; the plug-in then
 * reads queues and points by index. Queues live by value in a vector that never grows past its
 * reserved capacity, so the pointers handed out stay valid as others are added.
 */
#include "QueuedParameterChanges.h"

namespace zerval::host
{
using namespace Steinberg;

namespace
{
    // Answers for the object's own interface and for FUnknown. No reference is added, since
    // addRef() and release() do not count here.
    template <typename Interface>
    tresult answerQuery (Interface* self, const TUID iid, void** object)
    {
        if (FUnknownPrivate::iidEqual (iid, Interface::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = self;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }
} // namespace

// The capacity is kept when the vector is returned, as it is moved or built in place; a copy need
// not keep it.
std::vector<QueuedParameterChanges::Queue> QueuedParameterChanges::reservedQueues()
{
    std::vector<Queue> reserved;
    reserved.reserve (64);
    return reserved;
}

void QueuedParameterChanges::add (Vst::ParamID id, int sampleOffset, double normalisedValue)
{
    int32 index = 0;

    // With no room for another queue the pointer is null and the point is dropped. The index
    // argument first receives the queue's position and then the point's.
    if (auto* queue = addParameterData (id, index))
        queue->addPoint (sampleOffset, normalisedValue, index);
}

int32 PLUGIN_API QueuedParameterChanges::getParameterCount() { return (int32) queues.size(); }

Vst::IParamValueQueue* PLUGIN_API QueuedParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API QueuedParameterChanges::addParameterData (const Vst::ParamID& id,
    int32& index)
{
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].getParameterId() == id)
        {
            index = (int32) i;
            return &queues[i];
        }

    // Growing would move the queues and leave earlier pointers dangling, so a new parameter is
    // refused once the capacity, at least 64, is used up.
    if (queues.size() == queues.capacity())
        return nullptr;

    index = (int32) queues.size();
    return &queues.emplace_back (id);
}

tresult PLUGIN_API QueuedParameterChanges::queryInterface (const TUID queried, void** object)
{
    return answerQuery<Vst::IParameterChanges> (this, queried, object);
}

tresult PLUGIN_API QueuedParameterChanges::Queue::getPoint (int32 index, int32& sampleOffset,
    Vst::ParamValue& value)
{
    if (index < 0 || index >= (int32) points.size())
        return kResultFalse;

    sampleOffset = points[(size_t) index].offset;
    value = points[(size_t) index].value;
    return kResultOk;
}

tresult PLUGIN_API QueuedParameterChanges::Queue::addPoint (int32 sampleOffset, Vst::ParamValue value,
    int32& index)
{
    // Points are appended, not sorted, so the caller has to add them in order of offset; the third
    // point gets index 2.
    index = (int32) points.size();
    points.push_back ({ sampleOffset, value });
    return kResultOk;
}

tresult PLUGIN_API QueuedParameterChanges::Queue::queryInterface (const TUID queried, void** object)
{
    return answerQuery<Vst::IParamValueQueue> (this, queried, object);
}
} // namespace zerval::host
