// The registration window: the pupil's surname and class, today's date, the
// rules, Start and Exit. Its two edit boxes keep the surname and class for
// the result window until the program ends.
#pragma once

#include "frame/form.h"
#include "frame/windowset.h"

class TForm1 : public TForm {
public:
    TForm1(TApplication &application, TWindowSet &forms);

    TLabel *Label2;
    TEdit *Edit1;
    TEdit *Edit2;
    TLabel *Label3;
    TLabel *Label4;
    TLabel *Label5;
    TLabel *Label6;
    TLabel *Label7;
    TLabel *Label8;
    TLabel *Label9;
    TBitBtn *BitBtn1;
    TBitBtn *BitBtn2;
    TImage *Image1;
    TImage *Image2;

    void Edit1Change();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    TWindowSet &Forms;
};
