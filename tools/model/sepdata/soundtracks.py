"""Recorded instrumental soundtracks: decoded once into a WAV cache, cut into excerpts."""

import glob
import os
import pathlib
import subprocess
import zipfile

import numpy as np
import soundfile as sf

from .common import SR, fit


# Recorded instrumental game soundtracks; "valrec" holds out a whole package. A split takes
# its own; gen_data.py --soundtracks picks another group.
FOF = "/usr/share/games/fretsonfire/data/songs/"
MUSIC_SOURCES = {
    "train": ["/usr/share/games/nexuiz/data/music.pk3", "/usr/share/games/warzone2100/music",
              "/usr/share/games/wesnoth/1.16/data/core/music", "/usr/share/games/supertux2/music"],
    "valrec": ["/usr/share/games/singularity/music"],
    "valvoice": ["/usr/share/games/singularity/music"],
    # Training: space, ambient and electronic game music, and a metal band's songs.
    "more": ["/usr/share/naev/dat/snd/music", "/usr/share/games/openclonk/Music.ocg",
             FOF + "muldjord"],
    # Training, a third group: kart racing and arena shooter game music (pop, rock, electronic).
    "more2": ["/usr/share/games/supertuxkart/data/music",
              "/usr/share/games/redeclipse/data/sounds/music"],
    # Validation: another band's rock songs, which training never hears.
    "rock": [FOF + "sectoid"],
}
MUSIC_EXTS = (".ogg", ".opus")
# Frets on Fire songs: the guitar part and the rest of the band as separate files.
STEM_FILES = ("song.ogg", "guitar.ogg", "rhythm.ogg")
# Tracks where the shipped model hears a voice for 4 s or more of 75 (screen_music.py):
# choirs and chants, and also lead instruments that it takes for one. A voice in the
# accompaniment would teach the model to leave voices there, so all are left out.
SUNG = {
    "ambient1.wav", "ambient3.wav", "antarctic_arctic_cave.wav", "battle-epic.wav",
    "battle.wav", "battlesomething2.wav", "breaking_the_chains.wav", "demonhill.wav",
    "elvish-theme.wav", "forest_call_of_the_winding_path.wav", "forest_clavelian_march.wav",
    "forest_forest-cave.wav", "forest_forest-sprint.wav", "forest_forest.wav",
    "forest_ghostforest2.wav", "forest_ghostforest_map.wav", "forest_new_forest_map.wav",
    "forest_shallow-green.wav", "heartofmachine.wav", "heroes_rite.wav", "intrigue.wav",
    "intro.wav", "journeys_end.wav", "klabauter_dance.wav", "knolls.wav",
    "legends_of_the_north.wav", "love_theme.wav", "main_menu.wav", "misc_christmas_theme.wav",
    "misc_halloween_1.wav", "music.pk3_brainsukker.wav", "music.pk3_northern-lights.wav",
    "nebu_battle2.wav", "northern_mountains.wav", "nunc_dimittis.wav", "peace1.wav",
    "retro_fortress_old.wav", "retro_worldmap_old.wav", "return_to_wesnoth.wav",
    "revelation.wav", "sad.wav", "silvan_sanctuary.wav", "tension.wav",
    "the_dangerous_symphony.wav", "the_deep_path.wav", "the_king_is_dead.wav",
    "traveling_minstrels.wav", "vengeful.wav", "wanderer.wav", "weight_of_revenge.wav",
}


def soundtrack_files(group):
    """(cache name, writer of the decoded WAV) for every soundtrack of a group."""
    for src in MUSIC_SOURCES.get(group, []):
        if src.endswith(".pk3"):  # a zip archive
            if not os.path.isfile(src):
                continue
            with zipfile.ZipFile(src) as z:
                for m in sorted(z.namelist()):
                    if m.endswith(MUSIC_EXTS):
                        name = os.path.basename(src) + "_" + os.path.basename(m)
                        yield name, lambda out, m=m: decode(z.read(m), out)
            continue
        songs = set()
        for f in sorted(glob.glob(os.path.join(src, "**", "*"), recursive=True)):
            folder = os.path.dirname(f)
            if not f.endswith(MUSIC_EXTS) or folder in songs:
                continue
            if os.path.basename(f) in STEM_FILES:
                # A game's song as separate recordings (guitar, rhythm, the rest): one track.
                songs.add(folder)
                stems = [os.path.join(folder, s) for s in STEM_FILES
                         if os.path.isfile(os.path.join(folder, s))]
                yield cache_name(folder, src) + ".ogg", \
                    lambda out, stems=stems: decode_sum(stems, out)
            else:
                yield cache_name(f, src), lambda out, f=f: decode(pathlib.Path(f).read_bytes(), out)


def cache_name(path, root):
    """A file or folder under a source folder, as one file name: separators and spaces to _."""
    return os.path.relpath(path, root).replace(os.sep, "_").replace(" ", "_")


def music_tracks(group, cache):
    """Decodes a group's soundtracks once into 44.1 kHz stereo WAV files under `cache`.

    Returns (path, frames) of each track long enough to cut excerpts from (not jingles).
    """
    tracks = []
    for name, write in soundtrack_files(group):
        out = os.path.join(cache, group, os.path.splitext(name)[0] + ".wav")
        if os.path.basename(out) in SUNG:
            continue
        if not os.path.exists(out):
            write(out)
        frames = sf.info(out).frames
        if frames > 30 * SR:
            tracks.append((out, frames))
    return tracks


def decode(data, out):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", "pipe:0", "-ac", "2", "-ar", str(SR),
                    "-c:a", "pcm_s16le", "-f", "wav", out + ".tmp"], input=data, check=True)
    os.replace(out + ".tmp", out)


def decode_sum(files, out):
    """The recordings of one song summed as they play together, turned down only where the
    sum would clip (each part alone is mastered near full scale)."""
    os.makedirs(os.path.dirname(out), exist_ok=True)
    parts = [np.frombuffer(subprocess.run(
        ["ffmpeg", "-v", "error", "-i", f, "-ac", "2", "-ar", str(SR), "-f", "f32le", "-"],
        capture_output=True, check=True).stdout, np.float32).reshape(-1, 2) for f in files]
    mix = np.zeros((max(len(p) for p in parts), 2), np.float32)
    for p in parts:
        mix[: len(p)] += p
    mix /= max(1.0, float(np.abs(mix).max()) / 0.98)
    sf.write(out + ".tmp", mix, SR, subtype="PCM_16", format="WAV")
    os.replace(out + ".tmp", out)


def recorded_music(rng, tracks, n):
    """An excerpt of a recorded instrumental track, skipping near-silent passages."""
    best = None
    for _ in range(6):
        path, frames = tracks[rng.integers(len(tracks))]
        start = int(rng.integers(0, frames - n)) if frames > n else 0
        x, _ = sf.read(path, start=start, frames=n, dtype="float32", always_2d=True)
        x = fit(x.T, n)
        rms = float(np.sqrt((x ** 2).mean()))
        if best is None or rms > best[0]:
            best = (rms, x)
        if rms > 0.03:
            break
    return best[1]
