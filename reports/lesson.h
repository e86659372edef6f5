// The lesson as it goes: a row per quiz of today, from the progress files
// of the folder's "live" folder and the records that have come in, each
// quiz once (a quiz whose record is in is shown from its record). The clocks
// it trusts are the teacher's own and the quiz clock's seconds: the time a
// progress file arrived (TLiveFile::ArrivedMs) and the seconds the quiz
// says it has used; the pupil's wall clock is only shown.
#pragma once

#include "reports/folder.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

enum class TLessonState { Running, Finished, TimeOut, EndedEarly, Silent };

struct TLessonRow {
    QString File; // the record's name, and its progress file's
    QString Surname;
    QString Grade;
    QString SetTitle;
    QString Machine;
    QDateTime Started; // the pupil's clock
    int Questions = 0;
    int Reached = 0;
    int Answered = 0;
    int Score = 0;
    int LeftSeconds = -1;   // of the set's time, on the teacher's clock; -1 once ended
    int SilentSeconds = 0;  // since the last heartbeat, for Silent
    TLessonState State = TLessonState::Running;
};

struct TLesson {
    std::vector<TLessonRow> Rows;    // by class, surname, start
    std::vector<TSkippedFile> Bad;   // progress files that could not be read
    int Finished = 0;                // finished or out of time
    int EndedEarly = 0;
    int Silent = 0;
};

// Today's lesson in `contents` at `nowMs` (the teacher's clock), a quiz
// silent for `silenceSeconds` counting as out of touch.
TLesson BuildLesson(const TFolderContents &contents, qint64 nowMs, int silenceSeconds, const QDate &today);

// "идёт", "завершён, 7 из 10", "прерван", "время истекло", "нет связи 3 мин".
QString LessonStateText(const TLessonRow &row);
// "7 из 10": the question reached.
QString ReachedText(const TLessonRow &row);
// "8:05", "—" once ended.
QString LeftText(const TLessonRow &row);
// "начали 27, закончили 12, нет связи 1" (and "прерваны N" where there are).
QString LessonCountsText(const TLesson &lesson);
// For `arithquiz --lesson DIR`: the counts, then one line a quiz (class,
// surname, set, machine, question reached of N, state), tab-separated.
QByteArray RenderLessonText(const TLesson &lesson);

// The lesson of a folder read once, for --lesson: 0 with the table in `out`,
// 1 with a line in `errors` when the folder cannot be read.
int PrintLesson(const QString &folder, QByteArray &out, QByteArray &errors);
