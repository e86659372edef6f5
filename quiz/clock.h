// The clock window: once a second it counts the elapsed time up and the
// remaining time down, drains the bar, and when the bar is empty shows the
// time-up window. It also holds the hidden score counter.
#pragma once

#include "frame/form.h"
#include "frame/windowset.h"

class TForm7 : public TForm {
public:
    TForm7(TApplication &application, TWindowSet &forms);

    TProgressBar *ProgressBar1;
    TTimer *Timer1;
    TLabel *Label1;
    TLabel *Label2;  // elapsed minutes
    TLabel *Label3;
    TLabel *Label4;  // elapsed seconds
    TLabel *Label5;
    TLabel *Label6;  // the score, hidden
    TLabel *Label7;
    TLabel *Label8;  // remaining minutes
    TLabel *Label9;  // remaining seconds, or the minute-wrap mark "61"
    TLabel *Label10;
    TLabel *Label11;

    void Timer1Timer();

    // Ticks within the current minute.
    int TickCounter() const { return m_ticks; }

private:
    void TimeOut();
    // The elapsed and the remaining time as one sentence: the window's
    // description, which a screen reader reads when asked; it announces nothing.
    void Describe();

    TWindowSet &Forms;
    int m_ticks = 0;
};
