// The clock window: once a second it counts the elapsed time up and the
// remaining time down, drains the bar, and when the bar is empty shows the
// time-up window. It also holds the hidden score counter.
#pragma once

#include "frame/form.h"
#include "quiz/windowset.h"

class TForm7 : public TForm {
public:
    TForm7(TApplication &application, TWindowSet &forms);

    DESIGN_CONTROL(TProgressBar, ProgressBar1);
    DESIGN_CONTROL(TTimer, Timer1);
    DESIGN_CONTROL(TLabel, Label1);
    DESIGN_CONTROL(TLabel, Label2);  // elapsed minutes
    DESIGN_CONTROL(TLabel, Label3);
    DESIGN_CONTROL(TLabel, Label4);  // elapsed seconds
    DESIGN_CONTROL(TLabel, Label5);
    DESIGN_CONTROL(TLabel, Label6);  // the score, hidden
    DESIGN_CONTROL(TLabel, Label7);
    DESIGN_CONTROL(TLabel, Label8);  // remaining minutes
    DESIGN_CONTROL(TLabel, Label9);  // remaining seconds, or the minute-wrap mark "61"
    DESIGN_CONTROL(TLabel, Label10);
    DESIGN_CONTROL(TLabel, Label11);

    void Timer1Timer();

    // Ticks within the current minute.
    int TickCounter() const { return Forms.Quiz.ElapsedSeconds() % 60; }

private:
    void ShowTime(int elapsed);
    void TimeOut();
    // The elapsed and the remaining time as one sentence: the window's
    // description, which a screen reader reads when asked; it announces nothing.
    void Describe();

    TWindowSet &Forms;
};
