// The result window, and the hand-over that fills it and stops the clock.
// Both ways of finishing the quiz (the last question's Next and the time-up
// window's Exit) perform the hand-over.
#pragma once

#include "frame/form.h"
#include "quiz/clock.h"
#include "quiz/windowset.h"

#include <algorithm>

class TForm14 : public TForm {
public:
    TForm14(TApplication &application, TWindowSet &forms);

    DESIGN_CONTROL(TGroupBox, GroupBox1);
    DESIGN_CONTROL(TLabel, Label1); // the surname
    DESIGN_CONTROL(TLabel, Label2);
    DESIGN_CONTROL(TLabel, Label3); // the score
    DESIGN_CONTROL(TLabel, Label4);
    DESIGN_CONTROL(TLabel, Label5); // the class
    DESIGN_CONTROL(TLabel, Label6);
    DESIGN_CONTROL(TBitBtn, BitBtn2);
    DESIGN_CONTROL(TLabel, Label7);
    DESIGN_CONTROL(TLabel, Label8); // hidden: shown only when the result could not be saved

    void BitBtn2Click();

protected:
    // However the result window is closed, the program ends.
    void closeEvent(QCloseEvent *event) override;

private:
    TWindowSet &Forms;
};

// Surname, score and class into the result window, then the clock stopped.
// Shows and hides nothing.
void HandOverResult(TWindowSet &forms);

// Next on `question`, one of the questions in `chain`: the following one, or
// after the last the result window, the hand-over and the score made final.
template <class Chain> void NextQuestion(TWindowSet &forms, const Chain &chain, TForm *question)
{
    const auto here = std::find(chain.begin(), chain.end(), question);
    question->Hide();
    if (here + 1 != chain.end()) {
        (*(here + 1))->Show();
        return;
    }
    forms.Form14->Show();
    HandOverResult(forms);
    forms.Form7->Hide();
    forms.Quiz.Finish(TQuizEnd::Finished);
}
