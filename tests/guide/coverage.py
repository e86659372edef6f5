#!/usr/bin/env python3
"""The teacher's guide against the program's own sources:

- every setting the program reads from the school's settings file (a key
  "section/name" handed to a QSettings' value() or contains() in the
  sources) is named in the guide's table of settings (folder.md, the place
  {#settings} up to the next heading of its level or above);
- every message the set check can print (the Russian texts of the files in
  quiz/ that report a set's problems) has its entry on the guide's page of
  the check's messages (questions.md, from {#check} to the next heading of
  its level or above): each fixed part of the message (the text between its
  %1, %2, ...) is there, in a code span as the program prints it;
- every reason the pupil's result window can give for a record kept on the
  machine is on the page of the class folder;
- every flag (its word in the class table, its sentence) is in the guide's
  table of flags (window.md {#flags});
- every place of the guide a program names in what it prints, or a manual
  page names (".../guide/PAGE.html#PLACE"), is there.

  coverage.py SOURCE_ROOT            check, status 1 with one line per gap
  coverage.py SOURCE_ROOT --list     print the messages and settings found
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
listing = "--list" in sys.argv[2:]
guide = root / "doc" / "guide"
problems = []


def section(page, anchor):
    """The text of PAGE from the heading that ends in {#ANCHOR} to the next
    heading of its level or above."""
    lines = (guide / page).read_text(encoding="utf-8").splitlines()
    for start, line in enumerate(lines):
        found = re.match(r"^(#+) .*\{#" + re.escape(anchor) + r"\}\s*$", line)
        if found:
            level = len(found.group(1))
            end = start + 1
            while end < len(lines) and not re.match(r"^#{1,%d} " % level, lines[end]):
                end += 1
            return "\n".join(lines[start:end])
    problems.append(f"doc/guide/{page}: no heading names the place {{#{anchor}}}")
    return ""


def code_spans(text):
    return [re.sub(r"\s+", " ", span) for span in re.findall(r"`([^`]+)`", text)]


def cpp_literals(text, pattern):
    """The C++ string literals of each match of PATTERN (an opening up to its
    parenthesis), adjacent literals joined, escapes undone."""
    found = []
    for match in re.finditer(pattern + r"\s*\(\s*((?:\"(?:\\.|[^\"\\])*\"\s*)+)", text):
        parts = re.findall(r"\"((?:\\.|[^\"\\])*)\"", match.group(1))
        joined = "".join(parts)
        joined = re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), joined)
        found.append(joined)
    return found


sources = [p for folder in ("app", "frame", "quiz", "records", "reports", "teacher")
           for p in sorted((root / folder).glob("*.cpp")) + sorted((root / folder).glob("*.h"))]

# ---- settings: "section/key" read from a QSettings. A key built from a
# pattern ("marks/%1") stands for its section: some key of that section must
# be named.
KEY = r"([a-z][a-z0-9_]*/(?:[a-z0-9_]+|%\d))"
keys = set()
for path in sources:
    text = path.read_text(encoding="utf-8")
    for call in re.finditer(r"\.(?:value|contains)\(\s*(?:QStringLiteral\(|QLatin1String\(|QString\(|u)?\"" + KEY + r"\"",
                            text):
        keys.add(call.group(1))
    # Keys kept in a table or a constant: "section/key" literals in a file that reads settings.
    if "SchoolSettings()" in text or "QSettings" in text:
        for literal in re.findall(r"\"" + KEY + r"\"", text):
            keys.add(literal)
if not keys:
    problems.append("found no setting read in the sources: the search for them is out of date")
settings = section("folder.md", "settings")
named = set(code_spans(settings))
for key in sorted(keys):
    if listing:
        print("setting", key)
    pattern = re.match(r"(.*/)%\d$", key)
    if pattern:
        if not any(name.startswith(pattern.group(1)) for name in named):
            problems.append(f"the settings {key} are read by the program but none is named in doc/guide/folder.md {{#settings}}")
    elif key not in named:
        problems.append(f"the setting {key} is read by the program but not named in doc/guide/folder.md {{#settings}}")

# ---- the check's messages: Russian QStringLiteral texts of the files that report a set's problems.
check_files = [p for p in sorted((root / "quiz").glob("*.cpp"))
               if re.search(r"\bTSetProblem\b|\bTFailure\b|\bProblems\b", p.read_text(encoding="utf-8"))]
messages = []
for path in check_files:
    for literal in cpp_literals(path.read_text(encoding="utf-8"), r"QStringLiteral"):
        if not re.search("[а-яё]", literal, re.IGNORECASE):
            continue
        if literal.lstrip().startswith("//"):  # the header of a written set file, not a message
            continue
        messages.append((path.relative_to(root), literal))
if not messages:
    problems.append("found no message of the set check in quiz/: the search for them is out of date")
entries = " ".join(code_spans(section("questions.md", "check")))
for path, message in messages:
    if listing:
        print("message", path, message.replace("\n", "\\n"))
    for part in re.split(r"%\d", message):
        part = re.sub(r"\s+", " ", part).strip(" .,:;")
        if len(re.sub(r"[^а-яёa-z]", "", part, flags=re.IGNORECASE)) < 3:
            continue
        if part not in entries:
            problems.append(f"{path}: the message «{message}» has no entry in doc/guide/questions.md "
                            f"{{#check}} (missing: «{part}»)")
            break

# ---- the reasons of a record kept on the pupil's machine.
reasons_text = (root / "records" / "results.cpp").read_text(encoding="utf-8")
pupil_sees = section("folder.md", "pupil-sees")
for reason in re.findall(r"\{TDeliveryFailure::\w+,\s*\"([^\"]+)\"\}", reasons_text):
    if listing:
        print("reason", reason)
    if reason not in pupil_sees:
        problems.append(f"records/results.cpp: the reason «{reason}» is not explained in doc/guide/folder.md {{#pupil-sees}}")

# ---- the flags: each short word of the class table's flags column is a row of
# the guide's table of flags, and each flag's sentence is quoted there (its
# fixed parts, as for the check's messages).
flags_section = re.sub(r"\s+", " ", section("window.md", "flags"))
words_text = (root / "teacher" / "classmodel.cpp").read_text(encoding="utf-8")
flag_words = re.findall(r"\{TFlagKind::\w+,\s*\"([^\"]+)\"\}", words_text)
if not flag_words:
    problems.append("found no flag words in teacher/classmodel.cpp: the search for them is out of date")
# Every kind of flag has its word: a flag without one would leave the column empty.
kinds_text = (root / "reports" / "flags.h").read_text(encoding="utf-8")
kinds_body = re.search(r"enum class TFlagKind\s*\{(.*?)\};", kinds_text, re.S)
kinds = re.findall(r"^\s*(\w+),", kinds_body.group(1), re.M) if kinds_body else []
if not kinds:
    problems.append("found no TFlagKind in reports/flags.h: the search for them is out of date")
worded = set(re.findall(r"\{TFlagKind::(\w+),", words_text))
for kind in kinds:
    if kind not in worded:
        problems.append(f"teacher/classmodel.cpp: the flag TFlagKind::{kind} has no word for the class table's column")
for word in flag_words:
    if listing:
        print("flag", word)
    if f"| {word} |" not in flags_section:
        problems.append(f"teacher/classmodel.cpp: the flag «{word}» has no row in doc/guide/window.md {{#flags}}")
for sentence in cpp_literals((root / "reports" / "flags.cpp").read_text(encoding="utf-8"), r"QStringLiteral"):
    if not re.match("[А-ЯЁ]", sentence):
        continue
    if listing:
        print("flag sentence", sentence)
    for part in re.split(r"%\d", sentence):
        part = re.sub(r"\s+", " ", part).strip(" .,:;")
        if len(re.sub(r"[^а-яёa-z]", "", part, flags=re.IGNORECASE)) >= 3 and part not in flags_section:
            problems.append(f"reports/flags.cpp: the flag «{sentence}» is not quoted in doc/guide/window.md "
                            f"{{#flags}} (missing: «{part}»)")
            break

# ---- the places of the guide the programs name in what they print.
for path in sources + sorted((root / "packaging").glob("*.in")):
    for page, anchor in re.findall(r"/guide/([a-z0-9-]+)\.html#([a-z0-9-]+)", path.read_text(encoding="utf-8")):
        md = guide / f"{page}.md"
        if not md.exists() or not re.search(r"\{#" + re.escape(anchor) + r"\}", md.read_text(encoding="utf-8")):
            problems.append(f"{path.relative_to(root)}: names the place {page}.html#{anchor}, which the guide does not have")
        elif listing:
            print("place", path.relative_to(root), f"{page}#{anchor}")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
