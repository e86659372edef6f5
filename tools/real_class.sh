#!/usr/bin/env bash
# Thirty real records of one class, written by the real program (the test
# build's pupil, tests/results_driver): each pupil answers by an ability of
# their own, so the question analysis has something to show. For screenshots
# and the benchmark of the teacher's window.
#
#   tools/real_class.sh BUILD_DIR/tests/results_driver FOLDER [CLASS]
set -euo pipefail
driver=${1:?usage: $0 RESULTS_DRIVER FOLDER [CLASS]}
folder=${2:?usage: $0 RESULTS_DRIVER FOLDER [CLASS]}
grade=${3:-7 А}
mkdir -p "$folder"
surnames=(Абрамова Белов Васильева Гусев Дмитриева Егоров Жукова Зайцев Иванова Козлов Лебедева Морозов
    Новикова Орлов Павлова Романов Соколова Тихонов Уварова Фёдоров Харитонова Цветков Чернова Шаров
    Щербакова Юдин Яковлева Андреев Борисова Воронов)
# The answer key of the built-in questions, and per question how hard it is.
answers=$(/usr/bin/python3 - <<'PY'
import random
random.seed(20261220)
key = [1, 4, 2, 2, 3, 4, 2, 3, 1, 4]
hard = [-1.5, -1.0, -0.5, 0.0, 0.0, 0.3, 0.6, 1.0, 1.3, 0.2]
for pupil in range(30):
    ability = random.gauss(0.3, 1.0)
    row = []
    for q, k in enumerate(key):
        # question 10 is answered at random: a badly worded question
        p = 0.3 if q == 9 else 1 / (1 + 2.718 ** (hard[q] - ability))
        row.append(k if random.random() < p else random.choice([o for o in (1, 2, 3, 4) if o != k]))
    print("".join(map(str, row)))
PY
)
i=0
while read -r line; do
    QT_QPA_PLATFORM=offscreen QUIZ_DRIVE=finish QUIZ_SURNAME="${surnames[$i]}" QUIZ_CLASS="$grade" \
        QUIZ_ANSWERS="$line" "$driver" --results "$folder" >/dev/null 2>&1
    i=$((i + 1))
done <<<"$answers"
echo "$i records in $folder"
