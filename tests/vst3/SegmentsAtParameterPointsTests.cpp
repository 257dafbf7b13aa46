/*
 * Checks how a block of samples is cut at the points of parameter queues. FakeChanges and
 * FakeQueue stand in for the host's objects, and splitLog runs the split with two callbacks that
 * write to one log. A single string therefore shows the values, the segments and the order between
 * them. The split is a template over the type of the changes, which lets these plain structs take
 * part.
 */
#include "vst3/SegmentsAtParameterPoints.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Point
{
    int offset;
    double value;
    // When false, getPoint reports failure for this point although getPointCount still counts it.
    bool readable = true;
};

/** A parameter queue with the calls of Steinberg::Vst::IParamValueQueue that the split uses. */
struct FakeQueue
{
    int id;
    std::vector<Point> points;

    int getParameterId() const { return id; }
    int getPointCount() const { return (int) points.size(); }

    int getPoint (int index, std::int32_t& offset, double& value) const
    {
        // A failed call leaves offset and value untouched, so a caller must look at the result
        // before using them.
        if (index < 0 || index >= (int) points.size() || ! points[(size_t) index].readable)
            return 1; // kResultFalse

        offset = points[(size_t) index].offset;
        value = points[(size_t) index].value;
        return 0;
    }
};

struct FakeChanges
{
    std::vector<FakeQueue> queues;

    int getParameterCount() const { return (int) queues.size(); }
    // The pointer leads into the vector and holds only while queues is not resized. The index is
    // not checked.
    FakeQueue* getParameterData (int index) { return &queues[(size_t) index]; }
};

/** What the split did, in order: "id=value" for an applied point, "[start+length]" for a segment. */
template <int maxQueues = 256>
std::string splitLog (FakeChanges* changes, int numSamples)
{
    std::ostringstream log;
    const auto applied = [&log] (int id, double value) { log << ' ' << id << '=' << value; };
    const auto segment = [&log] (int start, int length) { log << " [" << start << '+' << length << ']'; };

    // maxQueues comes last among the template arguments, so the types before it have to be written
    // out instead of deduced.
    zerval::vst3::processInSegmentsAtPoints<FakeChanges, decltype (applied)&, decltype (segment)&,
        maxQueues> (changes, numSamples, applied, segment);
    // Every entry begins with a space, and the first one is dropped. An empty log starts at 0
    // because substr (1) on an empty string throws.
    return log.str().substr (log.str().empty() ? 0 : 1);
}

struct SplitCase
{
    const char* name;
    std::vector<FakeQueue> queues;
    int numSamples;
    const char* expected;
};
} // namespace

TEST (SegmentsAtParameterPoints, SplitsTheBlockWhereThePointsFall)
{
    // Points of several queues at one offset share a cut: 1=0.1 and 2=0.3 both fall at 300, with
    // no empty segment between them. Offsets outside the block are moved to its ends, so with 512
    // samples -5 applies before the first segment and 600 after the last.
    const SplitCase cases[] = {
        { "no queues", {}, 512, "[0+512]" },
        { "a point at the start", { { 7, { { 0, 0.25 } } } }, 512, "7=0.25 [0+512]" },
        { "a jump inside the block", { { 7, { { 700, 0.5 } } } }, 1024, "[0+700] 7=0.5 [700+324]" },
        { "a ramp", { { 7, { { 0, 0.0 }, { 256, 0.25 }, { 512, 0.5 }, { 768, 0.75 } } } }, 1024,
            "7=0 [0+256] 7=0.25 [256+256] 7=0.5 [512+256] 7=0.75 [768+256]" },
        { "several parameters",
            { { 1, { { 300, 0.1 }, { 700, 0.2 } } }, { 2, { { 300, 0.3 } } }, { 3, { { 500, 0.4 } } } }, 1024,
            "[0+300] 1=0.1 2=0.3 [300+200] 3=0.4 [500+200] 1=0.2 [700+324]" },
        { "points at one offset: the last counts", { { 7, { { 100, 0.1 }, { 100, 0.2 }, { 100, 0.3 } } } },
            512, "[0+100] 7=0.3 [100+412]" },
        { "the first and the last sample", { { 7, { { 0, 0.1 }, { 1023, 0.9 } } } }, 1024,
            "7=0.1 [0+1023] 7=0.9 [1023+1]" },
        { "offsets outside the block", { { 7, { { -5, 0.1 }, { 600, 0.9 } } } }, 512, "7=0.1 [0+512] 7=0.9" },
        { "an unreadable point is skipped", { { 7, { { 10, 0.1 }, { 20, 0.2, false }, { 30, 0.3 } } } }, 64,
            "[0+10] 7=0.1 [10+20] 7=0.3 [30+34]" },
        { "a queue without points", { { 7, {} } }, 64, "[0+64]" },
        { "a flush: no samples, every queue's last point",
            { { 1, { { 0, 0.1 }, { 9, 0.2 } } }, { 2, { { 3, 0.3 } } } }, 0, "1=0.2 2=0.3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The split takes a pointer to changes that are not const, so it works on a copy of the
        // case's queues.
        FakeChanges changes { c.queues };
        EXPECT_EQ (splitLog (&changes, c.numSamples), c.expected);
    }

    EXPECT_EQ (splitLog (nullptr, 256), "[0+256]");
}

// A host never sends more queues than the plug-in has parameters; past the fixed count of tracked
// queues, a queue's last point applies at the block's start, once.
TEST (SegmentsAtParameterPoints, QueuesPastTheTrackedCountApplyAtTheStart)
{
    FakeChanges changes { { { 1, { { 100, 0.1 } } }, { 2, { { 50, 0.2 }, { 200, 0.3 } } } } };
    // With room for one queue, only queue 1 cuts the block, at 100. Queue 2 gives its last value,
    // 0.3, at the start; its point at 50 is dropped and its offset of 200 makes no cut.
    EXPECT_EQ (splitLog<1> (&changes, 256), "2=0.3 [0+100] 1=0.1 [100+156]");
}
