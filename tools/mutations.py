#!/usr/bin/env python3
"""Tries realistic faults one at a time and tells which test catches each.

    tools/mutations.py BUILD-DIR [NAME...]

Each mutation below replaces one piece of source text; the build folder is
rebuilt and `ctest -LE soak` (what `make check` runs) is run against it, then
the source is restored. Prints one line per mutation: caught (with the first
failing tests) or SURVIVED. Run it in a clone: it edits the tree it is in.
"""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# name, file, text, replacement
MUTATIONS = [
    ("percent rounded down", "reports/classtable.cpp",
     "qRound(100.0 * right / all)", "int(100.0 * right / all)"),
    ("table sorted by surname first", "reports/classtable.cpp",
     "if (const int c = a.Grade.compare(b.Grade))", "if (const int c = a.Surname.compare(b.Surname))"),
    ("seconds without their leading zero", "reports/classtable.cpp",
     ".arg(seconds % 60, 2, 10, QChar(u'0'))", ".arg(seconds % 60)"),
    ("later start first", "reports/classtable.cpp",
     "return a.Found->Record.Started < b.Found->Record.Started;", "return a.Found->Record.Started > b.Found->Record.Started;"),
    ("CSV without its byte order mark", "reports/render.cpp",
     "QString text = QChar(0xFEFF);", "QString text;"),
    ("CSV lines end in LF", "reports/render.cpp",
     'const QString eol = QStringLiteral("\\r\\n");', 'const QString eol = QStringLiteral("\\n");'),
    ("table column header changed", "reports/classtable.cpp",
     'QStringLiteral("Машина")};', 'QStringLiteral("Компьютер")};'),
    ("a label moved over an edit box", "quiz/registration.cpp",
     '.Name = "Label8", .Left = 272', '.Name = "Label8", .Left = 80'),
    ("an option moved onto the next one", "quiz/questions.cpp",
     '{.Caption = "второй член разделить на первый", .Top = 112', '{.Caption = "второй член разделить на первый", .Top = 136'),
    ("an option's caption changed on question 2", "quiz/questions.cpp",
     '"из первого члена вычесть второй"', '"из первого члена вычесть третий"'),
    ("an option's caption changed on question 9", "quiz/questions.cpp",
     '.Correct = 1},\n    {.Name = "Form13"', '.Correct = 1},\n    {.Name = "Form13"'),  # placeholder, replaced below
    ("wrong right option on question 2", "quiz/questions.cpp",
     '"из последующего члена вычесть предыдущий", .Top = 160, .Width = 449}}},\n     .Correct = 4}',
     '"из последующего члена вычесть предыдущий", .Top = 160, .Width = 449}}},\n     .Correct = 3}'),
    ("a wrong answer scores", "quiz/quizmodel.cpp",
     "const bool right = Right(question);", "const bool right = true;"),
    ("a second choice counts", "quiz/quizmodel.cpp",
     "|| m_chosen[std::size_t(question)] != 0)", ")"),
    ("the minute-wrap mark a second early", "quiz/clock.cpp",
     "second == 59 ? kMinuteWrap", "second == 58 ? kMinuteWrap"),
    ("remaining minutes one too many", "quiz/clock.cpp",
     "TimeLimitSeconds() / 60 - 1 - elapsed / 60", "TimeLimitSeconds() / 60 - elapsed / 60"),
    ("the bar drains ten times slower", "quiz/clock.cpp",
     "ProgressBar1->Max() - elapsed * 1000", "ProgressBar1->Max() - elapsed * 100"),
    ("time-out a tick late", "quiz/clock.cpp",
     "if (ProgressBar1->Position() == 0)\n        TimeOut();", "if (ProgressBar1->Position() == 0 && Forms.Quiz.ElapsedSeconds() > 600)\n        TimeOut();"),
    ("the class shown as the surname", "quiz/result.cpp",
     "forms.Form14->Label5->SetCaption(forms.Quiz.Grade());", "forms.Form14->Label5->SetCaption(forms.Quiz.Surname());"),
    ("the time used counts on after the end", "quiz/quizmodel.h",
     "return m_ended ? m_elapsedAtEnd : m_elapsed;", "return m_elapsed;"),
    ("the record's word for a time-out", "records/record.cpp",
     '{TQuizEnd::TimeOut, "time-out", "время истекло"}', '{TQuizEnd::TimeOut, "timeout", "время истекло"}'),
    ("records of an unknown version read", "records/record.cpp",
     "if (version != kFormatVersion && version != kFirstFormatVersion)", "if (false)"),
    ("the record's score not checked against its length", "records/record.cpp",
     "|| !isWhole(o.value(QStringLiteral(\"score\")), 0, questions)", ""),
    ("Next skips a question", "quiz/questions.cpp",
     "(*(here + 1))->Show();", "(*(here + (here + 2 != chain.end() ? 2 : 1)))->Show();"),
    ("the last option stays open", "quiz/questions.cpp",
     "for (TRadioButton *each : Options())\n        each->SetEnabled(false);",
     "for (TRadioButton *each : Options())\n        each->SetEnabled(each == RadioButton4);"),
    ("a result window text changed", "quiz/result.cpp",
     '"Результат запишите в итоговую таблицу."', '"Результат запишите в таблицу."'),
    ("a result font one pixel smaller", "quiz/result.cpp",
     '.Caption = "Пригласите учителя!", .FontHeight = -20', '.Caption = "Пригласите учителя!", .FontHeight = -19'),
    ("a question's window caption changed", "quiz/questions.cpp",
     '.Caption = "Вопрос 7"', '.Caption = "Вопрос  7"'),
    ("KR-20 with the sample variance", "reports/analysis.cpp",
     "const double variance = squares / n;", "const double variance = squares / (n - 1);"),
    ("discrimination against the total, not the rest", "reports/analysis.cpp",
     "rest[r] = total[r] - item[q][r];", "rest[r] = total[r];"),
    ("a weak question not marked", "reports/analysis.cpp",
     "each.Discrimination < kWeakDiscrimination", "each.Discrimination < -1"),
    ("a leading minus runs as a formula in the CSV", "reports/render.cpp",
     'QStringLiteral("=+-@\\t\\r")', 'QStringLiteral("=+@\\t\\r")'),
    ("the workbook writes text as a formula", "reports/xlsx.cpp",
     "keep(worksheet_write_string(sheet", "keep(worksheet_write_formula(sheet"),
    ("a score in the workbook written as text", "reports/xlsx.cpp",
     "book.Number(sheet, row, 2, r.Score);", "book.Text(sheet, row, 2, QString::number(r.Score));"),
    ("the same pupil told apart by case", "reports/flags.cpp",
     "return text.simplified().toCaseFolded()", "return text.simplified()"),
    ("nothing chosen yet right, in a set without a key", "reports/flags.cpp",
     ": answer.Right && answer.Chosen != 0;", ": answer.Right;"),
    ("a day for a lesson", "reports/flags.h",
     "constexpr int kLessonSeconds = 45 * 60;", "constexpr int kLessonSeconds = 24 * 60 * 60;"),
    ("a rewritten file not flagged", "reports/flags.cpp",
     "found.Birth.secsTo(found.Modified) > kRewriteSeconds", "found.Birth.secsTo(found.Modified) > 100 * kRewriteSeconds"),
    ("the PDF without page numbers", "reports/report.cpp",
     'QStringLiteral("Страница %1 из %2")', 'QStringLiteral("%1")'),
    ("records of two sets mixed", "reports/summary.cpp",
     "sets[{found.Record.SetTitle, found.Record.SetSha256}]", "sets[{TQuizRecord::BuiltInSetTitle(), QString()}]"),
]


def question9_caption(text):
    # The ninth question's first option, whatever it is, gets one letter more.
    start = text.index('{.Name = "Form12"')
    at = text.index('.Caption = "', text.index('.Options', start)) + len('.Caption = "')
    return text[:at] + "я" + text[at:]


def run(build, name, path, old, new):
    file = ROOT / path
    original = file.read_text()
    if name.startswith("an option's caption changed on question 9"):
        mutated = question9_caption(original)
    else:
        if old not in original:
            return f"{name}: NOT APPLIED (text not found in {path})"
        mutated = original.replace(old, new, 1)
    try:
        file.write_text(mutated)
        built = subprocess.run(["cmake", "--build", build, "-j8"], capture_output=True, text=True)
        if built.returncode:
            return f"{name}: caught by the build"
        tests = subprocess.run(["ctest", "-j8", "-LE", "soak", "--timeout", "200"], cwd=build,
                               capture_output=True, text=True)
        failed = [l.split(" - ")[1].split(" ")[0] for l in tests.stdout.splitlines() if " - " in l and "(" in l]
        return f"{name}: caught by {', '.join(failed)}" if tests.returncode else f"{name}: SURVIVED"
    finally:
        file.write_text(original)


def main():
    build = sys.argv[1]
    wanted = sys.argv[2:]
    for name, path, old, new in MUTATIONS:
        if wanted and name not in wanted:
            continue
        print(run(build, name, path, old, new), flush=True)
    subprocess.run(["cmake", "--build", build, "-j8"], capture_output=True)


if __name__ == "__main__":
    main()
