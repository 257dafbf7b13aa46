"""Input and output colouring impulse responses (cin.wav, cout.wav).

Each response is a gentle, minimum-phase-like equaliser curve.  The processor
convolves with the first 512 frames only, so the design is judged on those
frames: their magnitude at eleven reference frequencies, the first sample as
the largest one, and almost all energy inside the first 512 frames.

Design steps:
  1. A smooth log-magnitude curve through the reference points (plus free
     points below 20 Hz and above 20 kHz), interpolated in log-frequency.
  2. Its minimum-phase impulse response via the folded real cepstrum on a
     long FFT; the free point near Nyquist sets the first sample, because a
     minimum-phase response starts with exp(mean ln|H|).
  3. Truncation to 512 taps with a short cosine taper.
  4. Gauss-Newton refinement of taps 1..511 (tap 0 held) against the
     reference magnitudes, with weighted minimum-norm steps so that the
     shape stays close to the minimum-phase design.  This is what reaches the
     20 Hz and 50 Hz points, which 512 taps cannot follow from the smooth
     curve alone.
  5. Quantisation to 24 bits, plus a tiny decaying tail after frame 512 that
     carries a fixed small share of the total energy.
"""

import numpy as np

SAMPLE_RATE = 44100
TOTAL_FRAMES = 44101
ACTIVE_TAPS = 512
FULL_SCALE = 1 << 23

REFERENCE_HZ = np.array(
    [20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 15000.0, 20000.0]
)

# name -> (target dB at REFERENCE_HZ, first-sample value, share of energy in
# the first 512 frames)
RESPONSES = {
    "cin.wav": (
        np.array([-0.7, 1.5, 1.7, 1.3, 1.4, 2.5, 1.2, 2.1, 0.2, -1.9, -1.6]),
        0.966,
        0.9990,
    ),
    "cout.wav": (
        np.array([-3.2, 0.6, 0.3, 0.2, 0.6, 0.7, 0.3, 0.3, 0.4, 0.3, -0.5]),
        0.966,
        0.99975,
    ),
}

LONG_FFT = 1 << 17
TAPER_TAPS = 48
NYQUIST_HZ = SAMPLE_RATE / 2.0


class DesignError(RuntimeError):
    pass


def response_db(taps, freqs_hz=REFERENCE_HZ, rate=SAMPLE_RATE):
    """Magnitude in dB of sum h[n] exp(-j 2 pi f n / rate) at the given frequencies."""
    n = np.arange(len(taps))
    phase = np.exp(-2j * np.pi * np.outer(freqs_hz, n) / rate)
    return 20.0 * np.log10(np.abs(phase @ taps))


def _smooth_curve_db(control_hz, control_db, grid_hz):
    """Cubic Hermite (Catmull-Rom style, monotone-limited) in log-frequency."""
    x = np.log(control_hz)
    y = np.asarray(control_db, dtype=float)
    d = np.diff(y) / np.diff(x)
    slopes = np.zeros_like(y)
    for i in range(1, len(y) - 1):
        if d[i - 1] * d[i] > 0:
            # harmonic mean keeps the curve inside the neighbouring values
            w1 = 2 * (x[i + 1] - x[i]) + (x[i] - x[i - 1])
            w2 = (x[i + 1] - x[i]) + 2 * (x[i] - x[i - 1])
            slopes[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i])
    gx = np.log(np.clip(grid_hz, control_hz[0], control_hz[-1]))
    idx = np.clip(np.searchsorted(x, gx) - 1, 0, len(x) - 2)
    h = x[idx + 1] - x[idx]
    t = (gx - x[idx]) / h
    t2, t3 = t * t, t * t * t
    return (
        (2 * t3 - 3 * t2 + 1) * y[idx]
        + (t3 - 2 * t2 + t) * h * slopes[idx]
        + (-2 * t3 + 3 * t2) * y[idx + 1]
        + (t3 - t2) * h * slopes[idx + 1]
    )


def _minimum_phase(mag_db_full):
    """Minimum-phase impulse response from a full-circle log magnitude (real cepstrum)."""
    n = len(mag_db_full)
    log_mag = mag_db_full * (np.log(10.0) / 20.0)
    cep = np.fft.ifft(log_mag).real
    fold = np.zeros(n)
    fold[0] = cep[0]
    fold[1 : n // 2] = 2.0 * cep[1 : n // 2]
    fold[n // 2] = cep[n // 2]
    return np.fft.ifft(np.exp(np.fft.fft(fold))).real


def _design_long(targets_db, nyquist_db):
    control_hz = np.concatenate(([5.0], REFERENCE_HZ, [NYQUIST_HZ]))
    low_db = targets_db[0] + 0.6 * (targets_db[0] - targets_db[1])
    control_db = np.concatenate(([low_db], targets_db, [nyquist_db]))
    grid = np.arange(LONG_FFT // 2 + 1) * SAMPLE_RATE / LONG_FFT
    half = _smooth_curve_db(control_hz, control_db, grid)
    full = np.concatenate((half, half[-2:0:-1]))
    return _minimum_phase(full)


def _truncate(long_taps):
    taps = long_taps[:ACTIVE_TAPS].copy()
    fade = 0.5 * (1.0 + np.cos(np.pi * (np.arange(TAPER_TAPS) + 1) / (TAPER_TAPS + 1)))
    taps[-TAPER_TAPS:] *= fade
    return taps


def _solve_nyquist_point(targets_db, first_sample):
    """Bisect the free point at Nyquist until the minimum-phase h[0] matches."""
    lo, hi = -40.0, 12.0
    for _ in range(50):
        mid = 0.5 * (lo + hi)
        if _design_long(targets_db, mid)[0] > first_sample:
            hi = mid
        else:
            lo = mid
    return 0.5 * (lo + hi)


def _refine(taps, targets_db, iterations=40):
    """Gauss-Newton on taps 1..N-1 toward the reference magnitudes, tap 0 fixed."""
    n = np.arange(len(taps))
    # Prefer changes early in the response and none at the tapered end.
    weight = 0.25 + np.exp(-n / 160.0)
    weight[-TAPER_TAPS:] *= np.linspace(1.0, 0.0, TAPER_TAPS) ** 2
    weight[0] = 0.0
    basis = np.exp(-2j * np.pi * np.outer(REFERENCE_HZ, n) / SAMPLE_RATE)
    db_per_neper = 20.0 / np.log(10.0)
    for _ in range(iterations):
        spectrum = basis @ taps
        mag = np.abs(spectrum)
        err = db_per_neper * np.log(mag) - targets_db
        if np.max(np.abs(err)) < 1e-6:
            break
        # d(dB)/dh[n] = 20/ln10 * Re(conj(H) e^{-jwn}) / |H|^2
        jac = db_per_neper * (np.conj(spectrum)[:, None] * basis).real / (mag**2)[:, None]
        jw = jac * weight[None, :]
        step = jw.T @ np.linalg.solve(jw @ jac.T + 1e-9 * np.eye(len(err)), -err)
        taps = taps + step
    return taps


def _tail(long_taps, head_energy, head_share):
    """A small smooth tail after the active taps holding a fixed share of the energy."""
    count = TOTAL_FRAMES - ACTIVE_TAPS
    k = np.arange(count)
    src = long_taps[ACTIVE_TAPS : ACTIVE_TAPS + count]
    shape = src * np.exp(-k / 2500.0) * np.sin(0.5 * np.pi * np.minimum(k / 32.0, 1.0)) ** 2
    energy = float(np.sum(shape**2))
    if energy <= 0.0:
        return np.zeros(count)
    wanted = head_energy * (1.0 - head_share) / head_share
    return shape * np.sqrt(wanted / energy)


def quantise(samples):
    q = np.round(np.asarray(samples) * FULL_SCALE)
    return np.clip(q, -FULL_SCALE, FULL_SCALE - 1).astype(np.int64)


def design(name):
    """Return the 44101 quantised 24-bit sample values of a response."""
    targets_db, first_sample, head_share = RESPONSES[name]
    nyquist_db = _solve_nyquist_point(targets_db, first_sample)
    long_taps = _design_long(targets_db, nyquist_db)
    taps = _truncate(long_taps)
    taps[0] = quantise([first_sample])[0] / FULL_SCALE
    taps = _refine(taps, targets_db)
    head = quantise(taps)
    head_real = head / FULL_SCALE
    tail = quantise(_tail(long_taps, float(np.sum(head_real**2)), head_share))
    return np.concatenate((head, tail))


def measure(samples):
    """Figures of a quantised response: dB at the reference points, peak, head energy share."""
    x = np.asarray(samples, dtype=float) / FULL_SCALE
    head = x[:ACTIVE_TAPS]
    return {
        "db": response_db(head),
        "peak": float(x[0]),
        "peak_index": int(np.argmax(np.abs(x))),
        "head_share": float(np.sum(head**2) / np.sum(x**2)),
    }


def check(name, samples, tolerance_db=0.2, peak_tolerance=0.005):
    targets_db, first_sample, head_share = RESPONSES[name]
    figures = measure(samples)
    problems = []
    if len(samples) != TOTAL_FRAMES:
        problems.append("frame count %d" % len(samples))
    worst = float(np.max(np.abs(figures["db"] - targets_db)))
    if worst > tolerance_db:
        problems.append("magnitude off by %.3f dB" % worst)
    if figures["peak_index"] != 0:
        problems.append("largest sample at frame %d" % figures["peak_index"])
    if abs(figures["peak"] - first_sample) > peak_tolerance:
        problems.append("first sample %.4f" % figures["peak"])
    if figures["head_share"] < head_share - 1e-4:
        problems.append("head energy share %.5f" % figures["head_share"])
    if problems:
        raise DesignError("%s: %s" % (name, "; ".join(problems)))
    return figures
