#include "quiz/result.h"

#include "frame/application.h"

#include "quiz/clock.h"
#include "quiz/registration.h"

#include "frame/convert.h"

#include <QCloseEvent>

namespace {

using enum TControlKind;

constexpr TControlDesign kControls[] = {
    {.Kind = GroupBox, .Name = "GroupBox1", .Left = 8, .Top = 8, .Width = 673, .Height = 353,
     .Caption = "Тестирование окончено", .FontHeight = -20, .TabOrder = 0},
    {.Kind = Label, .Name = "Label1", .Left = 16, .Top = 24, .Width = 5, .Height = 24,
     .FontHeight = -20, .FontColor = TColor::clRed, .Parent = "GroupBox1"},
    {.Kind = Label, .Name = "Label2", .Left = 16, .Top = 72, .Width = 180, .Height = 24,
     .Caption = "Количество баллов:", .Parent = "GroupBox1"},
    // Three pixels right of the designed 203: "Количество баллов:" is wider in
    // the stand-in face, and the score would touch its colon there.
    {.Kind = Label, .Name = "Label3", .Left = 206, .Top = 72, .Width = 5, .Height = 24,
     .FontHeight = -20, .FontColor = TColor::clRed, .Parent = "GroupBox1"},
    {.Kind = Label, .Name = "Label4", .Left = 16, .Top = 48, .Width = 81, .Height = 24,
     .Caption = "Класс:", .Parent = "GroupBox1"},
    {.Kind = Label, .Name = "Label5", .Left = 80, .Top = 48, .Width = 5, .Height = 24,
     .FontHeight = -20, .FontColor = TColor::clRed, .Parent = "GroupBox1"},
    {.Kind = Label, .Name = "Label6", .Left = 16, .Top = 96, .Width = 187, .Height = 24,
     .Caption = "Пригласите учителя!", .FontHeight = -20, .FontColor = TColor::clBlue,
     .Parent = "GroupBox1"},
    {.Kind = Label, .Name = "Label7", .Left = 16, .Top = 120, .Width = 375, .Height = 24,
     .Caption = "Результат запишите в итоговую таблицу.", .FontHeight = -20,
     .FontColor = TColor::clBlue, .Parent = "GroupBox1"},
    {.Kind = BitBtn, .Name = "BitBtn2", .Left = 584, .Top = 312, .Width = 75, .Height = 25,
     .Caption = "Выход", .FontHeight = -13, .TabOrder = 0, .Parent = "GroupBox1",
     .BitKind = TBitBtnKind::bkAbort},
    // Under the two blue lines; the results folder's keeper fills and shows
    // it. Two rows of room: the line says where the result is and why.
    {.Kind = Label, .Name = "Label8", .Left = 16, .Top = 152, .Width = 641, .Height = 48,
     .FontHeight = -20, .FontColor = TColor::clRed, .Parent = "GroupBox1", .WordWrap = true, .Visible = false},
};

constexpr TFormDesign kDesign = {"Form14", "Результат", 191, 265, 700, 400, kControls};

} // namespace

TForm14::TForm14(TApplication &application, TWindowSet &forms)
    : TForm(application, kDesign)
    , Forms(forms)
{
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    // A teacher's set: the result names it; the built-in ten keep the design's title.
    if (!Forms.Quiz.SetSha256().isEmpty() && !Forms.Quiz.SetTitle().isEmpty())
        setWindowTitle(QStringLiteral("Результат: %1").arg(Forms.Quiz.SetTitle()));
    QObject::connect(&Forms.Quiz, &TQuizModel::noteChanged, this, [this](const QString &note) {
        Label8->SetCaption(note);
        Label8->SetVisible(!note.isEmpty());
    });
}

void TForm14::BitBtn2Click()
{
    // Closes the registration window, which has been hidden since Start, rather than this one.
    Forms.Form1->Close();
}

void TForm14::closeEvent(QCloseEvent *event)
{
    TForm::closeEvent(event);
    // Covers closing by the window frame, which does not pass through BitBtn2Click.
    Forms.Form1->Close();
}

void HandOverResult(TWindowSet &forms)
{
    // The model keeps the name and class as they were at Start, so later edits in the registration
    // window do not show here.
    forms.Form14->Label1->SetCaption(forms.Quiz.Surname());
    forms.Form14->Label3->SetCaption(IntToStr(forms.Quiz.Score()));
    forms.Form14->Label5->SetCaption(forms.Quiz.Grade());
    // An interval of 0 stops the timer. NextQuestion calls this before Finish, so the clock is
    // halted before the time used is fixed.
    forms.Form7->Timer1->SetInterval(0);
}
