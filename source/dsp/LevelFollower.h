#pragma once

namespace zerval::dsp
{
/** The meter's peak follower. It takes the peak of each millisecond of audio, whatever the blocks the
    audio comes in, and moves toward a higher peak with a time constant of 12.7 ms and toward a
    lower one with 226 ms. So the same audio reads the same at any block size and rate. */
class LevelFollower
{
public:
    static constexpr double windowSeconds = 0.001;
    static constexpr double attackSeconds = 0.0127;
    static constexpr double releaseSeconds = 0.226;

    /** Sets the window length for a rate and clears the level. */
    void prepare (double sampleRate) noexcept;

    void reset() noexcept;

    /** Follows numFrames samples of up to two channels. */
    void process (const float* const* channels, int numChannels, int numFrames) noexcept;

    /** The level after the last whole window. */
    float level() const noexcept { return (float) smoothed; }

private:
    int windowLength = 1, position = 0;
    double attackWeight = 1.0, releaseWeight = 1.0;
    double smoothed = 0.0;
    float windowPeak = 0.0f;
};

/** The value handed to the meter for a smoothed level. */
inline float meterValueForLevel (float smoothedLevel) noexcept { return 0.3f * smoothedLevel; }
} // namespace zerval::dsp
