#!/usr/bin/env bash
# The results folder and the command line on whole programs, offscreen: the
# real start-up with a pupil built in (results_driver) and the real program.
#   results_programs.sh RESULTS_DRIVER ARITHQUIZ VERSION
# Off by default; the system-wide setting (also a folder with a comma in its
# name) and the command line; SIGTERM, SIGHUP and a close mid-quiz; SIGKILL
# after the third answer (delivered once, ended early, by the courier); a folder
# that is not prepared (an unmounted share's mount point); fifty programs
# finishing at once into one folder; deliveries killed with SIGKILL in the
# middle; --summary of folders a pupil's account cannot read; --help,
# --version, unknown options and --summary without any display.
# Records reach the folder through the delivery process, after the quiz has
# ended: the test waits for them to arrive.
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
outbox="$work/home/.local/share/ArithmeticQuiz/outbox"

# poll SECONDS COMMAND... : COMMAND every 0.05 s until it succeeds.
poll() {
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
has_records() { [ "$(records "$1")" -eq "$2" ]; }
# arrive FOLDER N WHAT : waits for N records in FOLDER.
arrive() { poll 20 has_records "$1" "$2" || fail "$3: want $2 records in $1, found: $(ls -A "$1" | tr '\n' ' ')"; }
prepare() { "${run_env[@]}" "$program" --init-results "$1" >/dev/null || fail "--init-results $1: status $?"; }

# field FILE KEY : a top-level string or number of a record.
field() { /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$1" "$2"; }
# chosen FILE : the options chosen, "-" for none.
chosen() { /usr/bin/python3 -c 'import json,sys; print(" ".join(str(q["chosen"] or "-") for q in json.load(open(sys.argv[1]))["questions"]))' "$1"; }

# only_record FOLDER WHAT : waits for the one record of FOLDER; RECORD is its path.
only_record() {
    arrive "$1" 1 "$2"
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
C: --results|C.UTF-8|arithquiz: --results needs a folder. Try 'arithquiz --help'.
ru: --summary|ru_RU.UTF-8|arithquiz: Параметру --summary нужна папка. Справка: arithquiz --help.
C: -platform|C.UTF-8|arithquiz: --platform needs a value. Try 'arithquiz --help'.
ru: --csv|ru_RU.UTF-8|arithquiz: --csv указывается только вместе с --summary ПАПКА. Справка: arithquiz --help.
TABLE
out=$("${run_env[@]}" LC_ALL=ru_RU.UTF-8 "$program" --help) || fail "--help in Russian: status $?"
[ "$(head -n1 <<<"$out")" = "Использование: arithquiz [--results ПАПКА] [--questions ФАЙЛ] [--minutes N]" ] || fail "--help in Russian: $out"
out=$("${run_env[@]}" LC_ALL= LANG=en_US.UTF-8 "$program" --help) || fail "--help in English: status $?"
[ "$(head -n1 <<<"$out")" = "Usage: arithquiz [--results DIR] [--questions FILE] [--minutes N]" ] || fail "--help in English: $out"
log "command line: Russian under a Russian locale, English otherwise; a repeated option"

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
mkdir -p "$work/xdg/arithquiz"
prepare "$work/system"
prepare "$work/cli"
printf '[results]\nfolder=%s\n' "$work/system" >"$work/xdg/arithquiz/arithquiz.conf"
drive finish setting || fail "with the system setting: status $?"
only_record "$work/system" "system setting"
[ "$(field "$RECORD" ended)" = finished ] || fail "system setting: not finished"
# Each answer's times: its question showed, then it was answered, in order, within the quiz's time.
/usr/bin/python3 -c '
import json, sys
record = json.load(open(sys.argv[1]))
times = sorted((q["shownAt"], q["answeredAt"]) for q in record["questions"])
assert len(times) == 10, times
for shown, answered in times:
    assert 0 <= shown <= answered <= record["secondsUsed"] + 1, times
for (_, answered), (shown, _) in zip(times, times[1:]):
    assert answered <= shown, times
' "$RECORD" || fail "the answer times in the record: $(cat "$RECORD")"
drive finish cli --results "$work/cli" || fail "with --results: status $?"
only_record "$work/cli" "--results over the setting"
[ "$(records "$work/system")" -eq 1 ] || fail "--results did not win over the setting"
# A comma in the folder's name is part of the name.
comma="$work/7 А, 7 Б"
prepare "$comma"
printf '[results]\nfolder=%s\n' "$comma" >"$work/xdg/arithquiz/arithquiz.conf"
drive finish comma || fail "with a comma in the folder: status $?"
only_record "$comma" "a folder with a comma in its name"
[ "$(records "$work/system")" -eq 1 ] || fail "a folder with a comma: a record in another folder"
rm -f "$work/xdg/arithquiz/arithquiz.conf"
log "system setting (also with a comma in the folder) and --results"

# ---- ways a started quiz ends early, and the time-out
for way in TERM HUP close timeout; do
    folder="$work/end-$way"
    prepare "$folder"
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
prepare "$work/class"
batch=()
for i in $(seq 1 50); do
    SURNAME="Ученик $i" GRADE="$((i % 3 + 5)) Б" drive finish "many-$i" --results "$work/class" &
    batch+=("$!")
done
pids+=("${batch[@]}")
for pid in "${batch[@]}"; do wait "$pid" || fail "one of fifty programs ended with status $?"; done
arrive "$work/class" 50 "fifty programs"
[ -z "$(find "$work/class" -type f ! -name '*.json' ! -name .arithquiz-results)" ] || fail "fifty programs left other files"
[ "$(records "$outbox")" -eq 0 ] || fail "fifty programs left $(records "$outbox") records in the outbox"
"${run_env[@]}" "$program" --summary "$work/class" >"$work/log/class.txt" 2>"$work/log/class.err" ||
    fail "--summary of fifty records: status $?"
[ ! -s "$work/log/class.err" ] || fail "--summary of fifty records complained: $(cat "$work/log/class.err")"
# Rows, not the flags under them: fifty quizzes started at once on this one machine look like copies.
rows=$(grep -cE '^[5-7] Б +Ученик [0-9]+ ' "$work/log/class.txt")
[ "$rows" -eq 50 ] || fail "--summary of fifty records shows $rows rows"
"${run_env[@]}" "$program" --summary "$work/class" --csv >"$work/log/class.csv" || fail "--csv: status $?"
[ "$(grep -c 'Ученик' "$work/log/class.csv")" -eq 50 ] || fail "--csv of fifty records"
log "fifty programs at once: fifty whole records"

# ---- the report's files from the command line, with no display at all
"${run_env[@]}" "$program" --summary "$work/class" --pdf "$work/class.pdf" --xlsx "$work/class.xlsx" \
    >"$work/log/files.out" 2>"$work/log/files.err" || fail "--pdf and --xlsx: status $?"
[ ! -s "$work/log/files.out" ] || fail "--pdf and --xlsx printed on stdout: $(head -3 "$work/log/files.out")"
[ "$(pdftotext "$work/class.pdf" - | grep -o 'Ученик [0-9]*' | sort -u | wc -l)" -eq 50 ] || fail "the PDF does not hold the fifty pupils"
[ "$(/usr/bin/python3 -c 'import openpyxl, sys
print(sum(1 for row in openpyxl.load_workbook(sys.argv[1])["Класс"].iter_rows(min_row=2) if row[1].value))' \
    "$work/class.xlsx")" -eq 50 ] || fail "the workbook does not hold the fifty pupils"
"${run_env[@]}" "$program" --summary "$work/class" --pdf "$work/none/class.pdf" >/dev/null 2>"$work/log/nopdf.err"
[ $? -eq 1 ] || fail "--pdf into a missing folder: want status 1"
grep -q '^arithquiz: cannot write ' "$work/log/nopdf.err" || fail "--pdf into a missing folder said: $(cat "$work/log/nopdf.err")"
"${run_env[@]}" "$program" --summary "$work/class" --csv --xlsx "$work/x.xlsx" >/dev/null 2>&1
[ $? -eq 2 ] || fail "--csv with --xlsx: want status 2"
log "--summary --pdf and --xlsx without a display: the fifty pupils in both, failures said"

# ---- a name a pupil planted in the results folder: the report goes through no link and over no file not the teacher's
echo "the teacher's plan" >"$work/plan.txt"
for planted in link null fifo folder theirs; do
    for kind in pdf xlsx; do
        target="$work/class/7a.$kind"
        rm -rf "$target"
        case $planted in
        link) ln -s "$work/plan.txt" "$target" ;;
        null) ln -s /dev/null "$target" ;;
        fifo) mkfifo "$target" ;;
        folder) mkdir "$target" ;;
        theirs) echo theirs >"$target" && chown nobody "$target" ;;
        esac
        before=$(stat -c '%i %F %s %U' "$target")
        "${run_env[@]}" LC_ALL=ru_RU.UTF-8 "$program" --summary "$work/class" "--$kind" "$target" \
            >/dev/null 2>"$work/log/planted.err"
        [ $? -eq 1 ] || fail "--$kind over a planted $planted: want status 1"
        grep -q "^arithquiz: не удаётся записать $target: .*выберите другое имя" "$work/log/planted.err" ||
            fail "--$kind over a planted $planted said: $(cat "$work/log/planted.err")"
        [ "$(stat -c '%i %F %s %U' "$target")" = "$before" ] || fail "--$kind over a planted $planted changed it"
        [ "$(cat "$work/plan.txt")" = "the teacher's plan" ] || fail "--$kind over a planted $planted wrote the teacher's file"
        rm -rf "$target"
    done
done
[ -z "$(find "$work/class" -name '*.part')" ] || fail "a refused report left a temporary file"
log "--pdf and --xlsx over a planted link, FIFO, folder or someone else's file: refused, left as it was"

# ---- SIGKILL after the third answer: the three answers are kept, and the
# quiz's courier, which sees the quiz gone, delivers them once, ended early;
# the next start delivers nothing more
prepare "$work/power"
# An empty outbox first: a start with records left over starts a delivery.
poll 20 has_records "$outbox" 0 || fail "SIGKILL: the outbox still holds earlier records"
"${quiz_env[@]}" QUIZ_DRIVE=three QUIZ_SURNAME=Кузнецова QUIZ_CLASS="7 А" "$driver" --results "$work/power" \
    >"$work/log/power.out" 2>"$work/log/power.err" &
pid=$!
pids+=("$pid")
answered() { grep -q 'answered 3' "$work/log/power.out"; }
poll 20 answered || fail "SIGKILL: the quiz did not reach the third answer"
[ "$(records "$work/power")" -eq 0 ] || fail "SIGKILL: a record was delivered while the quiz ran"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
only_record "$work/power" "the courier after SIGKILL"
[ "$(field "$RECORD" ended)" = "ended early" ] || fail "after SIGKILL: ended [$(field "$RECORD" ended)]"
[ "$(chosen "$RECORD")" = "1 1 1 - - - - - - -" ] || fail "after SIGKILL: delivered [$(chosen "$RECORD")]"
[ "$(field "$RECORD" score)" = 1 ] || fail "after SIGKILL: score $(field "$RECORD" score), want 1"
poll 20 has_records "$outbox" 0 || fail "after SIGKILL: the record stays in the outbox"
no_progress() { [ -z "$(ls -A "$work/power/live")" ]; }
poll 20 no_progress || fail "after SIGKILL: the progress stays beside the record: $(ls -A "$work/power/live")"
drive none after-power --results "$work/power" || fail "the start after SIGKILL: status $?"
"${run_env[@]}" "$program" --deliver --results "$work/power" >"$work/log/power-deliver.out" ||
    fail "--deliver with an empty outbox: status $?"
[ "$(records "$work/power")" -eq 1 ] || fail "after SIGKILL: delivered $(records "$work/power") times"
log "SIGKILL after the third answer: three answers, ended early, delivered once by the courier"

# ---- a folder that is not prepared (the mount point of a share that is not
# mounted): nothing goes there; the record waits in the outbox and goes once
# the folder is prepared
mkdir -p "$work/mountpoint"
drive finish unmounted --results "$work/mountpoint" || fail "into an unprepared folder: status $?"
poll 20 grep -q 'not a prepared results folder' "$work/log/unmounted.err" ||
    fail "into an unprepared folder: no line on stderr: $(cat "$work/log/unmounted.err")"
[ -z "$(ls -A "$work/mountpoint")" ] || fail "something was written into the unprepared folder: $(ls -A "$work/mountpoint")"
[ "$(records "$outbox")" -eq 1 ] || fail "into an unprepared folder: the outbox holds $(records "$outbox") records"
prepare "$work/mountpoint"
"${run_env[@]}" "$program" --deliver --results "$work/mountpoint" >"$work/log/late.out" 2>"$work/log/late.err" ||
    fail "--deliver once the folder is prepared: status $? ($(cat "$work/log/late.err"))"
grep -q '^delivered ' "$work/log/late.out" || fail "--deliver said: $(cat "$work/log/late.out")"
[ "$(records "$work/mountpoint")" -eq 1 ] && [ "$(records "$outbox")" -eq 0 ] || fail "the late delivery"
log "unprepared folder: nothing written there, delivered once it is prepared"

# ---- folders a pupil's account cannot read: --summary says so, status 1
mkdir -m 700 "$work/private"
prepare "$work/drop"
cp "$RECORD" "$work/drop/"
for folder in private drop; do
    setpriv --reuid=65534 --regid=65534 --clear-groups "$program" --summary "$work/$folder" \
        >"$work/log/unreadable.out" 2>"$work/log/unreadable.err"
    status=$?
    [ "$status" -eq 1 ] || fail "--summary of a folder $folder to the pupil: status $status, want 1"
    [ "$(wc -l <"$work/log/unreadable.err")" -eq 1 ] || fail "--summary of $folder: $(cat "$work/log/unreadable.err")"
    grep -q 'cannot read the folder' "$work/log/unreadable.err" || fail "--summary of $folder: $(cat "$work/log/unreadable.err")"
done
log "--summary of folders the pupil cannot read: status 1, one line"

# ---- SIGKILL in the middle of deliveries: whole records or none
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
log "SIGKILL during deliveries: $written whole records, nothing damaged"
# What the killed writers left: an hour later (their age stands for it) the
# next delivery removes it; a temporary file of a writer still at it (under
# an hour old) stays.
left=$(find "$work/killed" -name '.*.part' | wc -l)
if [ "$left" -eq 0 ]; then # the kills all fell between writes: one left as a killed writer leaves it
    echo '{"format": "arithquiz-re' >"$work/killed/.20261218T091500Z-lab-01-00000000000000aa.json.1a2b3c.part"
    left=1
fi
find "$work/killed" -name '.*.part' -exec touch -d '2 hours ago' {} +
echo '{' >"$work/killed/.20261220T091500Z-lab-02-00000000000000bb.json.4d5e6f.part"
prepare "$work/killed"
drive finish after-kill --results "$work/killed" || fail "the delivery after the kills: status $?"
poll 20 has_records "$outbox" 0 || fail "the delivery after the kills did not arrive"
only_young() { [ "$(find "$work/killed" -name '.*.part')" = "$work/killed/.20261220T091500Z-lab-02-00000000000000bb.json.4d5e6f.part" ]; }
# The delivery tidies after it has told the quiz the record arrived.
poll 20 only_young || fail "after the next delivery: $(find "$work/killed" -name '.*.part' | tr '\n' ' ')"
log "SIGKILL during deliveries: the $left temporary file(s) left removed by the next delivery an hour later"
# ---- two pupils' accounts and the teacher's in a prepared drop folder: a
# pupil cannot read a classmate's record, the teacher's group can (existing
# system accounts: daemon the teacher, nobody and www-data two pupils)
chmod 711 "$work" # the accounts below only pass through it
install -d -o daemon -g daemon -m 755 "$work/lesson"
setpriv --reuid=daemon --regid=daemon --clear-groups "$program" --init-results "$work/lesson/drop" \
    >"$work/log/lesson-init.out" 2>&1 || fail "--init-results as the teacher: $(cat "$work/log/lesson-init.out")"
grep -q 'mode 3733, owner uid 1, group daemon' "$work/log/lesson-init.out" ||
    fail "--init-results did not say it set the group up: $(cat "$work/log/lesson-init.out")"
[ "$(stat -c '%a %U %G' "$work/lesson/drop")" = "3733 daemon daemon" ] ||
    fail "the drop folder is $(stat -c '%a %U %G' "$work/lesson/drop")"
for pupil in nobody www-data; do
    install -d -o "$pupil" -m 700 "$work/lesson/home-$pupil" "$work/lesson/home-$pupil/runtime"
    # A pupil's umask that would keep the teacher out: the record is 0640 all the same.
    setpriv --reuid="$pupil" --regid="$(id -g "$pupil")" --clear-groups sh -c 'umask 077; exec "$@"' sh \
        env -i PATH="$PATH" HOME="$work/lesson/home-$pupil" XDG_RUNTIME_DIR="$work/lesson/home-$pupil/runtime" \
        LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen QUIZ_DRIVE=finish QUIZ_SURNAME="Ученик $pupil" QUIZ_CLASS="7 А" \
        "$driver" --results "$work/lesson/drop" >"$work/log/lesson-$pupil.out" 2>&1 ||
        fail "the quiz as $pupil: $(cat "$work/log/lesson-$pupil.out")"
done
poll 20 has_records "$work/lesson/drop" 2 || fail "two pupils delivered $(records "$work/lesson/drop") records"
for record in "$work/lesson/drop"/*.json; do
    [ "$(stat -c '%a %G' "$record")" = "640 daemon" ] || fail "a record is $(stat -c '%a %G' "$record"), want 640 daemon"
    owner=$(stat -c %U "$record")
    other=nobody
    [ "$owner" != nobody ] || other=www-data
    ! setpriv --reuid="$other" --regid="$(id -g "$other")" --clear-groups cat "$record" >/dev/null 2>&1 ||
        fail "$other read $owner's record"
    setpriv --reuid=daemon --regid=daemon --clear-groups cat "$record" >/dev/null ||
        fail "the teacher's group cannot read $owner's record"
done
! setpriv --reuid=nobody --regid=nogroup --clear-groups ls "$work/lesson/drop" >/dev/null 2>&1 ||
    fail "a pupil listed the drop folder"
# A folder whose group has pupils in it, and records any account may read: both said.
mkdir -p "$work/shared-group"
chgrp nogroup "$work/shared-group"
echo '{}' >"$work/shared-group/old.json"
chmod 644 "$work/shared-group/old.json"
"${run_env[@]}" "$program" --init-results "$work/shared-group" >"$work/log/shared-group.out" 2>&1 ||
    fail "--init-results of a folder of a shared group: status $?"
grep -q 'Warning: the group nogroup has other accounts too (.*nobody' "$work/log/shared-group.out" ||
    fail "--init-results did not warn of the group: $(cat "$work/log/shared-group.out")"
grep -q 'Warning: 1 record(s) here can be read by every account' "$work/log/shared-group.out" ||
    fail "--init-results did not warn of the readable record: $(cat "$work/log/shared-group.out")"
log "two pupils in a prepared drop folder: neither reads the other's record, the teacher's group reads both"
log PASS
