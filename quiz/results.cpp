/*
 * Passes snapshots of the quiz windows to the outbox and shows the delivery's outcome in the
 * result window. Each event builds a whole new record with RecordOf instead of altering the last
 * one. The free functions at the end let handlers report events without checking whether results
 * are kept.
 */
#include "quiz/results.h"

#include "quiz/result.h"

#include "frame/windowset.h"

#include <cstdio>

namespace {

struct Reason {
    TDeliveryFailure Failure;
    const char *Words;
};
// None has no row, so FailureText returns an empty text for it.
constexpr Reason kReasons[] = {
    {TDeliveryFailure::NotPrepared, "не подготовлена или не подключена"},
    {TDeliveryFailure::NotConnected, "не подключена"},
    {TDeliveryFailure::NotAllowed, "нет прав на запись"},
    {TDeliveryFailure::Full, "нет места"},
    {TDeliveryFailure::NoAnswer, "не отвечает"},
    {TDeliveryFailure::Other, "ошибка записи"},
};

} // namespace

TResults::TResults(TWindowSet &forms, TOutboxPlace place)
    : m_forms(forms)
    , m_outbox(std::move(place))
{
    QObject::connect(&m_outbox, &TOutbox::Answered, this, [this](TDeliveryFailure failure) { ShowAnswer(failure); });
}

QString TResults::FailureText(TDeliveryFailure failure)
{
    for (const Reason &each : kReasons)
        if (each.Failure == failure)
            return QStringLiteral("Результат сохранён на этом компьютере и будет отправлен, когда папка станет "
                                  "доступна (%1).")
                .arg(QString::fromUtf8(each.Words));
    return {};
}

void TResults::Started()
{
    // Marked as ended early from the start, so the stored record is already right if the quiz goes
    // no further.
    m_outbox.Start(RecordOf(m_forms, TQuizEnd::EndedEarly));
}

void TResults::Answered()
{
    m_outbox.Update(RecordOf(m_forms, TQuizEnd::EndedEarly));
}

void TResults::ScoreFinal(TQuizEnd end)
{
    m_outbox.Final(RecordOf(m_forms, end));
}

void TResults::SaveEarly()
{
    m_outbox.Update(RecordOf(m_forms, TQuizEnd::EndedEarly));
}

void TResults::ProgramEnding()
{
    // Also reached after a normal finish; the outbox must then keep the first final record.
    m_outbox.Final(RecordOf(m_forms, TQuizEnd::EndedEarly));
}

void TResults::ShowAnswer(TDeliveryFailure failure)
{
    TLabel *line = m_forms.Form14->Label8;
    line->SetCaption(FailureText(failure));
    // A delivery without failure clears and hides the line, removing an earlier message.
    line->SetVisible(failure != TDeliveryFailure::None);
}

void QuizStarted(TWindowSet &forms)
{
    if (forms.Results)
        forms.Results->Started();
}

// Call it once the windows show the new choice and score, since the record is read from them.
void AnswerGiven(TWindowSet &forms)
{
    if (forms.Results)
        forms.Results->Answered();
}

void ScoreFinal(TWindowSet &forms, TQuizEnd end)
{
    if (forms.Results)
        forms.Results->ScoreFinal(end);
}
