#!/usr/bin/env python3
"""Kill harness: sorvel-cli add and delete on an archive of a few hundred MiB, killed with SIGKILL at
random moments. After every kill the next open must show either the complete old archive or the complete
new one, with no journal left behind, and every item must verify (size and CRC, `sorvel-cli test`).

Usage: kill_harness.py SORVEL_CLI [--kills 200] [--size-mib 300] [--seed N] [--workdir DIR]
Operations take turns: append (a new item at the end), replace the first file item (everything behind it
moves), delete the appended item. Each kind is first run once without a kill to learn how long it takes;
the kills then fall uniformly within that time."""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

PASSWORD = "kill-harness-password"


def crc_of(path):
    crc = 0
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            crc = zlib.crc32(chunk, crc)
    return "%08x" % crc


def write_random(path, size, rng):
    with open(path, "wb") as f:
        left = size
        while left:
            n = min(left, 1 << 20)
            f.write(os.urandom(n))
            left -= n


class Harness:
    def __init__(self, cli, work, size_mib, rng):
        self.cli = cli
        self.work = work
        self.rng = rng
        self.archive = os.path.join(work, "big.kvx")
        self.src = os.path.join(work, "src")
        self.extra = os.path.join(work, "extra")
        os.makedirs(self.src)
        os.makedirs(self.extra)
        files = max(2, size_mib // 10)
        write_random(os.path.join(self.src, "file00.bin"), 8 << 20, rng)
        for i in range(1, files):
            write_random(os.path.join(self.src, "file%02d.bin" % i), (size_mib << 20) // files, rng)
        self.run_ok("create", self.archive, "-p", PASSWORD, "-m", "zip", "-l", "0", "-e", "rijndael-128",
                    "-C", self.src, "*.*")

    def command(self, *args):
        return [self.cli, args[0], *args[1:]]

    def run_ok(self, *args):
        r = subprocess.run(self.command(*args), capture_output=True, text=True)
        if r.returncode != 0:
            raise SystemExit("kill_harness: %s failed (%d): %s" % (" ".join(args[:2]), r.returncode, r.stderr))
        return r.stdout

    def listing(self):
        items = json.loads(self.run_ok("list", self.archive, "-p", PASSWORD, "--json", "--all"))["items"]
        return {item["name"]: (item["size"], item["crc"]) for item in items}

    # The operations: (command line, the listing expected after it) from the listing before it.
    def append(self, old):
        path = os.path.join(self.extra, "extra.bin")
        write_random(path, 24 << 20, self.rng)
        new = dict(old)
        new["extra.bin"] = (24 << 20, crc_of(path))
        return ["add", self.archive, "-p", PASSWORD, "-C", self.extra, "extra.bin"], new

    def replace_first(self, old):
        path = os.path.join(self.src, "file00.bin")
        write_random(path, 8 << 20, self.rng)
        new = dict(old)
        new["file00.bin"] = (8 << 20, crc_of(path))
        return ["add", self.archive, "-p", PASSWORD, "--overwrite", "always", "-C", self.src, "file00.bin"], new

    def delete(self, old):
        new = dict(old)
        del new["extra.bin"]
        return ["delete", self.archive, "-p", PASSWORD, "extra.bin"], new

    def check(self, old, new, label):
        """The state after a run: old or new, no journal, every item verifies. Returns "old" or "new"."""
        state = self.listing()  # this open undoes an interrupted commit
        if os.path.exists(self.archive + ".dzj"):
            raise SystemExit("kill_harness: %s: the journal is still there after an open" % label)
        if state == new:
            outcome = "new"
        elif state == old:
            outcome = "old"
        else:
            raise SystemExit("kill_harness: %s: the archive is neither the old nor the new one:\n old %s\n new %s\n"
                             " now %s" % (label, sorted(old.items()), sorted(new.items()), sorted(state.items())))
        r = subprocess.run(self.command("test", self.archive, "-p", PASSWORD), capture_output=True, text=True)
        if r.returncode != 0:
            raise SystemExit("kill_harness: %s: an item does not verify (%d): %s %s"
                             % (label, r.returncode, r.stdout[-2000:], r.stderr))
        return outcome


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--kills", type=int, default=200)
    parser.add_argument("--size-mib", type=int, default=300)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--workdir", default=None)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    print("kill_harness: seed %d, %d MiB, %d kills" % (args.seed, args.size_mib, args.kills), flush=True)

    work = tempfile.mkdtemp(prefix="sorvel-kill-", dir=args.workdir)
    try:
        h = Harness(os.path.abspath(args.cli), work, args.size_mib, rng)
        kinds = {"append": h.append, "replace-first": h.replace_first, "delete": h.delete}
        duration = {}
        counts = {k: {"killed": 0, "old": 0, "new": 0, "finished": 0} for k in kinds}
        kills = 0
        turn = 0
        while kills < args.kills:
            old = h.listing()
            # append and delete alternate around the replacement of the first item
            kind = "replace-first" if turn % 2 else ("delete" if "extra.bin" in old else "append")
            turn += 1
            cmd, new = kinds[kind](old)
            label = "%s #%d" % (kind, turn)
            start = time.monotonic()
            proc = subprocess.Popen([h.cli, *cmd], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            killed = False
            if kind in duration:
                time.sleep(rng.uniform(0, duration[kind]))
                if proc.poll() is None:
                    proc.kill()  # SIGKILL
                    killed = True
            _, err = proc.communicate()
            if not killed:
                duration[kind] = max(duration.get(kind, 0), time.monotonic() - start)
                if proc.returncode != 0:
                    raise SystemExit("kill_harness: %s failed without a kill (%d): %s" % (label, proc.returncode, err))
            outcome = h.check(old, new, label)
            if killed:
                kills += 1
                counts[kind]["killed"] += 1
                counts[kind][outcome] += 1
            else:
                counts[kind]["finished"] += 1
                if outcome != "new":
                    raise SystemExit("kill_harness: %s finished but the archive is the old one" % label)
            if kills and kills % 20 == 0 and killed:
                print("kill_harness: %d kills" % kills, flush=True)
        for kind, c in counts.items():
            print("kill_harness: %-13s %3d killed (%3d old, %3d new after the next open), %3d ran to the end"
                  % (kind, c["killed"], c["old"], c["new"], c["finished"]))
        print("kill_harness: %d kills, every time the complete old or new archive, every item verified" % kills)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
