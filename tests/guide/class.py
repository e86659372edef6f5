#!/usr/bin/env python3
"""A results folder of two classes that took the built-in ten today, as the
guide's pictures and the guide's e2e test show it: honest records of varied
strength, one planted (every answer marked right, none chosen: flagged), one
ended early, one pupil twice.

  class.py DIR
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
