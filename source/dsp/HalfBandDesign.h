#pragma once

#include <vector>

namespace zerval::dsp
{
/** Coefficients of a polyphase half-band low-pass built from two chains of first-order all-pass
    sections in z⁻² (an elliptic, equiripple design): H(z) = ½ (A₀(z²) + z⁻¹ A₁(z²)), where A₀
    takes the even-numbered coefficients and A₁ the odd ones. `transition` is the width of the
    transition band as a fraction of the higher rate; it is centred on a quarter of that rate.
    More coefficients give more stopband attenuation. */
std::vector<double> halfBandCoefficients (int count, double transition);

/** The magnitude of that low-pass in dB, at a frequency given as a fraction of the higher rate. */
double halfBandMagnitudeDb (const std::vector<double>& coefficients, double frequency);
} // namespace zerval::dsp
