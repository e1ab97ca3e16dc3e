#!/usr/bin/env python3
"""Writes the sound Quillmere plays when a batch has ended.

    make-sound.py OUTPUT.wav

A short music-box tune in G major, about 4.6 seconds, synthesised from
plucked bell-like tones: every note is a sum of exponentially decaying sine
partials (a slightly detuned twin of the fundamental gives the shimmer, a
few inharmonic upper partials the metallic "tine" attack). The result is
44.1 kHz, 16-bit stereo, peak-normalised below full scale.

Only the standard library is used and there is no randomness, so the same
Python gives the same file byte for byte. The build runs this script, so it
is written to be quick: each distinct pitch is rendered once, and a decaying
partial is built by repeatedly doubling a run of complex samples (one
multiplication per sample in a list comprehension) rather than by calling
sin and exp for every sample.
"""

import array
import cmath
import math
import os
import sys
import wave

RATE = 44100
PEAK = 0.89  # about -1 dBFS
EIGHTH = 0.17  # seconds
FADE_OUT = 0.45  # seconds at the end
TAIL = 1.55  # seconds the last chord rings after it starts
ROLL = 0.028  # seconds between the notes of a rolled chord

# (ratio to the fundamental, relative amplitude, decay time as a fraction of
# the fundamental's). The 1.0023 twin beats slowly against the fundamental;
# 2.76, 5.40 and 8.93 are not harmonics and give the metallic colour of a
# struck steel tooth.
PARTIALS = (
    (1.0, 1.0, 1.0),
    (1.0023, 0.35, 0.8),
    (2.0, 0.16, 0.45),
    (2.76, 0.10, 0.22),
    (5.40, 0.07, 0.08),
    (8.93, 0.04, 0.035),
)

# Melody and accompaniment: (start in eighths, note, velocity). Three bars
# of waltz time, then a rolled G major chord.
TUNE = (
    # bar 1: G major, the melody falls from D and turns back up
    (0, "D6", 1.0), (0, "G4", 0.55), (2, "B5", 0.8), (2, "D5", 0.4),
    (3, "G5", 0.75), (4, "A5", 0.8), (4, "B4", 0.4), (5, "B5", 0.8),
    # bar 2: C major, a leap up to E and down again
    (6, "C6", 0.95), (6, "C5", 0.5), (8, "E6", 0.85), (8, "G4", 0.4),
    (9, "D6", 0.75), (10, "B5", 0.85), (10, "E5", 0.4),
    # bar 3: D seventh, running down to the leading note
    (12, "A5", 0.85), (12, "D4", 0.55), (13, "B5", 0.7), (14, "G5", 0.75),
    (14, "A4", 0.4), (15, "E5", 0.7), (16, "F#5", 0.85), (16, "C5", 0.4),
)
LAST_CHORD = ("G3", "G4", "D5", "G5", "B5", "D6", "G6")
LAST_CHORD_AT = 18  # eighths
CHORD_VELOCITY = 0.5  # seven notes together: each one softer than the tune

NOTE_STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def frequency(name):
    """Equal-tempered frequency of a note name such as "F#5" (A4 = 440 Hz)."""
    step = NOTE_STEPS[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        step, rest = step + 1, rest[1:]
    elif rest.startswith("b"):
        step, rest = step - 1, rest[1:]
    midi = 12 * (int(rest) + 1) + step
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def damped_tone(freq, amplitude, decay, length):
    """length samples of amplitude * exp(-t / decay) * exp(i 2 pi freq t), complex.

    Built by doubling: the second half of any prefix is the prefix turned by
    the rotation that belongs to the prefix's length.
    """
    step = cmath.exp(complex(-1.0 / (decay * RATE), 2.0 * math.pi * freq / RATE))
    samples = [complex(amplitude, 0.0)]
    while len(samples) < length:
        turn = step ** len(samples)
        prefix = samples[: length - len(samples)]
        samples += [sample * turn for sample in prefix]
    return samples


def pluck(freq, room):
    """One music-box note of the given pitch, peak near 1.

    The note lasts until its longest partial has died away, but at most room
    samples.
    """
    # Higher teeth are shorter and die away sooner.
    ring = min(1.1, 0.65 * (523.25 / freq) ** 0.5)
    partials = []
    for ratio, amplitude, decay_share in PARTIALS:
        if freq * ratio < 16000.0:
            decay = ring * decay_share
            # Once 50 dB below the note's peak a partial no longer counts.
            audible = min(room, max(1, int(decay * math.log(316.0 * amplitude) * RATE)))
            partials.append((audible, freq * ratio, amplitude, decay))
    # Longest first: it sets the note's length and needs no adding.
    partials.sort(reverse=True)
    total = None
    for audible, partial_freq, amplitude, decay in partials:
        tone = damped_tone(partial_freq, amplitude, decay, audible)
        if total is None:
            total = tone
        else:
            total[:audible] = [a + b for a, b in zip(total, tone)]
    note = [z.imag for z in total]
    # A 1.5 ms rise keeps the start of the note free of a click.
    rise = min(int(0.0015 * RATE), len(note))
    for i in range(rise):
        note[i] *= i / rise
    return note


def score():
    """(start in seconds, frequency, velocity, pan -1..1) for every note."""
    events = [(at * EIGHTH, frequency(name), velocity) for at, name, velocity in TUNE]
    chord_start = LAST_CHORD_AT * EIGHTH
    for index, name in enumerate(LAST_CHORD):
        events.append((chord_start + index * ROLL, frequency(name), CHORD_VELOCITY))
    result = []
    for start, freq, velocity in events:
        # Low notes a little to the left, high ones a little to the right.
        pan = max(-0.6, min(0.6, math.log2(freq / 660.0) * 0.35))
        result.append((start, freq, velocity, pan))
    return sorted(result)


def render():
    """The whole tune as a pair of channel sample lists (floats)."""
    length = int((LAST_CHORD_AT * EIGHTH + TAIL) * RATE)
    left = [0.0] * length
    right = [0.0] * length
    notes = {}
    for start, freq, velocity, pan in score():
        first = int(start * RATE)
        note = notes.get(freq)
        if note is None:
            # Events come in time order, so the first start of a pitch
            # leaves its note the most room.
            note = notes[freq] = pluck(freq, length - first)
        end = min(length, first + len(note))
        angle = (pan + 1.0) * math.pi / 4.0  # constant-power panning
        for channel, gain in ((left, math.cos(angle)), (right, math.sin(angle))):
            gain *= velocity
            channel[first:end] = [
                mixed + gain * sample for mixed, sample in zip(channel[first:end], note)
            ]
    fade = int(FADE_OUT * RATE)
    for i in range(fade):
        weight = 0.5 + 0.5 * math.cos(math.pi * (i + 1) / fade)
        left[length - fade + i] *= weight
        right[length - fade + i] *= weight
    return left, right


def to_pcm(left, right):
    """Interleaved 16-bit frames in native byte order, scaled so the peak is
    PEAK; the wave module stores them little-endian on any machine."""
    peak = max(max(map(abs, left)), max(map(abs, right)))
    if peak == 0.0:
        raise RuntimeError("the tune rendered as silence")
    scale = PEAK * 32767.0 / peak
    frames = array.array("h", bytes(4 * len(left)))
    frames[0::2] = array.array("h", (round(v * scale) for v in left))
    frames[1::2] = array.array("h", (round(v * scale) for v in right))
    return frames.tobytes()


def write_wave(path, data):
    """Writes the frames as a 16-bit stereo WAVE file.

    The file appears under its name only when complete, so an interrupted
    build never leaves a truncated sound that looks up to date.
    """
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    partial = path + ".part"
    try:
        with open(partial, "wb") as raw, wave.open(raw, "wb") as out:
            out.setnchannels(2)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(data)
        os.replace(partial, path)
    except BaseException:
        if os.path.exists(partial):
            os.remove(partial)
        raise


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make-sound.py OUTPUT.wav\n")
        return 2
    try:
        write_wave(argv[1], to_pcm(*render()))
    except OSError as error:
        sys.stderr.write("make-sound.py: cannot write %s: %s\n" % (argv[1], error.strerror or error))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
