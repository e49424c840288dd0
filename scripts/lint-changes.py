#!/usr/bin/env python3
"""The checks of scripts/lint.sh that look at a change's lines.

usage: lint-changes.py format BASE [--fix]
       lint-changes.py tidy BUILD_DIR BASE

The change is everything from the commit BASE to the working tree; its lines are those
git diff shows as added or altered (a moved file counts only where its text changed).

format: each changed source and header as clang-format (.clang-format) lays out its
changed lines (.inc fragments are left alone); prints what would change and exits 1, or
with --fix writes it into the files.

tidy: clang-tidy (.clang-tidy) on each changed source and, for a changed header, on one
source that includes it; only diagnostics on changed lines count. The flags come from
the build's compile database (CMAKE_EXPORT_COMPILE_COMMANDS): the sanitizer build
compiles in unity batches and precompiles the test framework's headers, so each batch's
entry becomes one entry per source it includes, and a precompiled header is included as
the header text it was made of (written to BUILD_DIR/lint). Exits 1 when clang-tidy
reports anything. VQ_LINT_JOBS: how many clang-tidy run at once (all cores).
"""
import concurrent.futures
import difflib
import json
import os
import re
import shlex
import subprocess
import sys

COMPILER = re.compile(r"(clang\+\+|clang|g\+\+|gcc|c\+\+|cc)(-\d+)?$")
UNITY_INCLUDE = re.compile(r'^#include "(.*)"$', re.M)
SOURCE = re.compile(r"\.(cpp|c)$")
HEADER = re.compile(r"\.(h|inc)$")
HUNK = re.compile(r"^@@ -\d+(?:,\d+)? \+(\d+)(?:,(\d+))? @@")


def git(*args):
    return subprocess.run(["git", *args], check=True, capture_output=True, text=True).stdout


def changed_lines(base):
    """{repository path: [[first, last], ...]} of the C/C++ lines the change adds or alters."""
    lines, path = {}, None
    for line in git("diff", "-U0", "--no-color", "-M", "--diff-filter=ACMR", base, "--").splitlines():
        if line.startswith("+++ "):
            path = line[6:] if line.startswith("+++ b/") and (SOURCE.search(line) or HEADER.search(line)) else None
        elif path and (match := HUNK.match(line)):
            first, count = int(match.group(1)), int(match.group(2) or "1")
            if count:
                lines.setdefault(path, []).append([first, first + count - 1])
    return lines


def check_format(base, fix):
    # .inc files are fragments (tables laid out by hand) that clang-format cannot read alone.
    lines = {path: ranges for path, ranges in changed_lines(base).items() if not path.endswith(".inc")}
    misplaced = []
    for path, ranges in sorted(lines.items()):
        spans = ["--lines=%d:%d" % (first, last) for first, last in ranges]
        if fix:
            subprocess.run(["clang-format", "-i", "--style=file", *spans, path], check=True)
            continue
        with open(path) as f:
            before = f.read()
        after = subprocess.run(["clang-format", "--style=file", *spans, path], check=True, capture_output=True,
                               text=True).stdout
        if after != before:
            misplaced.append(path)
            sys.stdout.writelines(difflib.unified_diff(before.splitlines(True), after.splitlines(True),
                                                       "a/" + path, "b/" + path))
    if fix:
        print("lint: format: the changed lines of %d file(s) laid out" % len(lines))
        return 0
    if misplaced:
        print("lint: format: %d file(s) above are not laid out as .clang-format says "
              "(scripts/lint.sh --fix %s mends them)" % (len(misplaced), git("rev-parse", "--short", base).strip()))
        return 1
    print("lint: format: the changed lines of %d file(s) are laid out as .clang-format says" % len(lines))
    return 0


def flags_of(command):
    """The compiler and its flags, without the launcher, the outputs and the input."""
    words = shlex.split(command)
    start = next(i for i, w in enumerate(words) if COMPILER.search(os.path.basename(w)))
    words = words[start:]
    kept = [words[0]]
    i = 1
    while i < len(words):
        w = words[i]
        pair = words[i + 1] if w == "-Xclang" and i + 3 < len(words) and words[i + 2] == "-Xclang" else None
        if w in ("-o", "-MT", "-MF", "-c"):
            i += 2
        elif w in ("-MD", "-Winvalid-pch"):
            i += 1
        elif pair == "-include-pch":
            i += 4
        elif pair == "-include":
            kept += ["-include", words[i + 3]]
            i += 4
        else:
            kept.append(w)
            i += 1
    return kept


def write_database(build, output):
    """One entry per source; returns the sources it lists."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    result = {}
    for entry in entries:
        flags = flags_of(entry["command"])
        sources = [entry["file"]]
        if "/Unity/unity_" in entry["file"]:
            with open(entry["file"]) as f:
                sources = UNITY_INCLUDE.findall(f.read())
        for path in sources:
            result[path] = {"directory": entry["directory"], "file": path, "arguments": flags + ["-c", path]}
    os.makedirs(output, exist_ok=True)
    with open(os.path.join(output, "compile_commands.json"), "w") as f:
        json.dump(list(result.values()), f, indent=1)
    return set(result)


def includer_of(header, sources, root):
    """A source of the database that includes the header, directly or through other
    headers; the source beside it first."""
    beside = os.path.join(root, os.path.splitext(header)[0] + ".cpp")
    if beside in sources:
        return beside
    files = git("ls-files", "*.cpp", "*.c", "*.h", "*.inc").split()
    texts = {}
    for path in files:
        with open(path, errors="replace") as f:
            texts[path] = f.read()
    wanted, seen = [header], {header}
    while wanted:
        directives = ['#include "%s"' % path for path in wanted]
        including = [path for path in files if any(d in texts[path] for d in directives)]
        for path in sorted(including, key=lambda p: (os.path.dirname(p) != os.path.dirname(header), p)):
            if os.path.join(root, path) in sources:
                return os.path.join(root, path)
        wanted = [path for path in including if HEADER.search(path) and path not in seen]
        seen.update(wanted)
    return None


def check_tidy(build, base):
    root = os.getcwd()
    database = os.path.join(build, "lint")
    sources = write_database(build, database)
    lines = changed_lines(base)
    checked, unchecked = set(), []
    for path in lines:
        full = os.path.join(root, path)
        source = full if SOURCE.search(path) else includer_of(path, sources, root)
        if source in sources:
            checked.add(source)
        else:
            unchecked.append(path)
    for path in unchecked:
        print("lint: tidy: not in the build's compile database, not checked: " + path)
    if not checked:
        print("lint: tidy: no changed source to check")
        return 0
    line_filter = json.dumps([{"name": path, "lines": ranges} for path, ranges in lines.items()])

    def tidy(source):
        return subprocess.run(["clang-tidy", "-p", database, "--quiet", "--line-filter=" + line_filter, source],
                              capture_output=True, text=True)

    failed = False
    jobs = int(os.environ.get("VQ_LINT_JOBS", os.cpu_count()))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, run in zip(sorted(checked), pool.map(tidy, sorted(checked))):
            reported = re.search(r": (warning|error): ", run.stdout)
            if reported or run.returncode != 0:
                failed = True
                print(run.stdout, end="")
                if not reported:
                    print("lint: tidy: clang-tidy failed on %s:\n%s" % (os.path.relpath(source), run.stderr))
    print("lint: tidy: %d source(s) checked, %s" % (len(checked), "findings above" if failed else "nothing found"))
    return 1 if failed else 0


def main(args):
    if len(args) >= 2 and args[0] == "format" and args[2:] in ([], ["--fix"]):
        return check_format(args[1], args[2:] == ["--fix"])
    if len(args) == 3 and args[0] == "tidy":
        return check_tidy(args[1], args[2])
    print(__doc__.split("\n\n")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
