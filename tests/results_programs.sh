#!/usr/bin/env bash
# The results folder and the command line on whole programs, offscreen: the
# real start-up with a pupil built in (results_driver) and the real program.
#   results_programs.sh RESULTS_DRIVER ARITHQUIZ VERSION
# Off by default; the system-wide setting and the command line; SIGTERM,
# SIGHUP and a close mid-quiz; fifty programs finishing at once into one
# folder; a writer killed with SIGKILL in the middle of writes; --help,
# --version, unknown options and --summary without any display.
set -u
set -o pipefail

driver=${1:?usage: $0 RESULTS_DRIVER ARITHQUIZ VERSION}
program=${2:?}
version=${3:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/arithquiz-results.XXXXXX")
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
log() { echo "[results_programs] $*" >&2; }

# A clean user and machine for each program: its own home, settings and data
# folders, the system-wide settings place in $work/xdg, and no display (the
# quizzes run offscreen).
mkdir -p "$work/home" "$work/xdg" "$work/runtime" "$work/log"
chmod 700 "$work/runtime"
run_env=(env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_DIRS="$work/xdg" XDG_RUNTIME_DIR="$work/runtime"
    XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8)
# The sanitizers' settings of tools/test-sanitized.sh reach the programs too.
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -z "${!name:-}" ] || run_env+=("$name=${!name}")
done
quiz_env=("${run_env[@]}" QT_QPA_PLATFORM=offscreen)

# drive MODE LOG [ARGS...] : one quiz played by the driver, in the foreground.
drive() {
    local mode=$1 name=$2
    shift 2
    "${quiz_env[@]}" QUIZ_DRIVE="$mode" QUIZ_SURNAME="${SURNAME:-Иванова}" QUIZ_CLASS="${GRADE:-5 Б}" \
        "$driver" "$@" >"$work/log/$name.out" 2>"$work/log/$name.err"
}

records() { find "$1" -maxdepth 1 -type f -name '*.json' | wc -l; }

# field FILE KEY : a top-level string or number of a record.
field() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$1" "$2"; }

only_record() {
    [ "$(records "$1")" -eq 1 ] || fail "$2: want one record in $1, found: $(ls -A "$1" | tr '\n' ' ')"
    RECORD=$(find "$1" -maxdepth 1 -type f -name '*.json')
}

# ---- the command line, with no display at all
out=$("${run_env[@]}" "$program" --help) || fail "--help: status $?"
grep -q '^Usage: arithquiz' <<<"$out" || fail "--help prints no usage: $out"
out=$("${run_env[@]}" "$program" --version) || fail "--version: status $?"
[ "$out" = "arithquiz $version" ] || fail "--version prints [$out], want [arithquiz $version]"
"${run_env[@]}" "$program" --no-such-option >"$work/log/bad.out" 2>"$work/log/bad.err"
status=$?
[ "$status" -eq 2 ] || fail "an unknown option: status $status, want 2"
[ "$(wc -l <"$work/log/bad.err")" -eq 1 ] || fail "an unknown option: want one line, got: $(cat "$work/log/bad.err")"
[ ! -s "$work/log/bad.out" ] || fail "an unknown option printed on stdout"
"${run_env[@]}" "$program" --summary "$work/none" >/dev/null 2>&1
[ $? -eq 1 ] || fail "--summary of a missing folder: want status 1"
log "command line: --help, --version, unknown option, missing folder"

# ---- the command line's words: Russian under a Russian locale, English otherwise
# expect_stderr NAME STATUS WANT ENV... -- ARGS... : the program's whole stderr is WANT.
expect_stderr() {
    local name=$1 want_status=$2 want=$3 status got
    shift 3
    local envs=()
    while [ "$1" != -- ]; do
        envs+=("$1")
        shift
    done
    shift
    got=$("${run_env[@]}" "${envs[@]}" "$program" "$@" 2>&1 >/dev/null)
    status=$?
    [ "$status" -eq "$want_status" ] || fail "$name: status $status, want $want_status"
    [ "$got" = "$want" ] || fail "$name: stderr [$got], want [$want]"
}
touch "$work/a-file"
# NAME (the locale and the arguments, FILE for a plain file) | LC_ALL | the line on stderr
while IFS='|' read -r name locale want; do
    read -r -a arguments <<<"${name#*: }"
    arguments=("${arguments[@]/#FILE/$work/a-file}")
    expect_stderr "$name" 2 "$want" LC_ALL="$locale" -- "${arguments[@]}"
done <<TABLE
C: --bogus|C.UTF-8|arithquiz: Unknown option '--bogus'. Try 'arithquiz --help'.
ru: --bogus|ru_RU.UTF-8|arithquiz: Неизвестный параметр «--bogus». Справка: arithquiz --help.
C: --results /a --results /b|C.UTF-8|arithquiz: --results is given more than once. Try 'arithquiz --help'.
ru: --results /a --results /b|ru_RU.UTF-8|arithquiz: Параметр --results указан больше одного раза. Справка: arithquiz --help.
C: --results FILE|C.UTF-8|arithquiz: --results names $work/a-file, which is a file, not a folder. Try 'arithquiz --help'.
ru: --results FILE|ru_RU.UTF-8|arithquiz: --results указывает на $work/a-file, а это файл, а не папка. Справка: arithquiz --help.
C: --results|C.UTF-8|arithquiz: --results needs a folder. Try 'arithquiz --help'.
ru: --summary|ru_RU.UTF-8|arithquiz: Параметру --summary нужна папка. Справка: arithquiz --help.
C: -platform|C.UTF-8|arithquiz: --platform needs a value. Try 'arithquiz --help'.
ru: --csv|ru_RU.UTF-8|arithquiz: --csv указывается только вместе с --summary ПАПКА. Справка: arithquiz --help.
TABLE
out=$("${run_env[@]}" LC_ALL=ru_RU.UTF-8 "$program" --help) || fail "--help in Russian: status $?"
[ "$(head -n1 <<<"$out")" = "Использование: arithquiz [--results ПАПКА]" ] || fail "--help in Russian: $out"
out=$("${run_env[@]}" LC_ALL= LANG=en_US.UTF-8 "$program" --help) || fail "--help in English: status $?"
[ "$(head -n1 <<<"$out")" = "Usage: arithquiz [--results DIR]" ] || fail "--help in English: $out"
log "command line: Russian under a Russian locale, English otherwise; a repeated option, a file as folder"

# ---- no display: the program's own line only, nothing from Qt's plugin loader
expect_stderr "no display, C" 1 "arithquiz: no display could be opened (DISPLAY is not set); the quiz needs one." \
    LC_ALL=C.UTF-8 --
expect_stderr "no display, ru" 1 \
    "arithquiz: не удалось открыть дисплей (переменная DISPLAY не задана); тесту нужен дисплей." LC_ALL=ru_RU.UTF-8 --
# A display named but not there: a socket that nothing listens on.
expect_stderr "a display not there" 1 \
    "arithquiz: no display could be opened (DISPLAY=$work/no-x-here:0); the quiz needs one." \
    LC_ALL=C.UTF-8 DISPLAY="$work/no-x-here:0" --
log "no display: one line of the program's own, status 1"

# ---- a relative results folder in the settings is refused, not taken from the current folder
mkdir -p "$work/xdg/arithquiz"
printf '[results]\nfolder=results\n' >"$work/xdg/arithquiz/arithquiz.conf"
expect_stderr "relative folder in the settings" 1 \
    "arithquiz: the results folder \"results\" in $work/xdg/arithquiz/arithquiz.conf is not a full path; write it from the root, as /srv/results" \
    LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen --
rm -r "$work/xdg/arithquiz"
log "a relative folder in the settings: refused"

# ---- off by default: a whole quiz writes nothing anywhere
mkdir -p "$work/watched"
drive finish off || fail "a quiz without a results folder: status $?"
left=$(find "$work/home" "$work/xdg" "$work/watched" -mindepth 1 | head)
[ -z "$left" ] || fail "a quiz without a results folder left files: $left"
log "off by default: nothing written"

# ---- the system-wide setting, and the command line over it
mkdir -p "$work/xdg/arithquiz" "$work/system" "$work/cli"
printf '[results]\nfolder=%s\n' "$work/system" >"$work/xdg/arithquiz/arithquiz.conf"
drive finish setting || fail "with the system setting: status $?"
only_record "$work/system" "system setting"
[ "$(field "$RECORD" ended)" = finished ] || fail "system setting: not finished"
drive finish cli --results "$work/cli" || fail "with --results: status $?"
only_record "$work/cli" "--results over the setting"
[ "$(records "$work/system")" -eq 1 ] || fail "--results did not win over the setting"
rm -f "$work/xdg/arithquiz/arithquiz.conf"
log "system setting and --results"

# ---- ways a started quiz ends early, and the time-out
for way in TERM HUP close timeout; do
    folder="$work/end-$way"
    mkdir -p "$folder"
    case $way in
    close | timeout)
        mode=$way
        [ "$way" = close ] && want="ended early" || want="time-out"
        drive "$mode" "$way" --results "$folder" || fail "$way: status $?"
        ;;
    *)
        want="ended early"
        "${quiz_env[@]}" QUIZ_DRIVE=wait QUIZ_SURNAME=Петров QUIZ_CLASS="6 А" "$driver" --results "$folder" \
            >"$work/log/$way.out" 2>"$work/log/$way.err" &
        pid=$!
        pids+=("$pid")
        for _ in $(seq 100); do grep -q started "$work/log/$way.out" && break; sleep 0.1; done
        grep -q started "$work/log/$way.out" || fail "$way: the quiz did not start"
        [ "$(records "$folder")" -eq 0 ] || fail "$way: a record before the end"
        kill "-$way" "$pid"
        wait "$pid"
        status=$?
        [ "$status" -gt 128 ] || fail "$way: status $status, want death by the signal"
        ;;
    esac
    only_record "$folder" "$way"
    [ "$(field "$RECORD" ended)" = "$want" ] || fail "$way: ended [$(field "$RECORD" ended)], want [$want]"
done
log "SIGTERM, SIGHUP, close mid-quiz and time-out: one record each"

# ---- fifty programs finishing at once into one folder
mkdir -p "$work/class"
batch=()
for i in $(seq 1 50); do
    SURNAME="Ученик $i" GRADE="$((i % 3 + 5)) Б" drive finish "many-$i" --results "$work/class" &
    batch+=("$!")
done
pids+=("${batch[@]}")
for pid in "${batch[@]}"; do wait "$pid" || fail "one of fifty programs ended with status $?"; done
[ "$(records "$work/class")" -eq 50 ] || fail "fifty programs wrote $(records "$work/class") records"
[ -z "$(find "$work/class" -type f ! -name '*.json')" ] || fail "fifty programs left other files"
"${run_env[@]}" "$program" --summary "$work/class" >"$work/log/class.txt" 2>"$work/log/class.err" ||
    fail "--summary of fifty records: status $?"
[ ! -s "$work/log/class.err" ] || fail "--summary of fifty records complained: $(cat "$work/log/class.err")"
rows=$(grep -c 'Ученик' "$work/log/class.txt")
[ "$rows" -eq 50 ] || fail "--summary of fifty records shows $rows rows"
"${run_env[@]}" "$program" --summary "$work/class" --csv >"$work/log/class.csv" || fail "--csv: status $?"
[ "$(grep -c 'Ученик' "$work/log/class.csv")" -eq 50 ] || fail "--csv of fifty records"
log "fifty programs at once: fifty whole records"

# ---- the report's files from the command line, with no display at all
"${run_env[@]}" "$program" --summary "$work/class" --pdf "$work/class.pdf" --xlsx "$work/class.xlsx" \
    >"$work/log/files.out" 2>"$work/log/files.err" || fail "--pdf and --xlsx: status $?"
[ ! -s "$work/log/files.out" ] || fail "--pdf and --xlsx printed on stdout: $(head -3 "$work/log/files.out")"
[ "$(pdftotext "$work/class.pdf" - | grep -c 'Ученик')" -eq 50 ] || fail "the PDF does not hold the fifty pupils"
[ "$(/usr/bin/python3 -c 'import openpyxl, sys
print(sum(1 for row in openpyxl.load_workbook(sys.argv[1])["Класс"].iter_rows(min_row=2) if row[1].value))' \
    "$work/class.xlsx")" -eq 50 ] || fail "the workbook does not hold the fifty pupils"
"${run_env[@]}" "$program" --summary "$work/class" --pdf "$work/none/class.pdf" >/dev/null 2>"$work/log/nopdf.err"
[ $? -eq 1 ] || fail "--pdf into a missing folder: want status 1"
grep -q '^arithquiz: cannot write ' "$work/log/nopdf.err" || fail "--pdf into a missing folder said: $(cat "$work/log/nopdf.err")"
"${run_env[@]}" "$program" --summary "$work/class" --csv --xlsx "$work/x.xlsx" >/dev/null 2>&1
[ $? -eq 2 ] || fail "--csv with --xlsx: want status 2"
log "--summary --pdf and --xlsx without a display: the fifty pupils in both, failures said"

# ---- SIGKILL in the middle of writes: whole records or none
mkdir -p "$work/killed"
for round in $(seq 1 20); do
    "${run_env[@]}" QUIZ_WRITE_LOOP="$work/killed" "$driver" >/dev/null 2>&1 &
    pid=$!
    sleep "0.0$((RANDOM % 9 + 1))"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
done
written=$(records "$work/killed")
[ "$written" -gt 0 ] || fail "the killed writers wrote nothing at all"
"${run_env[@]}" "$program" --summary "$work/killed" >"$work/log/killed.txt" 2>"$work/log/killed.err" ||
    fail "--summary after SIGKILL: status $?"
[ ! -s "$work/log/killed.err" ] || fail "--summary found damaged records after SIGKILL: $(head -3 "$work/log/killed.err")"
log "SIGKILL during writes: $written whole records, nothing damaged"
log PASS
