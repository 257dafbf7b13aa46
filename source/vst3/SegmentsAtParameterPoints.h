#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace zerval::vst3
{
/** Runs one VST3 process block in segments that start where the host's queued parameter points
    fall, so that each point takes effect at its own sample, as zerval-render does with --at.

    `changes` is the block's Steinberg::Vst::IParameterChanges (or nullptr): one queue per
    parameter, each holding points (sample offset, normalised value) in the order of their
    offsets. At the start of each segment, every queue whose points have come due hands its
    latest one to applyPoint (parameterId, value); then processSegment (startSample, numSamples)
    runs the audio up to the next point. Offsets before the block count as 0; points past its
    end are applied after the last segment, so that the following blocks start from them. With
    numSamples 0 (a host that only flushes parameters) every queue's last point is applied and no
    segment runs.

    Real-time safe: no allocation, and each point is read once or twice. Queues past
    `maxQueues` (more than a plug-in has parameters) are applied at the start of the block. */
template <typename Changes, typename ApplyPoint, typename ProcessSegment, int maxQueues = 256>
void processInSegmentsAtPoints (Changes* changes, int numSamples, ApplyPoint&& applyPoint,
    ProcessSegment&& processSegment)
{
    constexpr int okResult = 0; // Steinberg::kResultOk

    const int numQueues = changes != nullptr ? std::max (0, (int) changes->getParameterCount()) : 0;
    std::array<int, maxQueues> nextPoint {}; // per queue, the first point not yet applied

    for (int start = 0;;)
    {
        int end = numSamples;

        for (int q = 0; q < numQueues; ++q)
        {
            auto* queue = changes->getParameterData (q);
            const bool tracked = q < maxQueues;

            if (queue == nullptr || (! tracked && start > 0))
                continue;

            const int numPoints = (int) queue->getPointCount();
            int next = tracked ? nextPoint[(size_t) q] : 0;
            bool due = false;
            double dueValue = 0.0;

            for (; next < numPoints; ++next)
            {
                std::int32_t offset = 0;
                double value = 0.0;

                if (queue->getPoint (next, offset, value) != okResult)
                    continue; // an unreadable point is skipped

                if (const int at = std::clamp ((int) offset, 0, numSamples); at > start && tracked)
                {
                    end = std::min (end, at);
                    break;
                }

                due = true;
                dueValue = value;
            }

            if (due)
                applyPoint (queue->getParameterId(), dueValue);

            if (tracked)
                nextPoint[(size_t) q] = next;
        }

        if (start >= numSamples)
            return;

        processSegment (start, end - start);
        start = end;
    }
}
} // namespace zerval::vst3
