#!/usr/bin/env python3
"""Baseline for bench_project_store: the same work done by Python's json module.

Usage: project_store_baseline.py PROJECT_JSON AUDIO_FOLDER RUNS

Prints one line per measurement, "<name> <wall seconds> <CPU seconds>", timed inside this process
so that the interpreter's start-up is not counted:
  open      json.load of the project file and os.stat of every referenced audio file
  dump      json.dump of the same data (sorted keys, indented) to a file beside it
  dumpsync  the same dump written as an atomic save: fsync, then rename over a second file
  compact   json.dumps without indentation, then written: the only form that uses Python's C
            encoder (json.dump always encodes in pure Python)
"""
import json
import os
import sys
import time


def referenced_names(document):
    names = {cue["fileName"] for cue in document["cues"]}
    for playlist in document["playlists"]:
        names.update(cue["fileName"] for cue in playlist["cues"])
    return names


class Stopwatch:
    def __init__(self):
        self.wall = time.perf_counter()
        self.cpu = time.process_time()

    def report(self, name):
        print(name, time.perf_counter() - self.wall, time.process_time() - self.cpu)


def main():
    project_file, audio_folder, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    folder = os.path.dirname(project_file)
    dump_file = os.path.join(folder, ".baseline-dump.json")
    sync_file = os.path.join(folder, ".baseline-sync.json")
    for _ in range(runs):
        watch = Stopwatch()
        with open(project_file, "rb") as handle:
            document = json.load(handle)
        for name in referenced_names(document):
            os.stat(os.path.join(audio_folder, name))
        watch.report("open")

        watch = Stopwatch()
        with open(dump_file, "w", encoding="utf-8") as handle:
            json.dump(document, handle, indent=4, sort_keys=True, ensure_ascii=False)
        watch.report("dump")

        watch = Stopwatch()
        temporary = sync_file + ".tmp"
        with open(temporary, "w", encoding="utf-8") as handle:
            json.dump(document, handle, indent=4, sort_keys=True, ensure_ascii=False)
            handle.flush()
            os.fsync(handle.fileno())
        os.replace(temporary, sync_file)
        watch.report("dumpsync")

        watch = Stopwatch()
        text = json.dumps(document, sort_keys=True, ensure_ascii=False)
        with open(dump_file, "w", encoding="utf-8") as handle:
            handle.write(text)
        watch.report("compact")
    os.remove(dump_file)
    os.remove(sync_file)


if __name__ == "__main__":
    main()
