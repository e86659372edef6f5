#!/usr/bin/env python3
"""A results folder of two classes that took the built-in ten today, as the
guide's pictures and the guide's e2e test show it: honest records of varied
strength, one planted (every answer marked right, none chosen: flagged), one
ended early, one pupil twice.

  class.py DIR
  class.py DIR --lesson    a lesson under way instead: progress files in
                           DIR/live/ of quizzes running (one silent for
                           five minutes), two records of quizzes finished
"""
import datetime
import json
import os
import random
import sys

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
KEY = [1, 4, 2, 2, 3, 4, 2, 3, 1, 4]
# surname, class, strength (the chance of a right answer)
PUPILS = [
    ("Алексеева М.", "7 А", 0.9), ("Борисов Д.", "7 А", 0.55), ("Васильева А.", "7 А", 0.75),
    ("Григорьев П.", "7 А", 0.35), ("Егорова С.", "7 А", 0.8), ("Жуков К.", "7 А", 0.6),
    ("Иванов С.", "7 А", 0.7), ("Козлова Е.", "7 А", 0.95), ("Лебедев Н.", "7 А", 0.45),
    ("Морозова В.", "7 Б", 0.65), ("Новиков А.", "7 Б", 0.5), ("Павлова Т.", "7 Б", 0.85),
    ("Смирнов А.", "7 Б", 0.3), ("Фёдорова Ю.", "7 Б", 0.7),
]
rng = random.Random(29)
now = datetime.datetime.now().astimezone().replace(microsecond=0)


def write(name, surname, grade, questions, ended, seconds, machine, minutes_ago, score=None):
    start = now - datetime.timedelta(minutes=minutes_ago)
    record = {"format": "arithquiz-result", "formatVersion": 1, "surname": surname, "class": grade,
              "score": sum(q["right"] for q in questions) if score is None else score,
              "questions": questions, "ended": ended,
              "startTime": start.isoformat(timespec="seconds"),
              "endTime": (start + datetime.timedelta(seconds=seconds)).isoformat(timespec="seconds"),
              "secondsUsed": seconds, "machine": machine, "version": "1.0.0"}
    path = os.path.join(folder, name)
    with open(path + ".part", "w", encoding="utf-8") as out:
        json.dump(record, out, ensure_ascii=False)
    os.rename(path + ".part", path)


def progress(name, surname, reached, answered, seconds, machine, silent_minutes=0):
    live = os.path.join(folder, "live")
    os.makedirs(live, exist_ok=True)
    start = now - datetime.timedelta(seconds=seconds + 60 * silent_minutes)
    data = {"format": "arithquiz-live", "version": 1, "surname": surname, "class": "8 В",
            "set": "Арифметическая прогрессия", "machine": machine,
            "started": start.isoformat(timespec="seconds"), "questions": 10, "reached": reached,
            "answered": answered, "limitSeconds": 600, "seconds": seconds, "state": "running"}
    path = os.path.join(live, name)
    with open(path + ".part", "w", encoding="utf-8") as out:
        json.dump(data, out, ensure_ascii=False)
    os.rename(path + ".part", path)
    when = (now - datetime.timedelta(minutes=silent_minutes)).timestamp()
    os.utime(path, (when, when))


if "--lesson" in sys.argv[2:]:
    progress("a.json", "Андреев П.", 7, 6, 250, "lab-01")
    progress("b.json", "Белова К.", 4, 3, 180, "lab-02")
    progress("c.json", "Гусев Р.", 9, 8, 410, "lab-03")
    progress("d.json", "Дмитриева Л.", 3, 2, 130, "lab-04", silent_minutes=5)
    progress("e.json", "Зайцев М.", 6, 5, 300, "lab-05")
    progress("f.json", "Киселёва О.", 10, 9, 520, "lab-06")
    for n, (surname, right) in enumerate([("Макарова Е.", 9), ("Соколов Т.", 7)]):
        write(f"done-{n}.json", surname, "8 В",
              [{"chosen": k if q < right else (k % 4) + 1, "right": q < right} for q, k in enumerate(KEY)],
              "finished", 420 + 60 * n, f"lab-{n + 7:02}", 9 - n)
    sys.exit(0)

for n, (surname, grade, strength) in enumerate(PUPILS):
    questions = []
    for q, right in enumerate(KEY):
        # The last questions are harder; question 6 hardly tells the strong from the weak.
        chance = strength - 0.04 * q if q != 5 else 0.5
        if rng.random() < chance:
            chosen = right
        else:
            chosen = rng.choice([o for o in range(1, 5) if o != right] + ([None] if q > 6 else []))
        questions.append({"chosen": chosen, "right": chosen == right})
    write(f"pupil-{n:02}.json", surname, grade, questions, "finished", rng.randint(240, 590),
          f"lab-{n + 1:02}", 30 - n)
# Ended early after four answers.
write("early.json", "Кузнецова М.", "7 Б",
      [{"chosen": c, "right": c == k} for c, k in zip([1, 4, 2, 1] + [None] * 6, KEY)],
      "ended early", 150, "lab-15", 14)
# Planted: every answer marked right, none chosen.
write("planted.json", "Орлов И.", "7 А", [{"chosen": None, "right": True} for _ in KEY],
      "finished", 30, "lab-16", 12)
# The same pupil again.
write("again.json", "Борисов Д.", "7 А",
      [{"chosen": c, "right": c == k} for c, k in zip([1, 4, 2, 2, 3, 1, 2, 3, 1, 4], KEY)],
      "finished", 410, "lab-02", 10)
