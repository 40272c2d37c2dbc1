#!/usr/bin/env python3
"""Makes the benchmark's synthetic folder tree, deterministic for a given size.

    make_tree.py ROOT SIZE STATE

SIZE is small (~2,000 folders / 20,000 files), large (~30,000 / 300,000),
huge (100,000 / 3,000,000), dense (2,000 / 200,000: many files, few folders)
or wide (one folder of 1,000,000 files). STATE is pristine or
mutated: the mutated tree differs from the pristine one in about 1% of its
files and folders (files grown and touched, files removed and added, new
folders with files, leaf folders removed). Going from one state to the other
changes only what differs, so the tree can be switched back and forth.
Files are sparse (their size is set, no data is written): the recorder reads
only sizes and dates, and a huge tree then fits in a RAM disk.
Names are in mixed letter case, unique without regard to case within a
folder; about 5% of the files are hidden (their names begin with a dot).

Only the folders are held in memory. Every file is derived on the fly from
its number: its folder, name, size and date, and whether and how the mutated
state changes it, are hashes of a seed and that number. A tree of millions of
files is then made or switched in a stream, and a switch touches only the
files that differ. A file's name carries its number, which keeps names unique.
"""
import os
import random
import shutil
import sys

SIZES = {
    "small": (2000, 20000),
    "large": (30000, 300000),
    "huge": (100000, 3000000),
    "dense": (2000, 200000),
    "wide": (1, 1000000),
}
# Written beside the tree; a tree made by another version of this script is made again.
STAMP_VERSION = "stream-2"
BASE_TIME = 985680000  # 03/27/2001 08:00:00 UTC
MONTH = 86400 * 30
SYLLABLES = ["al", "be", "cor", "dun", "ex", "fi", "gra", "hol", "in", "jo", "ka", "lum", "mo", "nex",
             "or", "pa", "qui", "ro", "sa", "tul", "un", "ve", "wo", "xy", "ze"]
EXTENSIONS = ["txt", "DLL", "exe", "Ini", "dat", "htm", "GIF", "cfg", "log", "bmp"]
SEED = 20010327
MASK = (1 << 64) - 1
# Independent hash streams, one per decision about a file.
PLACE, NAME, CASE, FACTS, CHANGE, ADDED_PLACE, ADDED_NAME, ADDED_CASE, ADDED_FACTS = range(1, 10)
# Of every 1,000 files of the pristine tree, the mutated one grows and touches 10 and removes 5.
GROWN_PER_MILLE, REMOVED_PER_MILLE = 10, 5


def mix(x):
    """A 64-bit finalising mix: nearby inputs give unrelated outputs."""
    x = (x + 0x9E3779B97F4A7C15) & MASK
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & MASK
    return x ^ (x >> 31)


STREAM_KEYS = [mix(SEED * 16 + stream) for stream in range(16)]


def draw(stream, number):
    return mix(STREAM_KEYS[stream] ^ number)


def mixed_case(rng, word):
    return "".join(c.upper() if rng.random() < 0.3 else c for c in word)


def unique_name(rng, taken, make):
    while True:
        name = make()
        if name.lower() not in taken:
            taken.add(name.lower())
            return name


def folder_name(rng):
    return mixed_case(rng, "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(1, 3)))) + str(rng.randint(0, 99))


def file_name(number, name_stream, case_stream):
    """Syllables in mixed case, the file's number, an extension; one in twenty hidden."""
    h = draw(name_stream, number)
    cases = draw(case_stream, number)
    letters = []
    for _ in range(1 + h % 4):
        h //= 4
        letters.append(SYLLABLES[h % 25])
        h //= 25
    stem = []
    for c in "".join(letters):
        stem.append(c.upper() if cases % 10 < 3 else c)
        cases //= 10
    name = "".join(stem) + str(number) + "." + EXTENSIONS[h % 10]
    return "." + name if (h // 10) % 20 == 0 else name


def facts(stream, number, month):
    h = draw(stream, number)
    return (h % 301, BASE_TIME + month * 86400 * 31 + (h >> 20) % (MONTH + 1))


class Tree:
    """The folders of both states; the files are derived from their numbers."""

    def __init__(self, size):
        folder_count, self.file_count = SIZES[size]
        rng = random.Random(SEED)
        self.folders = [""]
        has_children = {""}
        names = {"": set()}
        for _ in range(folder_count - 1):
            # Bias towards recent folders for depth, with some wide folders.
            parent = self.folders[int(len(self.folders) * (rng.random() ** 1.5))] if rng.random() < 0.8 else rng.choice(self.folders[:50])
            name = unique_name(rng, names[parent], lambda: folder_name(rng))
            path = os.path.join(parent, name) if parent else name
            self.folders.append(path)
            has_children.add(parent)
            names[path] = set()
        rng = random.Random(4242)
        leaves = [i for i, f in enumerate(self.folders) if i and f not in has_children]
        self.removed = set(rng.sample(leaves, min(len(leaves), folder_count // 200)))  # leaf folders removed
        self.new_folders = []  # new folders, three files each
        for _ in range(folder_count // 200):
            parent = rng.choice(self.folders)
            name = unique_name(rng, names[parent], lambda: "New" + folder_name(rng))
            self.new_folders.append(os.path.join(parent, name) if parent else name)

    def path(self, folder, name):
        return os.path.join(folder, name) if folder else name

    def files(self, changes_only):
        """(path, pristine facts or None, mutated facts or None) for every file of
        either state; with changes_only, only the files that differ between them,
        less those that go with a removed folder."""
        folder_count = len(self.folders)
        for number in range(self.file_count):
            folder = draw(PLACE, number) % folder_count
            change = draw(CHANGE, number) % 1000
            if changes_only and change >= GROWN_PER_MILLE + REMOVED_PER_MILLE and folder not in self.removed:
                continue
            pristine = facts(FACTS, number, 0)
            if folder in self.removed or GROWN_PER_MILLE <= change < GROWN_PER_MILLE + REMOVED_PER_MILLE:
                mutated = None
            elif change < GROWN_PER_MILLE:
                mutated = (pristine[0] + 1, pristine[1] + 3600)
            else:
                mutated = pristine
            yield self.path(self.folders[folder], file_name(number, NAME, CASE)), pristine, mutated
        added = self.file_count // 200  # added to existing folders
        for number in range(self.file_count, self.file_count + added):
            folder = draw(ADDED_PLACE, number) % folder_count
            if folder not in self.removed:
                yield (self.path(self.folders[folder], file_name(number, ADDED_NAME, ADDED_CASE)), None,
                       facts(ADDED_FACTS, number, 1))
        number = self.file_count + added
        for folder in self.new_folders:
            for _ in range(3):
                yield self.path(folder, file_name(number, ADDED_NAME, ADDED_CASE)), None, facts(ADDED_FACTS, number, 1)
                number += 1

    def folders_of(self, state):
        if state == "pristine":
            return self.folders
        return [f for i, f in enumerate(self.folders) if i not in self.removed] + self.new_folders

    def only_in(self, state):
        """The folders of STATE that the other state does not have."""
        return self.new_folders if state == "mutated" else [self.folders[i] for i in sorted(self.removed)]


def write_file(full, size, mtime):
    fd = os.open(full, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        os.ftruncate(fd, size)
        os.utime(fd, (mtime, mtime))
    finally:
        os.close(fd)


def remove_file(full):
    try:
        os.remove(full)
    except FileNotFoundError:
        pass


def make(root, tree, state, switching):
    """Puts ROOT in STATE: from nothing, or (switching) from the other state."""
    other = "pristine" if state == "mutated" else "mutated"
    if switching:
        for folder in sorted(tree.only_in(other), key=len, reverse=True):
            shutil.rmtree(os.path.join(root, folder), ignore_errors=True)
        new_folders = tree.only_in(state)
    else:
        new_folders = tree.folders_of(state)
    for folder in new_folders:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    written = removed = 0
    for path, pristine, mutated in tree.files(changes_only=switching):
        wanted, had = (pristine, mutated) if state == "pristine" else (mutated, pristine)
        if wanted is None:
            if switching and had is not None:
                remove_file(os.path.join(root, path))
                removed += 1
        elif not switching or wanted != had:
            write_file(os.path.join(root, path), *wanted)
            written += 1
    return len(new_folders), written, removed


def main():
    root, size, state = sys.argv[1], sys.argv[2], sys.argv[3]
    if size not in SIZES or state not in ("pristine", "mutated"):
        sys.exit(f"make_tree.py: unknown size or state: {size} {state}")
    stamp = os.path.join(os.path.dirname(os.path.abspath(root)), "tree-state-" + os.path.basename(root))
    now = open(stamp).read() if os.path.exists(stamp) else ""
    if now == f"{STAMP_VERSION} {size} {state}":
        return
    switching = now == f"{STAMP_VERSION} {size} {'mutated' if state == 'pristine' else 'pristine'}"
    tree = Tree(size)
    os.makedirs(os.path.dirname(stamp), exist_ok=True)
    # A switch that is cut short leaves the tree in neither state: it is made again next time.
    with open(stamp, "w") as out:
        out.write("changing")
    if not switching:
        shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root, exist_ok=True)
    folders, written, removed = make(root, tree, state, switching)
    with open(stamp, "w") as out:
        out.write(f"{STAMP_VERSION} {size} {state}")
    print(f"{root}: {size} tree, {state} ({'switched' if switching else 'made'}): "
          f"{folders} folders made, {written} files written, {removed} removed")


if __name__ == "__main__":
    main()
