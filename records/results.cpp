/*
 * Ties the quiz model's signals to the outbox, so that the stages of a quiz leave records there.
 * The start and the answers hand over a record marked as ended early, the end hands over the final
 * one, and the outbox's reply returns to the model as a note.
 */
#include "records/results.h"

namespace {

struct Reason {
    TDeliveryFailure Failure;
    const char *Words;
};
constexpr Reason kReasons[] = {
    {TDeliveryFailure::NotPrepared, "не подготовлена или не подключена"},
    {TDeliveryFailure::NotConnected, "не подключена"},
    {TDeliveryFailure::NotAllowed, "нет прав на запись"},
    {TDeliveryFailure::Full, "нет места"},
    {TDeliveryFailure::NoAnswer, "не отвечает"},
    {TDeliveryFailure::Other, "ошибка записи"},
};

} // namespace

TResults::TResults(TQuizModel &quiz, TOutboxPlace place)
    : m_quiz(quiz)
    , m_outbox([&] {
        // The limit has to be set before `place` is moved into the outbox.
        place.LimitSeconds = quiz.TimeLimitSeconds();
        return std::move(place);
    }())
{
    const auto sofar = [this] { return RecordOf(m_quiz, TQuizEnd::EndedEarly); };
    connect(&quiz, &TQuizModel::started, this, [this, sofar] { m_outbox.Start(sofar()); });
    connect(&quiz, &TQuizModel::answered, this, [this, sofar] { m_outbox.Update(sofar()); });
    connect(&quiz, &TQuizModel::ticked, this, [this](int seconds) { m_outbox.Beat(seconds); });
    connect(&quiz, &TQuizModel::ended, this, [this](TQuizEnd end) { m_outbox.Final(RecordOf(m_quiz, end)); });
    connect(&m_outbox, &TOutbox::Answered, this,
            [this](TDeliveryFailure failure) { m_quiz.SetNote(FailureText(failure)); });
}

QString TResults::FailureText(TDeliveryFailure failure)
{
    if (failure == TDeliveryFailure::NotKept)
        return QStringLiteral("Результат не сохранён: на этом компьютере его не удалось записать.");
    for (const Reason &each : kReasons)
        if (each.Failure == failure)
            return QStringLiteral("Результат сохранён на этом компьютере и будет отправлен, когда папка станет "
                                  "доступна (%1).")
                .arg(QString::fromUtf8(each.Words));
    // None has no row in kReasons and ends here, which makes the note empty.
    return {};
}

void TResults::SaveEarly()
{
    // Left out once the quiz has ended, because the ended signal has already handed over the final
    // record.
    if (m_quiz.IsStarted() && !m_quiz.IsEnded())
        m_outbox.Update(RecordOf(m_quiz, TQuizEnd::EndedEarly));
    m_outbox.Finish(); // on disk before the session goes
}

void TResults::ProgramEnding()
{
    // A quiz already ended is handed over again under its own end, not as ended early.
    if (m_quiz.IsStarted())
        m_outbox.Final(RecordOf(m_quiz, m_quiz.IsEnded() ? m_quiz.End() : TQuizEnd::EndedEarly));
    m_outbox.Finish();
}
