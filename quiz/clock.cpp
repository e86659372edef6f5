#include "quiz/clock.h"

#include "frame/application.h"

#include "quiz/questions.h"
#include "quiz/timeup.h"

#include "frame/convert.h"

namespace {

using enum TControlKind;

// Shown in place of the remaining seconds on the last tick of a minute: the
// next tick lowers the remaining minutes and shows "60" again.
const QString kMinuteWrap = QStringLiteral("61");

constexpr TControlDesign kControls[] = {
    {.Kind = Label, .Name = "Label1", .Left = 8, .Top = 48, .Width = 51, .Height = 16, .Caption = "Прошло", .FontHeight = -13},
    {.Kind = Label, .Name = "Label2", .Left = 72, .Top = 48, .Width = 7, .Height = 16, .Caption = "0", .FontHeight = -13, .Unit = "Label3"},
    {.Kind = Label, .Name = "Label3", .Left = 88, .Top = 48, .Width = 28, .Height = 16, .Caption = "мин.", .FontHeight = -13},
    {.Kind = Label, .Name = "Label4", .Left = 128, .Top = 48, .Width = 7, .Height = 16, .Caption = "0", .FontHeight = -13, .Unit = "Label5"},
    {.Kind = Label, .Name = "Label5", .Left = 144, .Top = 48, .Width = 25, .Height = 16, .Caption = "сек.", .FontHeight = -13},
    {.Kind = Label, .Name = "Label6", .Left = 379, .Top = 56, .Width = 6, .Height = 13, .Caption = "0", .Visible = false},
    {.Kind = Label, .Name = "Label7", .Left = 8, .Top = 72, .Width = 62, .Height = 16, .Caption = "Осталось", .FontHeight = -13},
    {.Kind = Label, .Name = "Label8", .Left = 72, .Top = 72, .Width = 7, .Height = 16, .Caption = "9", .FontHeight = -13, .Unit = "Label10"},
    {.Kind = Label, .Name = "Label9", .Left = 120, .Top = 72, .Width = 14, .Height = 16, .Caption = "60", .FontHeight = -13, .Unit = "Label11"},
    {.Kind = Label, .Name = "Label10", .Left = 88, .Top = 72, .Width = 28, .Height = 16, .Caption = "мин.", .FontHeight = -13},
    {.Kind = Label, .Name = "Label11", .Left = 144, .Top = 72, .Width = 25, .Height = 16, .Caption = "сек.", .FontHeight = -13},
    {.Kind = ProgressBar, .Name = "ProgressBar1", .Left = 8, .Top = 8, .Width = 377, .Height = 25, .Max = 600000, .Position = 600000},
    {.Kind = Timer, .Name = "Timer1"},
};

constexpr TFormDesign kDesign = {"Form7", "Время", 35, 23, 400, 150, kControls};

} // namespace

TForm7::TForm7(TApplication &application, TWindowSet &forms)
    : TForm(application, kDesign)
    , Forms(forms)
{
    Timer1->OnTimer = [this] { Timer1Timer(); };
    QObject::connect(&Forms.Quiz, &TQuizModel::scoreChanged, this,
                     [this](int score) { Label6->SetCaption(IntToStr(score)); });
    // A limit other than the designed ten minutes: the bar and the remaining
    // minutes start from it.
    if (const int max = Forms.Quiz.TimeLimitSeconds() * 1000; max != ProgressBar1->Max()) {
        ProgressBar1->SetMax(max);
        ProgressBar1->SetPosition(max);
        Label8->SetCaption(IntToStr(Forms.Quiz.TimeLimitSeconds() / 60 - 1));
    }
    Describe();
}

void TForm7::Timer1Timer()
{
    Forms.Quiz.Tick();
    ShowTime(Forms.Quiz.ElapsedSeconds());
    // Time is up when the bar is empty, ten minutes after Start; the steps
    // repeat on every later tick until the time-up window's Exit stops the clock.
    if (ProgressBar1->Position() == 0)
        TimeOut();
}

// The clock after `elapsed` seconds. The remaining time counts down from
// "9 мин. 60 сек.": on the last second of each minute the remaining seconds
// give way to the minute-wrap mark (hidden), and the next second lowers the
// remaining minutes and shows "60" again; the minutes run on below zero after
// the time is up. The bar loses a second's worth each second, down to empty.
void TForm7::ShowTime(int elapsed)
{
    const int second = elapsed % 60;
    Label2->SetCaption(IntToStr(elapsed / 60));
    Label4->SetCaption(IntToStr(second));
    Label8->SetCaption(IntToStr(Forms.Quiz.TimeLimitSeconds() / 60 - 1 - elapsed / 60));
    Label9->SetCaption(second == 59 ? kMinuteWrap : IntToStr(60 - second));
    Label9->SetVisible(second != 59);
    ProgressBar1->SetPosition(ProgressBar1->Max() - elapsed * 1000);
    Describe();
}

// The elapsed time as the clock counts it, the remaining time as the bar holds
// it (none after time-out). Where the remaining labels show the turn of a
// minute ("8 мин. 60 сек.", or no seconds) the sentence says it plainly.
void TForm7::Describe()
{
    const int gone = Forms.Quiz.ElapsedSeconds();
    const int left = ProgressBar1->Position() / 1000;
    setAccessibleDescription(QStringLiteral("Прошло %1 мин. %2 сек., осталось %3 мин. %4 сек.")
                                 .arg(gone / 60)
                                 .arg(gone % 60)
                                 .arg(left / 60)
                                 .arg(left % 60));
}

// After the time-out no question takes an answer, even on a window brought
// back from outside: the score stays what it was when the time ran out.
void TForm7::TimeOut()
{
    Hide();
    Forms.Form8->Show();
    Forms.HideQuizWindows(Forms.Form8);
    Forms.LockQuestions();
    Forms.Quiz.Finish(TQuizEnd::TimeOut); // answers after this cannot be given
}
