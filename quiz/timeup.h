// The time-up window: tells the pupil the time is over and leads, through
// its one button, to the result, so that the answers given so far count.
#pragma once

#include "frame/form.h"
#include "frame/windowset.h"

class TForm8 : public TForm {
public:
    TForm8(TApplication &application, TWindowSet &forms);

    TLabel *Label1;
    TLabel *Label4;
    TBitBtn *BitBtn1;

    void BitBtn1Click();

private:
    TWindowSet &Forms;
};
