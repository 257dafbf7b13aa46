#pragma once

#include "dsp/StereoVector.h"

namespace zerval::dsp
{
/** Normalised second-order coefficients (a0 = 1): y = b0·x + b1·x1 + b2·x2 − a1·y1 − a2·y2. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    bool operator== (const BiquadCoefficients& o) const noexcept
    {
        return b0 == o.b0 && b1 == o.b1 && b2 == o.b2 && a1 == o.a1 && a2 == o.a2;
    }
};

/** A second-order section for left and right in lockstep, in direct form I with double-precision
    state. Direct form I keeps the recursion to one multiply and one add per sample and behaves well
    while its coefficients glide. */
struct StereoBiquad
{
    StereoSample x1 {}, x2 {}, y1 {}, y2 {};

    void reset() noexcept { x1 = x2 = y1 = y2 = StereoSample {}; }

    bool isFinite() const noexcept { return dsp::isFinite (y1) && dsp::isFinite (y2); }

    /** Filters `in` into `out` (they may be the same array). */
    void process (const StereoSample* in, StereoSample* out, int numFrames,
        const BiquadCoefficients& c) noexcept
    {
        run (in, out, numFrames, c, [] (StereoSample, StereoSample y) { return y; });
    }

    /** Filters in place and keeps only a shaped share of the change: x + shape (F(x) − x). The
        recursion runs first and leaves the changes in `change` (numFrames long); the shaping then
        runs over them in a loop of its own, where nothing waits for the previous sample. */
    template <typename Shape>
    void processShaped (StereoSample* data, StereoSample* change, int numFrames, const BiquadCoefficients& c,
        const Shape& shape) noexcept
    {
        run (data, change, numFrames, c, [] (StereoSample x, StereoSample y) { return y - x; });
        addShaped (data, change, numFrames, shape);
    }

    /** The recursion of processShaped, for a signal at `Phases` times the filters' rate: filter p
        takes the samples p, p + Phases, p + 2 Phases … of numFrames × Phases samples, so together
        they are F(z^Phases), which has F's response below the lower rate's Nyquist frequency.
        Their recursions are independent and run interleaved, each exactly as processShaped runs
        it. The changes F(x) − x are left in `change`, for the caller to shape and add. */
    template <int Phases>
    static void changesOfPhases (StereoBiquad* filters, const StereoSample* data, StereoSample* change,
        int numFrames, const BiquadCoefficients& c) noexcept
    {
        const StereoSample b0 = splat (c.b0), b1 = splat (c.b1), b2 = splat (c.b2), a1 = splat (c.a1),
                           a2 = splat (c.a2);
        StereoSample sx1[Phases], sx2[Phases], sy1[Phases], sy2[Phases];

        for (int p = 0; p < Phases; ++p)
        {
            sx1[p] = filters[p].x1;
            sx2[p] = filters[p].x2;
            sy1[p] = filters[p].y1;
            sy2[p] = filters[p].y2;
        }

        for (int i = 0; i < numFrames; ++i)
            for (int p = 0; p < Phases; ++p)
            {
                const StereoSample x = data[i * Phases + p];
                const StereoSample y = ((b0 * x + b1 * sx1[p] + b2 * sx2[p]) - a2 * sy2[p]) - a1 * sy1[p];
                sx2[p] = sx1[p];
                sx1[p] = x;
                sy2[p] = sy1[p];
                sy1[p] = y;
                change[i * Phases + p] = y - x;
            }

        for (int p = 0; p < Phases; ++p)
        {
            filters[p].x1 = sx1[p];
            filters[p].x2 = sx2[p];
            filters[p].y1 = sy1[p];
            filters[p].y2 = sy2[p];
        }
    }

private:
    template <typename Shape>
    static void addShaped (StereoSample* data, const StereoSample* change, int numSamples,
        const Shape& shape) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            data[i] += shape (change[i]);
    }

    /** The recursion, with the coefficients and state in registers; `output` (x, y) gives what is
        stored for each sample. */
    template <typename Output>
    void run (const StereoSample* in, StereoSample* out, int numFrames, const BiquadCoefficients& c,
        Output output) noexcept
    {
        const StereoSample b0 = splat (c.b0), b1 = splat (c.b1), b2 = splat (c.b2), a1 = splat (c.a1),
                           a2 = splat (c.a2);
        StereoSample sx1 = x1, sx2 = x2, sy1 = y1, sy2 = y2;

        for (int i = 0; i < numFrames; ++i)
        {
            const StereoSample x = in[i];
            const StereoSample y = ((b0 * x + b1 * sx1 + b2 * sx2) - a2 * sy2) - a1 * sy1;
            sx2 = sx1;
            sx1 = x;
            sy2 = sy1;
            sy1 = y;
            out[i] = output (x, y);
        }

        x1 = sx1;
        x2 = sx2;
        y1 = sy1;
        y2 = sy2;
    }
};
} // namespace zerval::dsp
