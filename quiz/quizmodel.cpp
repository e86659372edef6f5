#include "quiz/quizmodel.h"

#include <utility>

TQuizModel::TQuizModel(std::vector<int> key, int minutes, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
    , m_chosen(m_key.size(), 0)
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
    if (m_ended || question < 0 || question >= QuestionCount() || m_chosen[std::size_t(question)] != 0)
        return;
    m_chosen[std::size_t(question)] = option;
    m_answeredMs[std::size_t(question)] = m_sinceStart.elapsed();
    const bool right = Right(question);
    if (right)
        ++m_score;
    Q_EMIT answered(question);
    if (right)
        Q_EMIT scoreChanged(m_score);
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
    m_ended = true;
    m_end = end;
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

void TQuizModel::SetSet(const QString &title, const QString &sha256)
{
    m_setTitle = title;
    m_setSha256 = sha256;
}

void TQuizModel::SetOrder(std::vector<int> places, std::vector<std::vector<int>> options)
{
    m_places = std::move(places);
    m_options = std::move(options);
}

int TQuizModel::Shown(int question) const
{
    return std::size_t(question) < m_places.size() ? m_places[std::size_t(question)] : 0;
}

std::vector<int> TQuizModel::OptionsShown(int question) const
{
    return std::size_t(question) < m_options.size() ? m_options[std::size_t(question)] : std::vector<int>();
}
