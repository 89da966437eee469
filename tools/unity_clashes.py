#!/usr/bin/env python3
"""Find file-level names that would clash if two files of one target ever shared a unity batch.

Which files share a batch moves whenever a file is added or renamed, so a clash between two files that
sit in different batches today breaks the build on some unrelated later change. This compiles all of a
target's sources as one unit (so that every pair of files meets) and reports what does not compile, then
lists the weaker forms that compile but mislead: a function name at file level in two files (an overload
set that a call in one file may resolve to the other file's function), the same alias or using-
declaration in two files, and `using namespace` at file level (which reaches every later file of a unit).

CI runs it over its own build folder after the build (scripts/test), on the targets whose files the
change since the main branch touches: a clash needs a file-level name that a changed file adds. A unity
build's batches name the files of each target; a target that the build compiled as one unit (CI's unity
build puts each target in one) has already had the compile, so only its weak forms are listed. By hand, over any build folder with
compile_commands.json, unity or not:

    python3 tools/unity_clashes.py build/ci [-j 4] [--target REGEX] [--changed-since REV] [--keep]

Needs g++ (the build's compiler, from compile_commands.json) and universal-ctags. Exits non-zero when it
found anything.
"""

import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

OBJECT_RE = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")
UNITY_RE = re.compile(r"(?:^|/)Unity/unity_\d+_cxx\.cxx$")
UNITY_INCLUDE_RE = re.compile(r'^#include "([^"]+\.cpp)"$', re.M)
DIAGNOSTIC_RE = re.compile(r"^(?P<file>[^:\s][^:]*):(?P<line>\d+):(?:\d+:)? (?P<kind>error|warning|note): (?P<text>.*)$")


def sources_of(entry):
    """The .cpp files an entry compiles: itself, or the files a unity batch includes."""
    path = os.path.join(entry["directory"], entry["file"])
    if UNITY_RE.search(entry["file"]):
        with open(path) as f:
            return UNITY_INCLUDE_RE.findall(f.read())
    return [path] if entry["file"].endswith(".cpp") else []


def targets_of(build_dir):
    """Maps each target to its compile flags and its sources, in the order CMake lists them."""
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    targets = collections.OrderedDict()
    for entry in entries:
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        output = args[args.index("-o") + 1]
        match = OBJECT_RE.search(output)
        sources = sources_of(entry)
        if not match or not sources:
            continue
        flags = []
        skip = False
        for i, arg in enumerate(args[1:], start=1):
            if skip:
                skip = False
            elif arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
                skip = True
            elif arg != entry["file"] and arg not in ("-MD", "-MMD"):
                flags.append(arg)
        target = targets.setdefault(match.group(1), {"compiler": args[0], "flags": [], "sources": [],
                                                     "directory": entry["directory"], "units": 0})
        target["units"] += 1
        if not target["sources"]:
            target["flags"] = flags
        # A file's own defines (a resource path, say) are added: the one unit must hold all of them.
        for flag in flags:
            if flag.startswith("-D") and flag not in target["flags"]:
                target["flags"].append(flag)
        target["sources"].extend(sources)
    return targets


def changed_files(since):
    """Real paths of the files added or changed since the revision, committed or not; None when git cannot
    tell (no repository, an unknown revision), so that every target is checked."""
    try:
        root = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                              check=True).stdout.strip()
        changed = subprocess.run(["git", "diff", "--name-only", "--diff-filter=AMR", since, "--"], cwd=root,
                                 capture_output=True, text=True, check=True).stdout.split()
        changed += subprocess.run(["git", "ls-files", "--others", "--exclude-standard"], cwd=root,
                                  capture_output=True, text=True, check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        return None
    return {os.path.realpath(os.path.join(root, path)) for path in changed}


def compile_as_one(name, target, work_dir):
    """Errors (and warnings, which -Werror makes errors) of the target's files compiled as one unit."""
    unit = os.path.join(work_dir, name + ".cpp")
    with open(unit, "w") as f:
        for source in target["sources"]:
            f.write('#include "%s"\n' % source)
    command = [target["compiler"], *target["flags"], "-fsyntax-only", "-fdiagnostics-plain-output",
               "-Wno-subobject-linkage", unit]
    result = subprocess.run(command, cwd=target["directory"], capture_output=True, text=True)
    found = []
    for line in result.stderr.splitlines():
        match = DIAGNOSTIC_RE.match(line)
        if not match:
            continue
        place = "%s:%s" % (os.path.relpath(match["file"]), match["line"])
        if match["kind"] != "note":
            found.append("%s: %s" % (place, match["text"]))
            current = match["file"]
        elif found and ("previous" in match["text"] or
                        ("candidate" in match["text"] and match["file"].endswith(".cpp") and
                         match["file"] != current)):
            # Where the other file's name is: the second half of the clash.
            found[-1] += " [other: %s]" % place
    if result.returncode != 0 and not found:
        found.append("compiler failed: " + result.stderr.strip()[-400:])
    return found


def file_level_tags(sources):
    """ctags' view of every name declared at namespace scope, per file."""
    command = ["ctags", "--output-format=json", "--fields=+nKsSE", "--extras=+F", "--kinds-C++=+UNA",
               "--language-force=C++", "-f", "-", *sources]
    result = subprocess.run(command, capture_output=True, text=True)
    tags = []
    for line in result.stdout.splitlines():
        try:
            tag = json.loads(line)
        except ValueError:
            continue
        if tag.get("_type") == "tag" and tag.get("scopeKind", "namespace") == "namespace":
            tags.append(tag)
    return tags


# Names that ctags takes for functions but are GoogleTest's and Google Benchmark's macros.
MACROS = re.compile(r"^(TEST|TEST_F|TEST_P|TYPED_TEST\w*|INSTANTIATE_\w+|BENCHMARK\w*|MOCK_\w+|"
                    r"GTEST_\w+|REGISTER_\w+)$")
KINDS = {"function": "function", "variable": "variable", "typedef": "alias", "alias": "alias",
         "name": "using-declaration", "class": "type", "struct": "type", "union": "type", "enum": "type"}


def weak_clashes(target):
    """Names at file level in two or more files of the target that compile together but mislead."""
    seen = collections.defaultdict(set)
    directives = []
    for tag in file_level_tags(target["sources"]):
        name, kind = tag["name"], tag["kind"]
        meaning = tag.get("typeref", "")
        if kind == "alias":
            # ctags puts a namespace alias's target where the name goes; the line has both.
            match = re.search(r"namespace\s+(\w+)\s*=\s*([\w:]+)", tag.get("pattern", ""))
            if not match:
                continue
            name, meaning = match.groups()
        if MACROS.match(name) or name.startswith("__anon"):
            continue
        scope = "::".join(part for part in tag.get("scope", "").split("::") if not part.startswith("__anon"))
        internal = "__anon" in tag.get("scope", "") or "fileScope" in tag.get("extras", "")
        place = "%s:%d" % (os.path.relpath(tag["path"]), tag["line"])
        if kind == "using":
            # A directive at global scope or in the anonymous namespace reaches the files after it.
            if not scope:
                directives.append("%s: using namespace %s" % (place, name))
            continue
        # A using-declaration names the same entity in every file that has it (two different ones do not
        # compile), so only the names a file defines count.
        if kind not in KINDS or KINDS[kind] == "using-declaration" or not (internal or KINDS[kind] == "alias"):
            continue
        if KINDS[kind] != "alias":
            meaning = place
        seen[(scope, name)].add((tag["path"], place, KINDS[kind], meaning))
    found = []
    for (scope, name), places in sorted(seen.items()):
        # The same alias of the same type in two files compiles and means one thing; anything else misleads.
        if len({path for path, *_ in places}) > 1 and len({meaning for *_, meaning in places}) > 1:
            qualified = scope + "::" + name if scope else name
            kinds = "/".join(sorted({kind for _, _, kind, _ in places}))
            found.append("%s (%s) in %s" % (qualified, kinds, ", ".join(sorted(p for _, p, _, _ in places))))
    return found + directives


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", help="a build folder configured with CMAKE_EXPORT_COMPILE_COMMANDS=ON")
    parser.add_argument("-j", "--jobs", type=int, default=2)
    parser.add_argument("--target", default="", help="only targets whose name matches this regex")
    parser.add_argument("--changed-since", metavar="REV",
                        help="only targets with a source file added or changed since this revision")
    parser.add_argument("--keep", action="store_true", help="keep the generated units (printed)")
    args = parser.parse_args()

    targets = {name: t for name, t in targets_of(args.build_dir).items() if re.search(args.target, name)}
    changed = changed_files(args.changed_since) if args.changed_since else None
    if changed is not None:
        targets = {name: t for name, t in targets.items()
                   if any(os.path.realpath(source) in changed for source in t["sources"])}
        print("%d targets with files changed since %s" % (len(targets), args.changed_since))
    work_dir = tempfile.mkdtemp(prefix="unity_clashes.")
    total = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        # Largest first, so that the longest compile does not start last. A target that the build itself
        # compiled as one unit (a unity build with no batch size) has had that compile, with these flags.
        order = sorted(targets, key=lambda name: -len(targets[name]["sources"]))
        hard = {name: pool.submit(compile_as_one, name, targets[name], work_dir) for name in order
                if targets[name]["units"] > 1}
        for name in sorted(targets):
            errors = hard[name].result() if name in hard else []
            weak = weak_clashes(targets[name]) if len(targets[name]["sources"]) > 1 else []
            total += len(errors) + len(weak)
            print("%-32s %3d files  %3d errors  %3d weak" % (name, len(targets[name]["sources"]), len(errors),
                                                           len(weak)))
            for line in errors:
                print("    error  " + line)
            for line in weak:
                print("    weak   " + line)
            sys.stdout.flush()
    if args.keep:
        print("units kept in " + work_dir)
    else:
        for name in hard:
            os.remove(os.path.join(work_dir, name + ".cpp"))
        os.rmdir(work_dir)
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
