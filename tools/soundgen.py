#!/usr/bin/env python3
"""Synthesizes the game's sound effects from the recipes below and writes them as 16-bit mono
44.1 kHz WAV files into resources/audio/sound/ (the game plays them as "sound/<name>").

Every recipe is a few layers (tones, pitch sweeps, filtered noise) placed on a timeline; the
result is normalised to the recipe's peak level and faded at both ends so nothing clicks.
Noise comes from a seeded generator, so running the script again writes the same bytes.

    python3 tools/soundgen.py                 # writes every clip
    python3 tools/soundgen.py --out DIR hammer win
    python3 tools/soundgen.py --list
    python3 tools/soundgen.py --check         # exit 1 when a shipped clip differs from its recipe

Standard library only (wave, math, struct, random, filecmp, tempfile).
"""

import argparse
import filecmp
import math
import os
import random
import struct
import sys
import tempfile
import wave

RATE = 44100
# A clip is at most this long, which keeps every file under 60 KB (16-bit mono).
MAX_SECONDS = 0.66


# --- building blocks ------------------------------------------------------------------------------
# Each returns a list of floats (about -1..1) at RATE; mix() places them on a timeline.

def frames(seconds):
    return int(round(seconds * RATE))


def envelope(n, attack, decay):
    """Fast linear attack (seconds), then exponential decay (seconds to fall to 1/e)."""
    a = max(1, frames(attack))
    out = []
    for i in range(n):
        t = i / RATE
        level = min(1.0, i / a) * math.exp(-max(0.0, t - attack) / decay)
        out.append(level)
    return out


def tone(freq, seconds, partials=((1, 1.0),), attack=0.004, decay=0.15, vibrato=0.0, vibrato_hz=6.0):
    """A pitched note: partials are (multiple of freq, level); vibrato is a pitch depth in semitones."""
    n = frames(seconds)
    env = envelope(n, attack, decay)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * 2 ** (vibrato * math.sin(2 * math.pi * vibrato_hz * t) / 12)
        phase += 2 * math.pi * f / RATE
        out[i] = env[i] * sum(level * math.sin(phase * k) for k, level in partials)
    return out


def sweep(f0, f1, seconds, partials=((1, 1.0),), attack=0.004, decay=1.0):
    """A tone gliding exponentially from f0 to f1 Hz."""
    n = frames(seconds)
    env = envelope(n, attack, decay)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        f = f0 * (f1 / f0) ** (i / max(1, n - 1))
        phase += 2 * math.pi * f / RATE
        out[i] = env[i] * sum(level * math.sin(phase * k) for k, level in partials)
    return out


def noise(seconds, seed, lowpass=None, highpass=None, attack=0.002, decay=0.08, lowpass_end=None):
    """White noise through one-pole filters (cut-offs in Hz); lowpass may glide to lowpass_end."""
    rng = random.Random(seed)
    n = frames(seconds)
    env = envelope(n, attack, decay)
    out = [0.0] * n
    low = 0.0
    prev_in = 0.0
    high = 0.0
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        if highpass:
            rc = 1 / (2 * math.pi * highpass)
            alpha = rc / (rc + 1 / RATE)
            high = alpha * (high + x - prev_in)
            prev_in = x
            x = high
        if lowpass:
            cut = lowpass if lowpass_end is None else lowpass * (lowpass_end / lowpass) ** (i / max(1, n - 1))
            beta = 1 - math.exp(-2 * math.pi * cut / RATE)
            low += beta * (x - low)
            x = low
        out[i] = env[i] * x
    return out


def swell(signal, rise):
    """Shapes a layer to grow over rise seconds before its own envelope takes over (whooshes)."""
    r = max(1, frames(rise))
    return [s * min(1.0, (i / r) ** 2) for i, s in enumerate(signal)]


def mix(length, *layers):
    """layers are (start seconds, gain, samples); returns length seconds of their sum."""
    out = [0.0] * frames(length)
    for start, gain, samples in layers:
        offset = frames(start)
        for i, s in enumerate(samples):
            j = offset + i
            if j >= len(out):
                break
            out[j] += gain * s
    return out


def note_hz(name):
    """'C5', 'F#4', 'Bb6' -> Hz (A4 = 440)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis += 1
        rest = rest[1:]
    elif rest[0] == "b":
        semis -= 1
        rest = rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


# Timbres
BELL = ((1, 1.0), (2.76, 0.35), (5.4, 0.15))
GLOCK = ((1, 1.0), (3.0, 0.25), (6.1, 0.08))
SOFT = ((1, 1.0), (2, 0.2), (3, 0.06))
BRASSY = ((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15), (5, 0.08))
METAL = ((1, 1.0), (1.51, 0.6), (2.23, 0.4), (3.17, 0.25))


def arpeggio(notes, step, partials, decay, attack=0.004, hold=0.35):
    """Notes started step seconds apart, each ringing for hold seconds."""
    return [(i * step, 1.0, tone(note_hz(n), hold, partials, attack=attack, decay=decay)) for i, n in enumerate(notes)]


# --- recipes --------------------------------------------------------------------------------------
# name -> (peak level 0..1, function returning the samples)

def anchor():
    # The hammer's chain catching: a metallic clink over a short dull knock.
    return mix(0.4,
               (0.0, 0.55, tone(1180, 0.4, METAL, attack=0.001, decay=0.08)),
               (0.0, 0.5, noise(0.05, seed=11, lowpass=2500, decay=0.012)),
               (0.0, 0.6, sweep(220, 110, 0.12, SOFT, attack=0.002, decay=0.04)))


def break_brick():
    # A thud with a crumbling noise burst: a low sweep for the body, filtered noise for the debris.
    return mix(0.42,
               (0.0, 0.9, sweep(150, 55, 0.25, SOFT, attack=0.002, decay=0.07)),
               (0.0, 0.7, noise(0.35, seed=21, lowpass=1800, lowpass_end=400, decay=0.09)),
               (0.03, 0.35, noise(0.2, seed=22, lowpass=3500, highpass=600, decay=0.04)),
               (0.09, 0.25, noise(0.2, seed=23, lowpass=2500, highpass=400, decay=0.035)))


def break_diamond():
    # Glass shattering: a bright noise burst and scattered high pings.
    rng = random.Random(31)
    layers = [(0.0, 0.6, noise(0.3, seed=32, highpass=2500, lowpass=11000, decay=0.06)),
              (0.0, 0.5, sweep(160, 70, 0.15, SOFT, decay=0.05))]
    for i in range(7):
        start = 0.01 + i * 0.035 + rng.uniform(0, 0.02)
        freq = rng.uniform(2400, 5200)
        layers.append((start, 0.35, tone(freq, 0.2, GLOCK, attack=0.001, decay=0.05)))
    return mix(0.5, *layers)


def collapse():
    # A part of the building giving way: a low rumble that swells and rolls off, with knocks of
    # falling blocks scattered over it.
    rng = random.Random(91)
    layers = [(0.0, 1.0, swell(noise(0.62, seed=92, lowpass=260, lowpass_end=120, decay=0.22), 0.05)),
              (0.0, 0.55, sweep(70, 42, 0.6, SOFT, attack=0.01, decay=0.2))]
    for i in range(9):
        start = 0.03 + i * 0.055 + rng.uniform(0, 0.03)
        layers.append((start, 0.45 - 0.03 * i, noise(0.08, seed=93 + i, lowpass=rng.uniform(900, 1600), decay=0.018)))
        layers.append((start, 0.3 - 0.02 * i, sweep(rng.uniform(110, 160), 60, 0.08, SOFT, attack=0.001, decay=0.025)))
    return mix(0.64, *layers)


def crunch():
    # A later box of a swing giving way: a short gritty crunch, lighter than the first hit.
    return mix(0.2,
               (0.0, 0.8, noise(0.16, seed=101, lowpass=2600, lowpass_end=700, highpass=250, decay=0.035)),
               (0.0, 0.6, sweep(190, 80, 0.1, SOFT, attack=0.001, decay=0.03)),
               (0.025, 0.35, noise(0.08, seed=102, lowpass=4000, highpass=900, decay=0.015)))


def click_yes():
    # A short, friendly two-blip click.
    return mix(0.12,
               (0.0, 0.8, tone(1320, 0.05, SOFT, attack=0.001, decay=0.012)),
               (0.035, 0.7, tone(1760, 0.07, SOFT, attack=0.001, decay=0.018)))


def fail():
    # A falling tone with a slow wobble: the level is lost.
    return mix(0.66,
               (0.0, 0.8, sweep(466, 196, 0.62, BRASSY, attack=0.01, decay=0.5)),
               (0.0, 0.3, sweep(233, 98, 0.62, SOFT, attack=0.01, decay=0.5)))


def fortune():
    # A fast sparkling run up the scale, like a prize wheel settling on a win.
    notes = ["C6", "D6", "E6", "G6", "A6", "C7", "E7"]
    return mix(0.6, *arpeggio(notes, 0.05, GLOCK, decay=0.09, hold=0.3))


def hammer():
    # The launch: the chain lets go with a dull clank, then the heavy head whooshes down.
    # (The impact itself is the break sound of the first box.)
    return mix(0.5,
               (0.0, 0.35, tone(620, 0.2, METAL, attack=0.001, decay=0.04)),
               (0.0, 0.3, noise(0.04, seed=43, lowpass=3000, decay=0.01)),
               (0.03, 1.0, swell(noise(0.47, seed=41, lowpass=500, lowpass_end=1600, highpass=120, decay=0.12), 0.2)),
               (0.03, 0.25, swell(sweep(180, 90, 0.47, SOFT, decay=0.12), 0.2)))


def miss():
    # Nothing to hit: a light puff of air and a soft falling "nope".
    return mix(0.42,
               (0.0, 0.5, swell(noise(0.3, seed=51, lowpass=2400, lowpass_end=600, highpass=200, decay=0.1), 0.06)),
               (0.04, 0.8, sweep(523, 294, 0.36, SOFT, attack=0.01, decay=0.14)))


def pass1():
    # Three rising chime notes: the level passed.
    return mix(0.55, *arpeggio(["G5", "C6", "E6"], 0.09, BELL, decay=0.16, hold=0.37))


def reward():
    # The classic pick-up: two quick notes, the second a fourth higher.
    return mix(0.34,
               (0.0, 0.8, tone(note_hz("B5"), 0.1, GLOCK, attack=0.002, decay=0.05)),
               (0.07, 0.9, tone(note_hz("E6"), 0.27, GLOCK, attack=0.002, decay=0.1)))


def reward_diamond():
    # A bright, bell-like arpeggio with a shimmer on top.
    notes = ["E6", "G#6", "B6", "E7"]
    layers = arpeggio(notes, 0.07, BELL, decay=0.14, hold=0.4)
    layers.append((0.21, 0.18, noise(0.3, seed=61, highpass=6000, lowpass=14000, decay=0.08)))
    return mix(0.62, *layers)


def reward_gold():
    # Coins: a handful of metallic clinks tumbling in.
    rng = random.Random(71)
    layers = []
    for i in range(6):
        start = i * 0.06 + rng.uniform(0, 0.015)
        freq = rng.choice([2093, 2349, 2637, 2794, 3136])
        layers.append((start, 0.5 + 0.08 * i, tone(freq, 0.2, METAL, attack=0.001, decay=0.045)))
    return mix(0.56, *layers)


def upgrade():
    # A power-up: a rising sweep under a quick major arpeggio.
    layers = [(0.0, 0.4, sweep(300, 1200, 0.36, BRASSY, attack=0.01, decay=0.6))]
    layers += [(t, 0.7 * g, s) for t, g, s in arpeggio(["C5", "E5", "G5", "C6"], 0.08, SOFT, decay=0.12, hold=0.3)]
    return mix(0.62, *layers)


def warn():
    # A soft tick: a short, muted wooden tap.
    return mix(0.1,
               (0.0, 0.8, tone(1900, 0.08, SOFT, attack=0.001, decay=0.01)),
               (0.0, 0.3, noise(0.02, seed=81, lowpass=4000, decay=0.004)))


def win():
    # A rising arpeggio into a held major chord: the building is cleared.
    layers = arpeggio(["C5", "E5", "G5"], 0.09, BELL, decay=0.12, hold=0.3)
    for n in ["C6", "E6", "G6"]:
        layers.append((0.27, 0.7, tone(note_hz(n), 0.38, BELL, attack=0.006, decay=0.2, vibrato=0.08)))
    return mix(0.65, *layers)


RECIPES = {
    "anchor": (0.7, anchor),
    "break_brick": (0.8, break_brick),
    "break_diamond": (0.7, break_diamond),
    "click_yes": (0.5, click_yes),
    "collapse": (0.75, collapse),
    "crunch": (0.5, crunch),
    "fail": (0.6, fail),
    "fortune": (0.6, fortune),
    "hammer": (0.85, hammer),
    "miss": (0.6, miss),
    "pass1": (0.6, pass1),
    "reward": (0.6, reward),
    "reward_diamond": (0.6, reward_diamond),
    "reward_gold": (0.6, reward_gold),
    "upgrade": (0.6, upgrade),
    "warn": (0.35, warn),
    "win": (0.65, win),
}


# --- output ---------------------------------------------------------------------------------------

def finish(samples, peak):
    """Normalises to peak (0..1 of full scale) and fades the ends so the clip starts and stops clean."""
    loudest = max((abs(s) for s in samples), default=0.0)
    if loudest > 0:
        samples = [s * peak / loudest for s in samples]
    fade = min(frames(0.008), len(samples) // 4)
    for i in range(fade):
        samples[-1 - i] *= i / fade
    samples[0] = 0.0
    return samples


def write_wav(path, samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def main(argv):
    default_out = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "audio", "sound"))
    parser = argparse.ArgumentParser(description="Writes the game's synthesized sound effects as WAV files.")
    parser.add_argument("names", nargs="*", help="clips to write (default: all)")
    parser.add_argument("--out", default=default_out, help="folder to write into (default: resources/audio/sound)")
    parser.add_argument("--list", action="store_true", help="print the clip names and exit")
    parser.add_argument("--check", action="store_true",
                        help="compare the clips in --out with their recipes instead of writing them")
    args = parser.parse_args(argv)

    if args.list:
        print("\n".join(RECIPES))
        return 0
    unknown = [n for n in args.names if n not in RECIPES]
    if unknown:
        print("unknown clip: " + ", ".join(unknown), file=sys.stderr)
        return 2
    if not args.check:
        os.makedirs(args.out, exist_ok=True)
    differing = []
    for name in args.names or RECIPES:
        peak, recipe = RECIPES[name]
        samples = finish(recipe(), peak)
        if len(samples) > frames(MAX_SECONDS):
            print(f"{name}: {len(samples) / RATE:.2f} s is longer than {MAX_SECONDS} s", file=sys.stderr)
            return 1
        path = os.path.join(args.out, name + ".wav")
        if args.check:
            # A clip edited by hand, or a recipe changed without writing its clip again.
            with tempfile.TemporaryDirectory() as folder:
                fresh = os.path.join(folder, name + ".wav")
                write_wav(fresh, samples)
                if not os.path.exists(path) or not filecmp.cmp(fresh, path, shallow=False):
                    differing.append(path)
            continue
        write_wav(path, samples)
        print(f"{path}: {len(samples) / RATE:.2f} s, {os.path.getsize(path)} bytes")
    if differing:
        print("not what their recipes make (run tools/soundgen.py to write them again): " + ", ".join(differing),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
