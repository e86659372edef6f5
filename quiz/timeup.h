// The time-up window: tells the pupil the time is over and leads, through
// its one button, to the result, so that the answers given so far count.
#pragma once

#include "frame/form.h"
#include "quiz/windowset.h"

class TForm8 : public TForm {
public:
    TForm8(TApplication &application, TWindowSet &forms);

    DESIGN_CONTROL(TLabel, Label1);
    DESIGN_CONTROL(TLabel, Label4);
    DESIGN_CONTROL(TBitBtn, BitBtn1);

    void BitBtn1Click();

private:
    TWindowSet &Forms;
};
