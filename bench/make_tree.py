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
BASE_TIME = 985680000  # 03/27/2001 08:00:00 UTC
SYLLABLES = ["al", "be", "cor", "dun", "ex", "fi", "gra", "hol", "in", "jo", "ka", "lum", "mo", "nex",
             "or", "pa", "qui", "ro", "sa", "tul", "un", "ve", "wo", "xy", "ze"]
EXTENSIONS = ["txt", "DLL", "exe", "Ini", "dat", "htm", "GIF", "cfg", "log", "bmp"]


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


def file_name(rng):
    stem = mixed_case(rng, "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(1, 4))))
    name = stem + str(rng.randint(0, 999)) + "." + rng.choice(EXTENSIONS)
    return "." + name if rng.random() < 0.05 else name


def build_states(size):
    """Both states as (folders, files): folders a list of relative paths,
    files a dict relative path -> (size, mtime)."""
    folder_count, file_count = SIZES[size]
    rng = random.Random(20010327)
    folders = [""]
    children = {"": set()}
    names = {"": set()}
    for _ in range(folder_count - 1):
        # Bias towards recent folders for depth, with some wide folders.
        parent = folders[int(len(folders) * (rng.random() ** 1.5))] if rng.random() < 0.8 else rng.choice(folders[:50])
        name = unique_name(rng, names[parent], lambda: folder_name(rng))
        path = os.path.join(parent, name) if parent else name
        folders.append(path)
        children[parent].add(path)
        children[path] = set()
        names[path] = set()
    files = {}
    for _ in range(file_count):
        folder = rng.choice(folders)
        name = unique_name(rng, names[folder], lambda: file_name(rng))
        files[os.path.join(folder, name) if folder else name] = (rng.randint(0, 300), BASE_TIME + rng.randint(0, 86400 * 30))

    mutated_folders = list(folders)
    mutated_files = dict(files)
    rng = random.Random(4242)
    paths = sorted(files)
    for path in rng.sample(paths, len(paths) // 100):  # grown and touched
        size0, mtime = files[path]
        mutated_files[path] = (size0 + 1, mtime + 3600)
    for path in rng.sample(paths, len(paths) // 200):  # removed
        mutated_files.pop(path, None)
    for _ in range(len(paths) // 200):  # added to existing folders
        folder = rng.choice(folders)
        name = unique_name(rng, names[folder], lambda: file_name(rng))
        mutated_files[os.path.join(folder, name) if folder else name] = (rng.randint(0, 300), BASE_TIME + 86400 * 31)
    leaves = [f for f in folders[1:] if not children[f]]
    removed_leaves = rng.sample(leaves, min(len(leaves), len(folders) // 200))
    files_of = {folder: [] for folder in removed_leaves}
    for path in mutated_files:
        folder = os.path.dirname(path)
        if folder in files_of:
            files_of[folder].append(path)
    gone = set(removed_leaves)
    mutated_folders = [f for f in mutated_folders if f not in gone]  # leaf folders removed
    for folder in removed_leaves:
        for path in files_of[folder]:
            del mutated_files[path]
    for i in range(len(folders) // 200):  # new folders with three files each
        parent = rng.choice(folders)
        name = unique_name(rng, names[parent], lambda: "New" + folder_name(rng))
        path = os.path.join(parent, name) if parent else name
        mutated_folders.append(path)
        for _ in range(3):
            mutated_files[os.path.join(path, file_name(rng))] = (rng.randint(0, 300), BASE_TIME + 86400 * 31)
    return (folders, files), (mutated_folders, mutated_files)


def apply(root, wanted, other):
    folders, files = wanted
    other_folders, other_files = other
    keep = set(folders)
    for folder in sorted(set(other_folders) - keep, key=len, reverse=True):
        shutil.rmtree(os.path.join(root, folder), ignore_errors=True)
    for folder in folders:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    for path in set(other_files) - set(files):
        try:
            os.remove(os.path.join(root, path))
        except FileNotFoundError:
            pass
    for path, (size, mtime) in files.items():
        full = os.path.join(root, path)
        try:
            st = os.stat(full)
            if st.st_size == size and int(st.st_mtime) == mtime:
                continue
        except FileNotFoundError:
            pass
        with open(full, "wb") as out:
            out.truncate(size)
        os.utime(full, (mtime, mtime))


def main():
    root, size, state = sys.argv[1], sys.argv[2], sys.argv[3]
    stamp = os.path.join(os.path.dirname(os.path.abspath(root)), "tree-state-" + os.path.basename(root))
    want = size + " " + state
    if os.path.exists(stamp) and open(stamp).read() == want:
        return
    pristine, mutated = build_states(size)
    os.makedirs(root, exist_ok=True)
    if state == "pristine":
        apply(root, pristine, mutated)
    else:
        apply(root, mutated, pristine)
    with open(stamp, "w") as out:
        out.write(want)
    print(f"{root}: {size} tree, {state}: {len((mutated if state == 'mutated' else pristine)[0])} folders, "
          f"{len((mutated if state == 'mutated' else pristine)[1])} files")


if __name__ == "__main__":
    main()
