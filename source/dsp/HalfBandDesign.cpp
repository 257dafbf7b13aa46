/*
 * Computes the coefficients of an elliptic half-band low-pass in closed form and evaluates the
 * magnitude of such a filter. The transition width becomes the modulus k and then the series
 * parameter q. Each coefficient comes from the ratio of two rapidly shrinking series in q. The
 * magnitude function shares no state with the design and takes the finished list, so it can check
 * any design by its coefficients.
 */
#include "dsp/HalfBandDesign.h"

#include <cmath>
#include <complex>

namespace zerval::dsp
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    /** The series of the elliptic design, summed until its terms vanish. */
    template <typename Term>
    double seriesSum (int first, Term term)
    {
        double sum = 0.0, t = 0.0;
        int i = first;

        do
        {
            t = term (i++);
            sum += t;
        } while (std::fabs (t) > 1e-100);

        return sum;
    }
} // namespace

std::vector<double> halfBandCoefficients (int count, double transition)
{
    // transition must lie strictly between 0 and 0.5: at 0 the tangent gives k = 1, and at 0.5 it
    // gives k = 0, by which x below divides.
    double k = std::tan ((1.0 - transition * 2.0) * pi / 4.0);
    k *= k;
    const double kRoot = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - kRoot) / (1.0 + kRoot);
    const double e4 = e * e * e * e;
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
    const int order = count * 2 + 1;

    std::vector<double> coefficients;
    coefficients.reserve ((size_t) count);

    for (int c = 1; c <= count; ++c)
    {
        const double numerator = std::pow (q, 0.25)
                                 * seriesSum (0,
                                     [q, c, order] (int i) {
                                         return std::pow (q, i * (i + 1))
                                                * std::sin ((i * 2 + 1) * c * pi / order)
                                                * (i % 2 == 0 ? 1 : -1);
                                     });
        const double denominator =
            0.5
            + seriesSum (1, [q, c, order] (int i)
                { return std::pow (q, i * i) * std::cos (i * 2 * c * pi / order) * (i % 2 == 0 ? 1 : -1); });
        const double w = numerator / denominator;
        const double wSquared = w * w;
        const double x = std::sqrt ((1.0 - wSquared * k) * (1.0 - wSquared / k)) / (1.0 + wSquared);
        // x is a square root and so not negative, which keeps the coefficient above -1 and at most
        // 1.
        coefficients.push_back ((1.0 - x) / (1.0 + x));
    }

    return coefficients;
}

double halfBandMagnitudeDb (const std::vector<double>& coefficients, double frequency)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * frequency);
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> even = 1.0, odd = 1.0;

    for (size_t i = 0; i < coefficients.size(); ++i)
    {
        // On the unit circle each section only turns the phase. At frequency 0.25 with eight
        // coefficients both products are 1 and z1 is -i, so the result is about -3 dB.
        const auto allPass = (coefficients[i] + z2) / (1.0 + coefficients[i] * z2);
        (i % 2 == 0 ? even : odd) *= allPass;
    }

    return 20.0 * std::log10 (std::abs (0.5 * (even + z1 * odd)));
}
} // namespace zerval::dsp
