// A teacher's set file made ready for a lesson, or the list of what stops it:
// the file read (size, encoding), its GIFT (quiz/gift.h), its pictures (in the
// set's folder, PNG or JPEG, whole) and the fit of every question in its
// window (quiz/setlayout.h). --check-questions prints the problems; the quiz
// refuses to start on a set that has any, with the same lines.
#pragma once

#include "quiz/gift.h"
#include "quiz/setlayout.h"

#include <QImage>
#include <QStringList>

#include <vector>

struct TLoadedSet {
    TQuestionSet Set;
    std::vector<TSetProblem> Problems; // sorted by line
    std::vector<QImage> Pictures;      // one per question; null where it has none
    std::vector<TSetLayout> Layouts;   // one per question
    bool Good() const { return !AnyError(Problems) && !Set.Questions.empty(); }
};

// Needs a QGuiApplication (fonts, pictures). Never ends the program and never
// waits on anything but the file and its pictures.
TLoadedSet LoadQuestionSet(const QString &file);
// The set given as data (the built-in set, or one parsed elsewhere): its
// pictures and layouts.
TLoadedSet PrepareQuestionSet(TQuestionSet set);

struct TPictureRead {
    QImage Image;
    QString Why; // empty when read
};
// `name` as the set file gives it, relative to `folder`; a path that leads
// out of the folder (through a link as well) is refused.
TPictureRead ReadSetPicture(const QString &folder, const QString &name);

// "FILE:LINE: message", or "FILE: message" for the file as a whole; a
// notice says so: "FILE:LINE: замечание: message".
QStringList ProblemLines(const QString &file, const std::vector<TSetProblem> &problems);
// The check's last line for a set that starts: "OK: 9 вопросов", and what
// was skipped: "(пропущено 3: строки 40, 52, 77 — эссе, вопрос на соответствие)".
QString CheckSummary(const TQuestionSet &set);
