// The state of one quiz: who takes it, the answers given, the score, the
// clock and how the quiz ended. The handlers change it and the windows show
// it; the record for the teacher is made from it, never from a window.
// Nothing here knows a window.
#pragma once

#include "quiz/questionset.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

enum class TQuizEnd { Finished, TimeOut, EndedEarly };

class TQuizModel : public QObject {
    Q_OBJECT

public:
    // `key`: the right option (1-based) of each question, in the set's own
    // order (the built-in ten: the order the pupil meets them); `minutes`: the
    // time the quiz allows.
    explicit TQuizModel(std::vector<int> key, int minutes = 10, QObject *parent = nullptr);

    // Start was pressed. Only the first call counts.
    void Start(const QString &surname, const QString &grade);
    // The first choice on question `question` (0-based, in the set's own
    // order): option 1 to n in the set's own numbering. A second choice, or one after the quiz ended, changes nothing.
    void Choose(int question, int option);
    // The questions of a teacher's set, for the kinds a right option does
    // not say: several right options, a number or a short answer typed in.
    // Without them every question is one of one right option (the key).
    void SetQuestions(std::vector<TSetQuestion> questions);
    // The options ticked on a question of several right ones, given on Next:
    // final, as a choice is. None ticked is no answer.
    void ChooseSeveral(int question, std::vector<int> options);
    // The answer typed on a question of a number or a short answer, given
    // on Next: final, as a choice is; cut to kMaxTypedAnswer characters.
    // Nothing but spaces is no answer.
    void Type(int question, const QString &typed);
    // The window of `question` showed; its first showing counts (one before
    // Start, as the first question's, counts as at Start).
    void QuestionShown(int question);
    // When, in ms from Start, `question`'s window first showed and its
    // option was chosen; -1 when it did not (happen yet).
    qint64 ShownMs(int question) const { return m_shownMs.at(std::size_t(question)); }
    qint64 AnsweredMs(int question) const { return m_answeredMs.at(std::size_t(question)); }
    // One second of the quiz clock. The clock runs on after the end (the
    // time-up window waits for its Exit), so the elapsed time does too.
    void Tick();
    // The clock held at `elapsedSeconds` (no tick signalled): the benchmark
    // of a tick runs many quizzes' worth of ticks in one quiz with it.
    void HoldClock(int elapsedSeconds) { m_elapsed = elapsedSeconds; }
    // The score is final. Only the first call counts, and only after Start.
    void Finish(TQuizEnd end);

    bool IsStarted() const { return m_started; }
    bool IsEnded() const { return m_ended; }
    TQuizEnd End() const { return m_end; }
    QString Surname() const { return m_surname; }
    QString Grade() const { return m_grade; }
    int Score() const { return m_score; }

    int QuestionCount() const { return int(m_key.size()); }
    int RightOption(int question) const { return m_key.at(std::size_t(question)); }
    // The option chosen on `question`, 0 when none was.
    int Chosen(int question) const { return m_chosen.at(std::size_t(question)); }
    bool Right(int question) const;
    // Whether a question got any answer, and which (empty where none).
    bool Answered(int question) const;
    std::vector<int> ChosenSeveral(int question) const;
    std::optional<QString> Typed(int question) const;
    // The question of the set (the model's own copy); nullptr for the built-in ten.
    const TSetQuestion *SetQuestion(int question) const;

    int TimeLimitSeconds() const { return m_limit; }
    int ElapsedSeconds() const { return m_elapsed; }
    // The time used: the elapsed time when the quiz ended, or now.
    int SecondsUsed() const { return m_ended ? m_elapsedAtEnd : m_elapsed; }
    QDateTime StartTime() const { return m_startTime; }
    QDateTime EndTime() const { return m_endTime; }

    // The question set asked: its title and the SHA-256 of its file (empty
    // for the built-in set), for the record.
    void SetSet(const QString &title, const QString &sha256, const QDateTime &fileTime = {});
    // The questions of the set's file that the quiz does not ask.
    void SetSkipped(std::vector<TSkippedQuestion> skipped) { m_skipped = std::move(skipped); }
    const std::vector<TSkippedQuestion> &Skipped() const { return m_skipped; }
    QString SetTitle() const { return m_setTitle; }
    QString SetSha256() const { return m_setSha256; }
    QDateTime SetFileTime() const { return m_setFileTime; }
    // The order the pupil sees: `places[q]` the 1-based place question q of
    // the set is shown at, `options[q]` the set's option numbers in the order
    // shown; empty where it is the set's own order.
    void SetOrder(std::vector<int> places, std::vector<std::vector<int>> options);
    int Shown(int question) const;
    std::vector<int> OptionsShown(int question) const;

    // One line for the result window about what became of the record
    // (noteChanged); empty when there is nothing to say.
    void SetNote(const QString &note);

Q_SIGNALS:
    void started();
    void answered(int question);
    void scoreChanged(int score);
    void ticked(int elapsedSeconds);
    void ended(TQuizEnd end);
    void noteChanged(const QString &note);

private:
    void answeredNow(int question);

    std::vector<int> m_key;
    std::vector<int> m_chosen;
    std::vector<TSetQuestion> m_questions;
    std::vector<std::vector<int>> m_several;
    std::vector<std::optional<QString>> m_typed;
    std::vector<TSkippedQuestion> m_skipped;
    std::vector<qint64> m_shownMs;
    std::vector<qint64> m_answeredMs;
    QElapsedTimer m_sinceStart;
    int m_limit;
    bool m_started = false;
    bool m_ended = false;
    TQuizEnd m_end = TQuizEnd::Finished;
    QString m_surname;
    QString m_grade;
    int m_score = 0;
    int m_elapsed = 0;
    int m_elapsedAtEnd = 0;
    QDateTime m_startTime;
    QDateTime m_endTime;
    QString m_note;
    QString m_setTitle = QStringLiteral("Арифметическая прогрессия");
    QString m_setSha256;
    QDateTime m_setFileTime;
    std::vector<int> m_places;
    std::vector<std::vector<int>> m_options;
};
