#!/usr/bin/env python3
"""Mutation run: applies each source edit of a table, builds, runs the tests, reverts.

Each mutant is a small plausible bug. It is killed when the build or a test fails and
survives when everything stays green, which means no test would notice that bug. Builds go
to their own directory (build-mutants/ by default), so the developer's build/ is untouched.
Usage and the table's format: scripts/mutate.sh --help.
"""

import argparse
import fcntl
import json
import os
import re
import signal
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
COLUMNS = ["id", "kind", "file", "find", "replace", "what"]
KINDS = ("real", "benign")
STOPPING = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


class Interrupted(Exception):
    pass


def unescape(text):
    # \n, \t and \\ in the table's find and replace columns; anything else stays as written.
    return re.sub(r"\\([nt\\])", lambda m: {"n": "\n", "t": "\t", "\\": "\\"}[m.group(1)], text)


def read_table(path):
    mutants = []
    seen = set()
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        if cells[0] == "id":
            continue  # the header
        if len(cells) != len(COLUMNS):
            sys.exit(f"{path}:{number}: {len(cells)} columns, expected {len(COLUMNS)}: "
                     + " ".join(COLUMNS))
        row = dict(zip(COLUMNS, cells))
        if row["kind"] not in KINDS:
            sys.exit(f"{path}:{number}: kind must be one of {', '.join(KINDS)}")
        if row["id"] in seen:
            sys.exit(f"{path}:{number}: id {row['id']} appears twice")
        seen.add(row["id"])
        row["find"] = unescape(row["find"])
        row["replace"] = unescape(row["replace"])
        row["line"] = number
        mutants.append(row)
    return mutants


class Runner:
    """Runs child commands in their own process group, so an interruption can end them all."""

    def __init__(self):
        self.child = None

    def run(self, command, log, timeout=None, env=None):
        with open(log, "w", encoding="utf-8") as out:
            self.child = subprocess.Popen(command, cwd=ROOT, stdout=out, stderr=subprocess.STDOUT,
                                          start_new_session=True, env=env)
            try:
                return self.child.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.stop()
                return None
            except BaseException:
                self.stop()  # interrupted: end the build or the tests before reverting
                raise
            finally:
                self.child = None

    def stop(self):
        if self.child is not None and self.child.poll() is None:
            os.killpg(self.child.pid, signal.SIGTERM)
            try:
                self.child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.child.pid, signal.SIGKILL)
                self.child.wait()


class Tree:
    """Applies one edit at a time and puts the file back byte for byte.

    While an edit is applied its original is also kept in a journal file, so a run that was
    killed outright (no chance to revert) is undone by the next run before anything else.
    """

    def __init__(self, journal):
        self.journal = journal
        self.applied = None  # (path, original bytes)

    def recover(self):
        if not self.journal.exists():
            return
        saved = json.loads(self.journal.read_text(encoding="utf-8"))
        path = ROOT / saved["file"]
        path.write_bytes(saved["original"].encode("utf-8"))
        self.journal.unlink()
        print(f"restored {saved['file']}, left mutated by an earlier run that was killed")

    def apply(self, mutant):
        path = ROOT / mutant["file"]
        original = path.read_bytes()
        text = original.decode("utf-8")
        mutated = text.replace(mutant["find"], mutant["replace"], 1)
        held = signal.pthread_sigmask(signal.SIG_BLOCK, STOPPING)
        try:
            self.journal.write_text(json.dumps({"file": mutant["file"], "original": text}),
                                    encoding="utf-8")
            self.applied = (path, original)
            path.write_bytes(mutated.encode("utf-8"))
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, held)

    def revert(self):
        if self.applied is None:
            return
        # A second Ctrl-C must not cut the revert short.
        held = signal.pthread_sigmask(signal.SIG_BLOCK, STOPPING)
        try:
            path, original = self.applied
            path.write_bytes(original)
            self.applied = None
            self.journal.unlink(missing_ok=True)
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, held)


def occurrences(mutant):
    path = ROOT / mutant["file"]
    if not path.is_file():
        return -1
    return path.read_text(encoding="utf-8").count(mutant["find"])


def git_state(files):
    """The working tree's changes to these files, to prove afterwards that nothing is left."""
    diff = subprocess.run(["git", "diff", "HEAD", "--"] + files, cwd=ROOT, capture_output=True,
                          text=True, check=True)
    return diff.stdout


def no_tests(log):
    return "No tests were found" in Path(log).read_text(encoding="utf-8", errors="replace")


def failed_tests(log):
    # ctest lists each failure after "The following tests FAILED:" as "  12 - Name (Failed)".
    names = []
    listing = False
    for line in Path(log).read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("The following tests FAILED:"):
            listing = True
        elif listing:
            found = re.match(r"\s*\d+ - (\S+) \((.*)\)", line)
            if not found:
                break
            names.append(found.group(1) + ("" if found.group(2) == "Failed" else
                                           f" ({found.group(2)})"))
    return names


def main():
    parser = argparse.ArgumentParser(
        prog="scripts/mutate.sh",
        description="Apply each mutant of the table in turn, build, run the tests, revert, and "
        "print which were killed. Exits 1 when a real-bug mutant survived or a row no "
        "longer matches the code.",
        epilog="The table (tools/mutants.tsv) has one mutant a line, tab-separated: "
        "id, kind (real: a bug a test must catch; benign: an equivalent change no test "
        "can tell), file (from the repository root), the exact text to find (it must occur "
        "once), its replacement, and what bug this is. In find and replace, \\n is a line "
        "break, \\t a tab and \\\\ a backslash. Lines starting with # are comments.")
    parser.add_argument("ids", nargs="*", help="run only these mutants (default: all)")
    parser.add_argument("--list", action="store_true", help="list the mutants and exit")
    parser.add_argument("--check", action="store_true",
                        help="only check that every row's text occurs exactly once")
    parser.add_argument("--tests-regex", "-R", default=None,
                        help="run only the tests matching this ctest regex (default: all)")
    parser.add_argument("--timeout", type=int, default=300,
                        help="seconds a single test may take (ctest --timeout; default 300)")
    parser.add_argument("--build-dir", default="build-mutants",
                        help="build directory (default build-mutants/)")
    parser.add_argument("--table", default=str(ROOT / "tools" / "mutants.tsv"))
    parser.add_argument("--no-baseline", action="store_true",
                        help="skip the first build and run of the unmutated tree")
    parser.add_argument("--keep-going", action="store_true",
                        help="run the mutants even if the unmutated tree fails a test")
    args = parser.parse_args()

    mutants = read_table(Path(args.table))
    if args.ids:
        unknown = [i for i in args.ids if i not in {m["id"] for m in mutants}]
        if unknown:
            sys.exit("no such mutant: " + ", ".join(unknown) + " (see --list)")
        mutants = [m for m in mutants if m["id"] in args.ids]

    if args.list:
        for m in mutants:
            print(f"{m['id']:<28} {m['kind']:<7} {m['file']}\n{'':<37}{m['what']}")
        return 0

    stale = []
    for m in mutants:
        n = occurrences(m)
        if n != 1:
            where = "file missing" if n < 0 else f"text found {n} times"
            stale.append(m["id"])
            print(f"STALE {m['id']} ({args.table}:{m['line']}): {m['file']}: {where}")
    if args.check:
        print(f"{len(mutants) - len(stale)} of {len(mutants)} rows match the code")
        return 1 if stale else 0
    runnable = [m for m in mutants if m["id"] not in stale]

    build = ROOT / args.build_dir
    logs = build / "mutants"
    logs.mkdir(parents=True, exist_ok=True)
    # Two runs on one tree would build each other's mutants.
    lock = open(logs / "lock", "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        print(f"another mutation run is using {args.build_dir}/; wait for it to finish")
        return 2
    tree = Tree(logs / "applied.json")
    tree.recover()
    files = sorted({m["file"] for m in mutants})
    before = git_state(files)

    runner = Runner()

    def interrupt(signum, frame):
        raise Interrupted(signal.Signals(signum).name)

    for signum in STOPPING:
        signal.signal(signum, interrupt)

    env = dict(os.environ)
    test_command = ["ctest", "--test-dir", str(build), "--output-on-failure",
                    "--parallel", str(os.cpu_count() or 4), "--timeout", str(args.timeout),
                    "--no-tests=error"]
    if args.tests_regex:
        test_command += ["--tests-regex", args.tests_regex]
    # Some tests play in a real window; without a display they get a virtual one.
    if not env.get("DISPLAY") and subprocess.run(["sh", "-c", "command -v xvfb-run"],
                                                 capture_output=True).returncode == 0:
        test_command = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24"] + test_command
    build_command = ["cmake", "--build", str(build), "--parallel", str(os.cpu_count() or 4)]
    # A whole suite that hangs is cut off well after every test had its own timeout.
    suite_limit = args.timeout * 4

    results = []
    try:
        if not (build / "CMakeCache.txt").exists():
            print(f"configuring {args.build_dir}/ (once; the first build takes a few minutes)")
            configure = ["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
                         "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCHECKPOINT_WERROR=ON",
                         "-DCHECKPOINT_BENCHMARKS=OFF"]
            if runner.run(configure, logs / "configure.log") != 0:
                print(f"configure failed: {logs / 'configure.log'}")
                return 2
        if not args.no_baseline:
            print("baseline: building and testing the unmutated tree", flush=True)
            if runner.run(build_command, logs / "baseline-build.log") != 0:
                print(f"the unmutated tree does not build: {logs / 'baseline-build.log'}")
                return 2
            code = runner.run(test_command, logs / "baseline-test.log", timeout=suite_limit)
            if no_tests(logs / "baseline-test.log"):
                print(f"no test matches --tests-regex {args.tests_regex}")
                return 2
            if code != 0:
                failing = failed_tests(logs / "baseline-test.log")
                print("the unmutated tree fails: " + (", ".join(failing) or "see log")
                      + f" ({logs / 'baseline-test.log'})")
                if not args.keep_going:
                    return 2
        for index, m in enumerate(runnable, 1):
            print(f"[{index}/{len(runnable)}] {m['id']}: {m['what']}", flush=True)
            started = time.monotonic()
            tree.apply(m)
            try:
                build_log = logs / f"{m['id']}.build.log"
                test_log = logs / f"{m['id']}.test.log"
                if runner.run(build_command, build_log) != 0:
                    outcome, detail = "killed", "build failed"
                else:
                    code = runner.run(test_command, test_log, timeout=suite_limit)
                    if no_tests(test_log):
                        print(f"no test matches --tests-regex {args.tests_regex}")
                        return 2
                    if code is None:
                        outcome, detail = "killed", f"suite ran over {suite_limit} s"
                    elif code != 0:
                        failing = failed_tests(test_log)
                        shown = ", ".join(failing[:3]) + (
                            f" and {len(failing) - 3} more" if len(failing) > 3 else "")
                        outcome, detail = "killed", "test failed: " + (shown or "see log")
                    else:
                        outcome, detail = "survived", "every test passed"
            finally:
                tree.revert()
            seconds = time.monotonic() - started
            results.append((m, outcome, detail, seconds))
            print(f"    {outcome} ({detail}) in {seconds:.0f} s", flush=True)
    except Interrupted as why:
        runner.stop()
        tree.revert()
        print(f"\ninterrupted ({why}); the mutant was reverted")
    finally:
        tree.revert()
        after = git_state(files)

    print()
    print(f"{'mutant':<28} {'kind':<7} {'result':<9} detail")
    for m, outcome, detail, _ in results:
        print(f"{m['id']:<28} {m['kind']:<7} {outcome:<9} {detail}")
    for m in mutants:
        if m["id"] in stale:
            print(f"{m['id']:<28} {m['kind']:<7} {'stale':<9} its text no longer occurs once")

    real_survivors = [m["id"] for m, o, _, _ in results if o == "survived" and m["kind"] == "real"]
    benign_killed = [m["id"] for m, o, _, _ in results if o == "killed" and m["kind"] == "benign"]
    killed = sum(1 for _, o, _, _ in results if o == "killed")
    print(f"\n{killed} of {len(results)} killed; logs in {logs}/")
    if real_survivors:
        print("real bugs no test catches: " + ", ".join(real_survivors))
    if benign_killed:
        print("killed though marked benign (a test pins down more than behaviour, or the row "
              "is a real bug): " + ", ".join(benign_killed))
    if after != before:
        print("ERROR: the mutated files differ from before the run; see git diff")
        return 3
    print("git diff: the mutated files are as they were before the run")
    if len(results) < len(runnable):
        return 130
    return 1 if real_survivors or stale else 0


if __name__ == "__main__":
    sys.exit(main())
