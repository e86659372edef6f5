// The registration window: the pupil's surname and class, today's date, the
// rules, Start and Exit. Its two edit boxes keep the surname and class for
// the result window until the program ends.
#pragma once

#include "frame/form.h"
#include "quiz/windowset.h"

class TForm1 : public TForm {
public:
    TForm1(TApplication &application, TWindowSet &forms);

    DESIGN_CONTROL(TLabel, Label2);
    DESIGN_CONTROL(TEdit, Edit1);
    DESIGN_CONTROL(TEdit, Edit2);
    DESIGN_CONTROL(TLabel, Label3);
    DESIGN_CONTROL(TLabel, Label4);
    DESIGN_CONTROL(TLabel, Label5);
    DESIGN_CONTROL(TLabel, Label6);
    DESIGN_CONTROL(TLabel, Label7);
    DESIGN_CONTROL(TLabel, Label8);
    DESIGN_CONTROL(TLabel, Label9);
    DESIGN_CONTROL(TBitBtn, BitBtn1);
    DESIGN_CONTROL(TBitBtn, BitBtn2);
    DESIGN_CONTROL(TImage, Image1);
    DESIGN_CONTROL(TImage, Image2);

    void Edit1Change();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    TWindowSet &Forms;
};
