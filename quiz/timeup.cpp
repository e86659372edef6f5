/*
 * Builds the time-up window from constant tables and, on its button, passes the result on and
 * replaces the quiz windows with the result window.
 */
#include "quiz/timeup.h"

#include "frame/application.h"

#include "quiz/result.h"

namespace {

using enum TControlKind;

constexpr TControlDesign kControls[] = {
    {.Kind = Label, .Name = "Label1", .Left = 8, .Top = 8, .Width = 239, .Height = 40,
     .Caption = "Вы не уложились в отведенное Вам время!", .FontHeight = -16,
     .FontColor = TColor::clRed, .WordWrap = true},
    {.Kind = Label, .Name = "Label4", .Left = 8, .Top = 56, .Width = 161, .Height = 20,
     .Caption = "Пригласите учителя!", .FontHeight = -16},
    {.Kind = BitBtn, .Name = "BitBtn1", .Left = 168, .Top = 88, .Width = 75, .Height = 25,
     .Caption = "Выход", .TabOrder = 0, .BitKind = TBitBtnKind::bkAbort},
};

constexpr TFormDesign kDesign = {"Form8", "Время истекло", 233, 289, 260, 150, kControls};

} // namespace

TForm8::TForm8(TApplication &application, TWindowSet &forms)
    : TForm(application, kDesign)
    , Forms(forms)
{
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
}

// The result is handed over before its window appears. HideQuizWindows also hides this window but
// leaves Form14 alone, so showing Form14 last leaves it in front of the pupil.
void TForm8::BitBtn1Click()
{
    HandOverResult(Forms);
    Forms.HideQuizWindows();
    Forms.Form14->Show();
}
