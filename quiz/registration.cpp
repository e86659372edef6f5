/*
 * Lays out the registration window and ties its three events to actions: editing the surname shows
 * the date, Start opens the quiz, Exit closes the window. The constructor builds the window from
 * the tables here, then fits the rules and title to the set in Forms.Quiz, which must be in place
 * by then. Start only hides the window; the result window closes it later.
 */
#include "quiz/registration.h"

#include "frame/application.h"

#include "quiz/clock.h"
#include "quiz/plural.h"
#include "quiz/questions.h"

#include "frame/convert.h"

namespace {

using enum TControlKind;

// Written for ten questions in ten minutes; the constructor puts RulesText in its place for other
// numbers.
constexpr const char *kRules =
    "Далее Вам будут представлены 10 вопросов, на которые будет отведено 10 минут. "
    "Отвечайте на вопросы вдумчиво, не торопясь, но учитывая время. "
    "Ответы на вопросы не исправляются. "
    "Если Вы не успеете справиться с заданием за 10 минут, то будут зачтены только правильные ответы."
    "              "
    "Закрывать программу, не закончив, запрещается!"
    "                                          "
    "Удачи!";

// The rows are not in tab order: Edit1 stands last but has TabOrder 0, so the focus goes surname,
// class, Start, Exit. Each Name is also that of a DESIGN_CONTROL member in the class; keep the two
// the same.
constexpr TControlDesign kControls[] = {
    {.Kind = Label, .Name = "Label2", .Left = 16, .Top = 64, .Width = 285, .Height = 24,
     .Caption = "Введите вашу фамилию и класс", .FontHeight = -20},
    {.Kind = Label, .Name = "Label3", .Left = 16, .Top = 104, .Width = 59, .Height = 16,
     .Caption = "Фамилия", .FontHeight = -13, .FocusControl = "Edit1"},
    {.Kind = Label, .Name = "Label4", .Left = 16, .Top = 128, .Width = 38, .Height = 16,
     .Caption = "Класс", .FontHeight = -13, .FocusControl = "Edit2"},
    {.Kind = Label, .Name = "Label5", .Left = 16, .Top = 160, .Width = 35, .Height = 16,
     .Caption = "Дата:", .FontHeight = -13},
    {.Kind = Label, .Name = "Label6", .Left = 64, .Top = 160, .Width = 3, .Height = 16,
     .Caption = "", .FontHeight = -13},
    {.Kind = Label, .Name = "Label7", .Left = 16, .Top = 192, .Width = 591, .Height = 120,
     .Caption = kRules, .FontHeight = 20, .WordWrap = true},
    {.Kind = Label, .Name = "Label8", .Left = 272, .Top = 104, .Width = 163, .Height = 16,
     .Caption = "(например, Примеров Е.Ж.)", .FontHeight = -13},
    {.Kind = Label, .Name = "Label9", .Left = 272, .Top = 128, .Width = 98, .Height = 16,
     .Caption = "(например, 5 Б)", .FontHeight = -13},
    {.Kind = Image, .Name = "Image1", .Left = 440, .Top = 8, .Width = 248, .Height = 153,
     .Picture = ":/assets/emblem.jpg", .Stretch = true},
    {.Kind = Image, .Name = "Image2", .Left = 16, .Top = 16, .Width = 377, .Height = 41,
     .Picture = ":/assets/banner.jpg"},
    {.Kind = Edit, .Name = "Edit2", .Left = 80, .Top = 120, .Width = 185, .Height = 21, .TabOrder = 1},
    {.Kind = BitBtn, .Name = "BitBtn1", .Left = 512, .Top = 336, .Width = 75, .Height = 25,
     .Caption = "Начать", .TabOrder = 2, .BitKind = TBitBtnKind::bkOK},
    {.Kind = BitBtn, .Name = "BitBtn2", .Left = 600, .Top = 336, .Width = 75, .Height = 25,
     .Caption = "Выход", .TabOrder = 3, .BitKind = TBitBtnKind::bkAbort},
    {.Kind = Edit, .Name = "Edit1", .Left = 80, .Top = 96, .Width = 185, .Height = 21, .TabOrder = 0},
};

constexpr TFormDesign kDesign = {"Form1", "Арифметическая прогрессия", 35, 173, 700, 400, kControls};

} // namespace

TForm1::TForm1(TApplication &application, TWindowSet &forms)
    : TForm(application, kDesign)
    , Forms(forms)
{
    Edit1->OnChange = [this] { Edit1Change(); };
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    // Another set, or another time limit, than the designed ten questions in
    // ten minutes: the rules name them.
    const int questions = Forms.Quiz.QuestionCount(), minutes = Forms.Quiz.TimeLimitSeconds() / 60;
    // One differing number is enough: 12 questions in 600 seconds give 12 and 10, and the rules
    // are rewritten.
    if (questions != 10 || minutes != 10)
        Label7->SetCaption(RulesText(questions, minutes));
    // A teacher's set: the window is titled with the set's own name; the
    // banner stays the design's picture. The built-in ten keep the design's title.
    if (!Forms.Quiz.SetSha256().isEmpty() && !Forms.Quiz.SetTitle().isEmpty())
        setWindowTitle(Forms.Quiz.SetTitle());
}

// Only the surname box calls this, so Label6 stays empty until the first edit there.
void TForm1::Edit1Change()
{
    Label6->SetCaption(DateToStr());
}

void TForm1::BitBtn1Click()
{
    Forms.FirstQuestion()->Show();
    Hide();
    Forms.Form7->Show();
    // HandOverResult sets the interval to 0 to stop the clock again.
    Forms.Form7->Timer1->SetInterval(1000);
    // The texts go in as typed, empty ones too. HandOverResult takes them from Forms.Quiz, not
    // from the boxes.
    Forms.Quiz.Start(Edit1->Text(), Edit2->Text());
}

// The result window closes this same form when it is left.
void TForm1::BitBtn2Click()
{
    Close();
}
