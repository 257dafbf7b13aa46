"""Byte-exact writer for mono 24-bit PCM WAV files with a small INFO list."""

import struct

import numpy as np

INFO_SOFTWARE = b"Zerval IR\0\0\0"  # 12 bytes, even length, NUL padded


def wav_bytes(samples, rate):
    """RIFF/WAVE with fmt, data (padded to even length) and a 24-byte LIST INFO chunk."""
    values = np.asarray(samples, dtype=np.int64)
    if values.min() < -(1 << 23) or values.max() >= (1 << 23):
        raise ValueError("sample out of 24-bit range")
    data = _pack24(values)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 3, 3, 24)
    pad = b"\0" if len(data) % 2 else b""
    info = b"INFO" + b"ISFT" + struct.pack("<I", len(INFO_SOFTWARE)) + INFO_SOFTWARE
    body = (
        b"WAVE"
        + b"fmt " + struct.pack("<I", len(fmt)) + fmt
        + b"data" + struct.pack("<I", len(data)) + data + pad
        + b"LIST" + struct.pack("<I", len(info)) + info
    )
    return b"RIFF" + struct.pack("<I", len(body)) + body


def _pack24(values):
    """Little-endian 3-byte two's complement frames."""
    u = (values & 0xFFFFFF).astype(np.uint32)
    out = np.empty((len(u), 3), dtype=np.uint8)
    out[:, 0] = u & 0xFF
    out[:, 1] = (u >> 8) & 0xFF
    out[:, 2] = (u >> 16) & 0xFF
    return out.tobytes()
