#!/usr/bin/env python3
"""A large ReportFile for the terminal report's benchmark, the same bytes for
the same arguments: RUNS recorder runs of a machine in daily use.

Every run has its header and turn-off line and changes some of a pool of
files kept for good (logs, settings, caches: the same few thousand paths
again and again), adds work files that the next run finds removed, and
visits the browser's cache. Now and then a run adds a folder with files that
a later run removes (every third run an installer's unpacked copy), renames a kept file in letter case only, or changes a
configuration file. So the records grow with the runs while the distinct
paths grow far more slowly, as on a real machine.

    make_report.py OUT [RUNS]        (default 22412, about 200 MB)
"""
import random
import sys


def stamp(run):
    # One run a day from 01-01-2000, at a time that moves with the run.
    day = run
    year = 2000 + day // 360
    month = 1 + (day % 360) // 30
    mday = 1 + day % 30
    seconds = (run * 7919) % 86400
    return f"{month:02d}-{mday:02d}-{year} @ {seconds // 3600:02d}:{seconds // 60 % 60:02d}:{seconds % 60:02d}"


def date_text(run, second):
    return f"{stamp(run).split(' @ ')[0].replace('-', '/')} {second // 3600 % 24:02d}:{second // 60 % 60:02d}:{second % 60:02d} UTC"


def main():
    out_path = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 22412
    rng = random.Random(20261221)
    kept = [f"c:\\Users\\owner\\AppData\\Roaming\\App{i % 40:02d}\\Settings\\profile{i:05d}.dat" for i in range(6000)]
    sizes = [rng.randrange(1000, 900000) for _ in kept]
    dates = ["01/01/2000 00:00:00 UTC"] * len(kept)
    work_files = []      # added in the run before, removed in this one
    open_folders = []    # (run that removes it, folder, its files)
    lines = []
    with open(out_path, "wb") as out:
        for run in range(runs):
            lines.append("*" + stamp(run))
            # Folders added (with their files), folders removed.
            new_folder = None
            if run % 40 == 7:
                # A program installed, removed again some runs later.
                folder = f"c:\\Program Files\\Tool{run:05d}\\"
                files = [f"{folder}module{j:03d}.dll" for j in range(30)]
                new_folder = (run + 15, folder, files)
            elif run % 3 == 1:
                # An installer's unpacked copy, gone by the next run.
                folder = f"c:\\Users\\owner\\AppData\\Local\\Unpack{run:05d}\\"
                files = [f"{folder}setup{j:02d}.cab" for j in range(8)]
                new_folder = (run + 1, folder, files)
            if new_folder:
                lines.append("A" + new_folder[1])
            due = [entry for entry in open_folders if entry[0] == run]
            open_folders = [entry for entry in open_folders if entry[0] != run]
            for _, folder, _ in due:
                lines.append("B" + folder)
            # Files added: in the new folder, work files, the browser's cache.
            if new_folder:
                open_folders.append(new_folder)
                lines.extend("C" + name for name in new_folder[2])
            added = [f"c:\\Users\\owner\\AppData\\Local\\Work\\job{run:05d}-{j:02d}.tmp" for j in range(12)]
            lines.extend("D" + name for name in added)
            lines.extend(f"Dc:\\Windows\\Temporary Internet Files\\Content\\cache{(run * 5 + j) % 3000:04d}.htm"
                         for j in range(5))
            # Files removed: the work files of the run before, the files of removed folders.
            lines.extend("E" + name for name in work_files)
            for _, _, files in due:
                lines.extend("E" + name for name in files)
            work_files = added
            # Kept files changed; now and then one renamed in letter case only.
            if run % 97 == 3:
                i = rng.randrange(len(kept))
                name = kept[i]
                kept[i] = name[:-8] + name[-8:].swapcase()
            for i in sorted(rng.sample(range(len(kept)), 50)):
                second = rng.randrange(86400)
                new_size = max(0, sizes[i] + rng.randrange(-4000, 8000))
                new_date = date_text(run, second)
                lines.append("F" + kept[i])
                lines.append(f"GSize: {sizes[i]} => {new_size}      Date: {dates[i]} => {new_date}")
                sizes[i], dates[i] = new_size, new_date
            if run % 50 == 11:
                lines.append("Yc:\\WINDOWS\\WIN.INI")
                lines.append(f"[Recent]")
                lines.append(f"File{run % 9}=c:\\Users\\owner\\Documents\\letter{run:05d}.doc")
                lines.append("Zc:\\WINDOWS\\WIN.INI")
            lines.append("~" + stamp(run))
            if len(lines) > 20000:
                out.write(("\r\n".join(lines) + "\r\n").encode())
                lines.clear()
        out.write(("\r\n".join(lines) + "\r\n").encode() if lines else b"")


if __name__ == "__main__":
    main()
