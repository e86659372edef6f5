#!/usr/bin/env bash
# The check before the lesson as a teacher runs it: arithquiz --check-questions
# on a good set, on sets with mistakes and on files that are no set at all
# (too large, not UTF-8, a named pipe, a folder), with no display; and
# --export-questions, whose file passes the check and is never overwritten.
set -euo pipefail
program=${1:?usage: $0 PATH-TO-arithquiz}
work=$(mktemp -d "${TMPDIR:-/tmp}/check-questions.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
unset DISPLAY WAYLAND_DISPLAY
export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

# expect STATUS EXPECTED-OUTPUT FILE : the check's whole output and status.
# After its problems (errors or notices) the check names the guide's section
# on them: its last line when the set cannot start, before the OK line when
# it can.
GUIDE="Что значат эти строки и что исправить: «Руководство учителя», раздел «Сообщения проверки» \
(клавиша F1 в окне «Результаты теста», или /usr/share/doc/arithquiz/guide/questions.html#check)."

expect() {
    local want_status=$1 want=$2 file=$3 got status=0
    if [ "$want_status" -ne 0 ]; then
        want="$want
$GUIDE"
    elif [ "$(wc -l <<<"$want")" -gt 1 ]; then
        want="$(sed '$d' <<<"$want")
$GUIDE
$(tail -n 1 <<<"$want")"
    fi
    got=$(timeout 60 "$program" --check-questions "$file" 2>"$work/stderr") || status=$?
    [ "$status" -eq "$want_status" ] || fail "$file: status $status, want $want_status ($(cat "$work/stderr"))"
    [ "$got" = "$want" ] || fail "$file: output
$got
want
$want"
    [ ! -s "$work/stderr" ] || fail "$file: stderr: $(cat "$work/stderr")"
}

printf 'Вопрос {=1 ~2}\n\nЕщё {~а =б ~в}\n' >good.gift
expect 0 "OK: 2 вопроса" good.gift

printf '// два верных и ни одного\nВопрос {=1 =2 ~3}\n\nВопрос {~1 ~2}\n\n[html]<img src="нет.png"> {=1 ~2}\n' >bad.gift
expect 1 "bad.gift:2: у вопроса 2 верных варианта, а нужен один; несколько верных отмечаются весами: ~%50%первый ~%50%второй
bad.gift:4: у вопроса нет верного варианта: отметьте один знаком = (или несколько весами ~%50%)
bad.gift:6: картинки «нет.png» нет в папке набора" bad.gift

# Notices apart from errors: a set with notices only starts (status 0).
printf '$CATEGORY: $course$/top/9 класс/Прогрессии\n\nВопрос {=1 #да ~2 #нет}\n\nОпишите {}\n\nПары {=a -> 1 =b -> 2}\n' >notices.gift
expect 0 "notices.gift:3: замечание: отзывы к ответам (#…) прочитаны, но ученику не показываются: во время теста отзывов нет
notices.gift:5: замечание: вопрос пропущен — эссе: тест такие вопросы не задаёт
notices.gift:7: замечание: вопрос пропущен — вопрос на соответствие: тест такие вопросы не задаёт
OK: 1 вопрос (пропущено 2: строки 5, 7 — эссе, вопрос на соответствие)" notices.gift
printf 'Опишите {}\n' >nothing.gift
expect 1 "nothing.gift: в файле нет ни одного вопроса, который тест может задать
nothing.gift:1: замечание: вопрос пропущен — эссе: тест такие вопросы не задаёт" nothing.gift

# A damaged picture: the check's line, and no English line of libpng's on stderr.
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0garbage' >damaged.png
printf '[html]Что? <img src="damaged.png"> {=1 ~2}\n' >damaged.gift
expect 1 "damaged.gift:1: картинка «damaged.png» повреждена" damaged.gift

head -c 2000000 /dev/zero | tr '\0' 'x' >huge.gift
expect 1 "huge.gift: файл больше 1 МБ: это не набор вопросов" huge.gift
printf 'Вопрос {=1 ~2}\n\n\xcf\xf0\xe8\xec\xe5\xf0 {=1 ~2}\n' >cp1251.gift
expect 0 "cp1251.gift: замечание: файл не в UTF-8: прочитан как Windows-1251; если буквы в вопросах не те, сохраните файл в UTF-8
OK: 2 вопроса" cp1251.gift
mkfifo pipe.gift
expect 1 "pipe.gift: это не файл" pipe.gift
mkdir folder.gift
expect 1 "folder.gift: это не файл" folder.gift
expect 1 "missing.gift: файла нет" missing.gift

# The built-in ten exported, checked, and not written over.
out=$("$program" --export-questions "$work/export") || fail "--export-questions failed"
[ "$out" = "$work/export/arithquiz.gift" ] || fail "--export-questions printed $out"
[ -s "$work/export/formulas.jpg" ] || fail "the picture was not exported"
expect 0 "OK: 10 вопросов" "$work/export/arithquiz.gift"
echo "// мои правки" >>"$work/export/arithquiz.gift"
status=0
"$program" --export-questions "$work/export" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a second export: status $status, want 1"
tail -n 1 "$work/export/arithquiz.gift" | grep -qx '// мои правки' || fail "a second export overwrote the teacher's file"
echo "check-questions: all cases as expected"
