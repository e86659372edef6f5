/*
 * Keeps the state of one quiz and signals its changes. Choose, ChooseSeveral and Type store a
 * question's first answer and hand over to answeredNow, which stamps the time, judges it through
 * Right and raises the score. Start must come before any answer, because the stamps read the timer
 * it starts; after Finish, answers and showings are ignored. Tick counts seconds apart from that
 * timer.
 */
#include "quiz/quizmodel.h"

#include <algorithm>
#include <utility>

// The per-question vectors take their size from m_key, which is declared before them and so is
// already filled. A choice of 0 means none, a time of -1 not yet.
TQuizModel::TQuizModel(std::vector<int> key, int minutes, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
    , m_chosen(m_key.size(), 0)
    , m_several(m_key.size())
    , m_typed(m_key.size())
    , m_shownMs(m_key.size(), -1)
    , m_answeredMs(m_key.size(), -1)
    , m_limit(minutes * 60)
{
}

void TQuizModel::Start(const QString &surname, const QString &grade)
{
    if (m_started)
        return;
    m_started = true;
    m_surname = surname;
    m_grade = grade;
    m_startTime = QDateTime::currentDateTime();
    m_sinceStart.start();
    Q_EMIT started();
}

void TQuizModel::Choose(int question, int option)
{
    // The range is tested before Answered, whose at() throws on a bad index.
    if (m_ended || question < 0 || question >= QuestionCount() || Answered(question))
        return;
    m_chosen[std::size_t(question)] = option;
    answeredNow(question);
}

void TQuizModel::SetQuestions(std::vector<TSetQuestion> questions)
{
    // A list of another length is dropped, as its indices would not match the key.
    if (questions.size() == m_key.size())
        m_questions = std::move(questions);
}

const TSetQuestion *TQuizModel::SetQuestion(int question) const
{
    // A negative index turns into a huge unsigned one and also gives nullptr.
    return std::size_t(question) < m_questions.size() ? &m_questions[std::size_t(question)] : nullptr;
}

bool TQuizModel::Answered(int question) const
{
    const std::size_t q = std::size_t(question);
    return m_chosen.at(q) != 0 || !m_several.at(q).empty() || m_typed.at(q).has_value();
}

void TQuizModel::ChooseSeveral(int question, std::vector<int> options)
{
    if (m_ended || question < 0 || question >= QuestionCount() || Answered(question) || options.empty())
        return;
    // Right compares whole lists, so ticks of 3, 1, 3 have to become 1, 3.
    std::sort(options.begin(), options.end());
    options.erase(std::unique(options.begin(), options.end()), options.end());
    m_several[std::size_t(question)] = std::move(options);
    answeredNow(question);
}

void TQuizModel::Type(int question, const QString &typed)
{
    if (m_ended || question < 0 || question >= QuestionCount() || Answered(question) || typed.trimmed().isEmpty())
        return;
    // Stored with its spaces and case; normalising is left to TypedRight.
    m_typed[std::size_t(question)] = typed.left(kMaxTypedAnswer);
    answeredNow(question);
}

// The caller stores the answer first, since Right reads it back. The score rises before answered
// goes out, so its listeners already see the new one.
void TQuizModel::answeredNow(int question)
{
    m_answeredMs[std::size_t(question)] = m_sinceStart.elapsed();
    const bool right = Right(question);
    if (right)
        ++m_score;
    Q_EMIT answered(question);
    if (right)
        Q_EMIT scoreChanged(m_score);
}

std::vector<int> TQuizModel::ChosenSeveral(int question) const
{
    return m_several.at(std::size_t(question));
}

std::optional<QString> TQuizModel::Typed(int question) const
{
    return m_typed.at(std::size_t(question));
}

void TQuizModel::QuestionShown(int question)
{
    if (m_ended || question < 0 || question >= QuestionCount() || m_shownMs[std::size_t(question)] >= 0)
        return;
    // The first question shows as Start is pressed, just before the quiz starts.
    m_shownMs[std::size_t(question)] = m_started ? m_sinceStart.elapsed() : 0;
}

bool TQuizModel::Right(int question) const
{
    if (const TSetQuestion *asked = SetQuestion(question)) {
        if (asked->Kind == TQuestionKind::Several) {
            const std::vector<int> &ticked = m_several.at(std::size_t(question));
            // Only the exact set counts: with 1 and 3 right, neither 1 alone nor 1, 2, 3 scores.
            return !ticked.empty() && ticked == asked->RightOptions();
        }
        if (asked->Typed()) {
            const std::optional<QString> &typed = m_typed.at(std::size_t(question));
            return typed && TypedRight(*asked, *typed);
        }
    }
    // Without the test for 0, an unanswered question would match a key entry of 0.
    const int chosen = Chosen(question);
    return chosen != 0 && chosen == RightOption(question);
}

void TQuizModel::Tick()
{
    ++m_elapsed;
    Q_EMIT ticked(m_elapsed);
}

void TQuizModel::Finish(TQuizEnd end)
{
    if (!m_started || m_ended)
        return;
    // Set before ended is signalled, so a listener that calls Finish again changes nothing.
    m_ended = true;
    m_end = end;
    // Held apart because Tick goes on raising m_elapsed; SecondsUsed returns this value from now
    // on.
    m_elapsedAtEnd = m_elapsed;
    m_endTime = QDateTime::currentDateTime();
    Q_EMIT ended(end);
}

void TQuizModel::SetNote(const QString &note)
{
    if (note == m_note)
        return;
    m_note = note;
    Q_EMIT noteChanged(note);
}

void TQuizModel::SetSet(const QString &title, const QString &sha256, const QDateTime &fileTime)
{
    m_setTitle = title;
    m_setSha256 = sha256;
    m_setFileTime = fileTime;
}

void TQuizModel::SetOrder(std::vector<int> places, std::vector<std::vector<int>> options)
{
    m_places = std::move(places);
    m_options = std::move(options);
}

int TQuizModel::Shown(int question) const
{
    // Places count from 1, so 0 says that no order was set.
    return std::size_t(question) < m_places.size() ? m_places[std::size_t(question)] : 0;
}

std::vector<int> TQuizModel::OptionsShown(int question) const
{
    return std::size_t(question) < m_options.size() ? m_options[std::size_t(question)] : std::vector<int>();
}
