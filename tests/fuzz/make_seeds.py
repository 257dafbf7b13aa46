#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus (committed; rerun only to change it): a few small stored
states, settings files in each of the framework's forms (with files that once got past the
settings check), and a few small audio files of every container and sample format the renderer
reads."""

import math
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
DEFAULTS = [("band1id", 22000.0), ("band2id", 500.0), ("band3id", 500.0), ("band4id", 500.0),
            ("band15d", 800.0), ("band6id", 800.0), ("band7id", 50.0), ("band8id", 0.0),
            ("band9id", 0.0), ("band10id", 0.0), ("band11id", 0.0), ("band12id", 0.0),
            ("band13id", 0.0), ("band14id", 0.0), ("button1id", 1.0), ("button2id", 1.0),
            ("button3id", 1.0), ("button4id", 1.0), ("button5id", 1.0), ("button6id", 1.0),
            ("button7id", 1.0), ("button8id", 1.0), ("dtype", 0.0)]


def blob(text):
    data = text.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(data)) + data + b"\0"


def state(values, name=None, header=""):
    attrs = f' presetName="{name}"' if name is not None else ""
    params = "".join(f'<PARAM id="{i}" value="{v!r}"/>' for i, v in values)
    return blob(f"{header}<PARAMS{attrs}>{params}</PARAMS>")


def samples(frames, channels):
    return [[0.5 * math.sin(0.05 * (n + 1) * (c + 1)) for c in range(channels)] for n in range(frames)]


def wav(frames, channels, bits, fmt=1, rate=44100, data_first=False):
    width = bits // 8
    data = bytearray()
    for frame in samples(frames, channels):
        for x in frame:
            if fmt == 3:
                data += struct.pack("<f", x)
            elif bits == 8:
                data += struct.pack("<B", int(128 + 127 * x))
            else:
                data += int(x * (2 ** (bits - 1) - 1)).to_bytes(width, "little", signed=True)
    fmt_chunk = struct.pack("<HHIIHH", fmt, channels, rate, (rate * channels * width) & 0xFFFFFFFF, channels * width,
                            bits)
    chunks = [b"fmt " + struct.pack("<I", 16) + fmt_chunk, b"data" + struct.pack("<I", len(data)) + data]
    body = b"WAVE" + b"".join(reversed(chunks) if data_first else chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def aiff(frames, channels, bits, compression=None):
    width = bits // 8
    data = bytearray()
    little = compression == b"sowt"
    for frame in samples(frames, channels):
        for x in frame:
            if compression == b"fl32":
                data += struct.pack(">f", x)
            else:
                data += int(x * (2 ** (bits - 1) - 1)).to_bytes(width, "little" if little else "big", signed=True)
    rate = bytes([0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0])
    comm = struct.pack(">hIh", channels, frames, bits) + rate
    kind = b"AIFF"
    chunks = b""
    if compression is not None:
        kind = b"AIFC"
        comm += compression + b"\0\0"
        chunks += b"FVER" + struct.pack(">II", 4, 0xA2805140)
    chunks += b"COMM" + struct.pack(">I", len(comm)) + comm
    chunks += b"SSND" + struct.pack(">III", 8 + len(data), 0, 0) + data
    return b"FORM" + struct.pack(">I", 4 + len(chunks)) + kind + chunks


def crc8(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x8005) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc


def flac_frame(number, frames, channels):
    """One frame with verbatim 16-bit subframes."""
    header = bytes([0xFF, 0xF8, 0x69, ((channels - 1) << 4) | 0x08, number, frames - 1])
    header += bytes([crc8(header)])
    frame = bytearray(header)
    columns = list(zip(*samples(frames, channels)))
    for column in columns:
        frame.append(0x02)  # verbatim subframe
        for x in column:
            frame += int(x * 32767).to_bytes(2, "big", signed=True)
    frame += crc16(frame).to_bytes(2, "big")
    return bytes(frame)


def flac(frames, channels, later_channels=()):
    """A FLAC stream of one frame with verbatim 16-bit subframes, then a frame of the same size
    for each later channel count (which need not match the stream information)."""
    total = frames * (1 + len(later_channels))
    info = struct.pack(">HH", frames, frames) + b"\0" * 6
    packed = (44100 << 44) | ((channels - 1) << 41) | (15 << 36) | total
    info += packed.to_bytes(8, "big") + b"\0" * 16
    stream = b"fLaC" + bytes([0x80]) + len(info).to_bytes(3, "big") + info
    frames_data = [flac_frame(0, frames, channels)]
    frames_data += [flac_frame(n + 1, frames, c) for n, c in enumerate(later_channels)]
    return stream + b"".join(frames_data)


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data):
    """The framework's own base64: the size, a dot, six bits a character from bit 0 up."""
    bits = int.from_bytes(data, "little")
    chars = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(JUCE_BASE64[(bits >> (6 * i)) & 63] for i in range(chars))


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def settings_xml(pairs, elements=()):
    """The XML form: values in "val", and the given (name, xml) pairs as child elements."""
    body = "".join(f'  <VALUE name="{name}">\n    {xml}\n  </VALUE>\n' for name, xml in elements)
    body += "".join(f'  <VALUE name="{xml_escape(k)}" val="{xml_escape(v)}"/>\n' for k, v in pairs)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n{body}</PROPERTIES>\n'.encode("utf-8")


def settings_binary(pairs, compressed):
    """The binary form: a count, then zero-terminated keys and values (raw bytes allowed)."""
    raw = lambda x: x if isinstance(x, bytes) else x.encode("utf-8")
    contents = struct.pack("<i", len(pairs)) + b"".join(raw(k) + b"\0" + raw(v) + b"\0" for k, v in pairs)
    return b"CPRP" + zlib.compress(contents, 9) if compressed else b"PROP" + contents


DEVICE_SETUP = ('<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName="default" '
                'audioDeviceRate="48000.0" audioDeviceBufferSize="512" audioDeviceInChans="11" '
                'audioDeviceOutChans="11"><MIDIINPUT name="Keys" identifier="hw:2,0,0"/></DEVICESETUP>')


def nested(depth):
    return "<a>" * depth + "</a>" * depth


def write_settings(folder):
    app = [("filterState", juce_base64(state(DEFAULTS))), ("shouldMuteInput", "1"), ("windowX", "120"),
           ("windowY", "80"), ("lastStateFile", "/home/user/Documents/warm.state")]
    (folder / "app.xml").write_bytes(settings_xml(app, [("audioSetup", DEVICE_SETUP)]))
    (folder / "app.binary").write_bytes(settings_binary(app + [("audioSetup", DEVICE_SETUP)], False))
    (folder / "app.compressed").write_bytes(settings_binary(app + [("audioSetup", DEVICE_SETUP)], True))
    (folder / "editor.compressed").write_bytes(settings_binary([("Width", "1173"), ("Height", "423")], True))

    # Files that once got past the check, each in a form that keeps it small.
    (folder / "nested-audio-setup.xml").write_bytes(settings_xml([("audioSetup", nested(20000))]))
    (folder / "nested-audio-setup.compressed").write_bytes(
        settings_binary([("audioSetup", nested(20000))], True))
    (folder / "negative-state-size.xml").write_bytes(settings_xml([("filterState", "-1.AAAA")]))
    (folder / "huge-state-size.binary").write_bytes(
        settings_binary([("filterState", "99999999999999999999.AAAA")], False))
    (folder / "many-values.compressed").write_bytes(
        settings_binary([(f"key{i}", "1") for i in range(60000)], True))
    (folder / "long-channel-mask.compressed").write_bytes(
        settings_binary([("audioSetup", DEVICE_SETUP.replace('InChans="11"', f'InChans="{"1" * 800000}"'))],
                        True))
    (folder / "not-utf8.binary").write_bytes(
        settings_binary([("lastStateFile", b"/home/\xff\xfe.state"), ("windowX", "1")], False))
    (folder / "empty-name.compressed").write_bytes(settings_binary([("", "1")], True))
    (folder / "foreign-encoding.xml").write_bytes(
        settings_xml([("audioSetup", '<?xml version="1.0" encoding="ISO-8859-1"?><DEVICESETUP/>')]))


def compressed_int(n):
    """The framework's OutputStream::writeCompressedInt for a number that is not negative."""
    data = n.to_bytes((n.bit_length() + 7) // 8, "little") if n else b""
    return bytes([len(data)]) + data


def vst3_state(plugin, private, declared=None):
    """A state as JUCE's VST3 wrapper hands it to a host: the plug-in's blob, eight zero bytes,
    the wrapper's private part (a serialised tree), its size and the text "JUCEPrivateData"."""
    size = len(private) if declared is None else declared
    return plugin + bytes(8) + private + struct.pack("<Q", size) + b"JUCEPrivateData"


def private_tree(bypass=None, children=0, nested_depth=0):
    props = b"" if bypass is None else b"Bypass\0" + compressed_int(1) + bytes([2 if bypass else 3])
    child = b"a\0" + compressed_int(0) + compressed_int(1)
    return (b"JUCEPrivateData\0" + compressed_int(0 if bypass is None else 1) + props
            + compressed_int(1 if nested_depth else children) + child * nested_depth
            + (b"a\0" + compressed_int(0) + compressed_int(0) if nested_depth else b""))


def write_vst3_states(folder):
    plugin = state(DEFAULTS)
    (folder / "vst3-bypassed").write_bytes(vst3_state(plugin, private_tree(True)))
    (folder / "vst3-private-size-beyond").write_bytes(vst3_state(b"", b"", 0xffffffff00001000))
    (folder / "vst3-nested-private-tree").write_bytes(vst3_state(plugin, private_tree(nested_depth=10000)))
    (folder / "vst3-huge-child-count").write_bytes(vst3_state(plugin, private_tree(children=0x7fffffff)))


# What the factory fuzzer plants in place of the record or of a preset (its first two bytes).
NOTHING, TEXT, EMPTY, CUT_SHORT, FIFO, DEV_ZERO, FOLDER, LINK_OUT, DANGLING, LINK_SELF, SPARSE = range(11)


def factory_input(record_kind, preset_kind, preset_index, record_text=b"", preset_text=b""):
    return bytes([record_kind, preset_kind, preset_index]) + record_text + b"\0" + preset_text


def write_factory(folder):
    names = sorted(p.name for p in (HERE.parent.parent / "presets" / "factory").glob("*.qxp"))
    record = "".join(n + "\n" for n in names).encode("utf-8")
    some = "".join(n + "\r\n" for n in names[:4]).encode("utf-8")
    seeds = {
        "first-opening": factory_input(NOTHING, NOTHING, 0),
        "all-recorded": factory_input(TEXT, NOTHING, 1, record),
        "some-recorded-one-deleted": factory_input(TEXT, DANGLING, 2, some),
        "empty-copy-recorded": factory_input(TEXT, EMPTY, 3, record),
        "cut-short-copy-recorded": factory_input(TEXT, CUT_SHORT, 4, record, b"x" * 300),
        "changed-copy": factory_input(TEXT, TEXT, 5, record, b"not a preset"),
        "record-fifo": factory_input(FIFO, NOTHING, 0),
        "record-dev-zero": factory_input(DEV_ZERO, NOTHING, 0),
        "record-folder": factory_input(FOLDER, NOTHING, 0),
        "record-sparse": factory_input(SPARSE, NOTHING, 0),
        "record-link-out": factory_input(LINK_OUT, NOTHING, 0, record),
        "record-link-self": factory_input(LINK_SELF, NOTHING, 0),
        "record-link-to-private-file": factory_input(LINK_OUT, NOTHING, 0, b"-----BEGIN PRIVATE KEY-----\nsecret\n"),
        "record-not-utf8": factory_input(TEXT, NOTHING, 0, b"\xff\xfe" + record),
        "record-with-bom-and-blanks": factory_input(TEXT, NOTHING, 0, b"\xef\xbb\xbf\n  \n" + some),
        "preset-fifo": factory_input(TEXT, FIFO, 6, some),
        "preset-dev-zero": factory_input(NOTHING, DEV_ZERO, 7),
        "preset-folder": factory_input(TEXT, FOLDER, 8, record),
        "preset-link-out-cut-short": factory_input(NOTHING, LINK_OUT, 9, b"", b"VC2!"),
        "preset-link-self": factory_input(TEXT, LINK_SELF, 0, record),
        "preset-sparse": factory_input(NOTHING, SPARSE, 1),
    }
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


def main():
    states = HERE / "corpus" / "state"
    audio = HERE / "corpus" / "audio"
    states.mkdir(parents=True, exist_ok=True)
    settings = HERE / "corpus" / "settings"
    settings.mkdir(parents=True, exist_ok=True)
    write_settings(settings)
    audio.mkdir(parents=True, exist_ok=True)
    factory = HERE / "corpus" / "factory"
    factory.mkdir(parents=True, exist_ok=True)
    write_factory(factory)

    changed = [(i, {"band8id": -3.5, "dtype": 2.0, "button5id": 0.0}.get(i, v)) for i, v in DEFAULTS]
    (states / "default").write_bytes(state(DEFAULTS))
    (states / "named").write_bytes(state(changed, "Warm &amp; bright"))
    (states / "declared").write_bytes(state(DEFAULTS[:5], "x", '<?xml version="1.0" encoding="UTF-8"?>\n'))
    (states / "commented").write_bytes(blob('<!-- by hand --><PARAMS presetName=\'a&#x41;\'>'
                                            '<PARAM id="band9id" value=" 6 "/><![CDATA[x]]></PARAMS>'))

    write_vst3_states(states)

    (audio / "pcm16-stereo.wav").write_bytes(wav(32, 2, 16))
    (audio / "pcm24-mono.wav").write_bytes(wav(32, 1, 24))
    (audio / "pcm8-stereo.wav").write_bytes(wav(16, 2, 8))
    (audio / "float32-stereo.wav").write_bytes(wav(16, 2, 32, fmt=3))
    (audio / "pcm16-stereo.aiff").write_bytes(aiff(32, 2, 16))
    (audio / "sowt-mono.aifc").write_bytes(aiff(16, 1, 16, b"sowt"))
    (audio / "fl32-stereo.aifc").write_bytes(aiff(16, 2, 32, b"fl32"))
    (audio / "verbatim-stereo.flac").write_bytes(flac(32, 2))
    (audio / "data-before-format.wav").write_bytes(wav(16, 2, 16, data_first=True))
    (audio / "rate-2-31.wav").write_bytes(wav(16, 2, 16, rate=0x80000000))
    (audio / "no-channels.wav").write_bytes(wav(16, 0, 16))
    (audio / "channel-count-changes.flac").write_bytes(flac(32, 2, [1]))


if __name__ == "__main__":
    main()
