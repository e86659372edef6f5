#include "quiz/plural.h"

namespace {

enum class TForm { One, Few, Many };

TForm formOf(int n)
{
    const int last = n % 10, lastTwo = n % 100;
    if (last == 1 && lastTwo != 11)
        return TForm::One;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return TForm::Few;
    return TForm::Many;
}

const char *pick(int n, const char *one, const char *few, const char *many)
{
    switch (formOf(n)) {
    case TForm::One:
        return one;
    case TForm::Few:
        return few;
    case TForm::Many:
        break;
    }
    return many;
}

} // namespace

QString PluralForm(int n, const char *one, const char *few, const char *many)
{
    return QString::fromUtf8(pick(n, one, few, many));
}

QString QuestionCount(int n)
{
    return QStringLiteral("%1 %2").arg(n).arg(PluralForm(n, "вопрос", "вопроса", "вопросов"));
}

QString MinutesAccusative(int n)
{
    return QStringLiteral("%1 %2").arg(n).arg(PluralForm(n, "минуту", "минуты", "минут"));
}

// The verbs agree with the numbers: "будет представлен 1 вопрос, на который
// будет отведена 1 минута", "будут представлены 3 вопроса, на которые будут
// отведены 2 минуты", "будут представлены 10 вопросов, на которые будет
// отведено 10 минут". The two runs of spaces push the last two sentences onto
// lines of their own, as in the design.
QString RulesText(int questions, int minutes)
{
    const QString shown = PluralForm(questions, "будет представлен", "будут представлены", "будут представлены");
    const QString which = PluralForm(questions, "на который", "на которые", "на которые");
    const QString given = PluralForm(minutes, "будет отведена", "будут отведены", "будет отведено");
    const QString minutesNominative =
        QStringLiteral("%1 %2").arg(minutes).arg(PluralForm(minutes, "минута", "минуты", "минут"));
    return QStringLiteral("Далее Вам %1 %2, %3 %4 %5. "
                          "Отвечайте на вопросы вдумчиво, не торопясь, но учитывая время. "
                          "Ответы на вопросы не исправляются. "
                          "Если Вы не успеете справиться с заданием за %6, то будут зачтены только правильные ответы."
                          "              Закрывать программу, не закончив, запрещается!"
                          "                                          Удачи!")
        .arg(shown, QuestionCount(questions), which, given, minutesNominative, MinutesAccusative(minutes));
}
