// The ten question windows, one family built from one table of questions.
// Each window answers once: the first choice of an option locks all four, and
// only a correct first choice raises the score on the clock window. Next walks
// the chain of questions; Next on the last one finishes the quiz.
#pragma once

#include "frame/form.h"
#include "quiz/windowset.h"

#include <array>
#include <span>

// One question as the pupil sees it.
struct TQuestion {
    // A subscript written after a letter of the text, over the spaces left there.
    struct Index {
        const char *Text;
        int Left, Top; // as designed
        int Letter;    // position in the question text of the letter it belongs to
    };
    struct Option {
        const char *Caption = nullptr; // nullptr: no caption, the option points at a row of the picture
        int Top = 0, Width = 0;
        const char *Spoken = nullptr;  // what a screen reader reads for an option without caption
    };

    const char *Name;    // window
    const char *Caption; // window caption
    int Left = 0, Top = 0; // window place
    const char *Text;    // question text
    int TextLeft = 0, TextTop = 0, TextWidth = 0, TextHeight = 0;
    const char *Hint = nullptr;      // a line under the text
    std::span<const Index> Indices = {}; // at most three
    const char *Picture = nullptr;   // resource path of a picture the options point at
    int OptionLeft = 0;
    std::array<Option, 4> Options;
    int Correct = 0;                 // 1 to 4
};

// The quiz's questions in the order a pupil meets them.
extern const std::array<TQuestion, 10> kQuestions;

class TQuestionForm : public TForm {
public:
    // number: 1 to 10, the row of kQuestions.
    TQuestionForm(TApplication &application, TWindowSet &forms, int number);

    DESIGN_CONTROL(TLabel, Label1);
    DESIGN_CONTROL(TRadioButton, RadioButton1);
    DESIGN_CONTROL(TRadioButton, RadioButton2);
    DESIGN_CONTROL(TRadioButton, RadioButton3);
    DESIGN_CONTROL(TRadioButton, RadioButton4);
    DESIGN_CONTROL(TBitBtn, BitBtn1);

    void RadioButton1Click() { OptionClick(1); }
    void RadioButton2Click() { OptionClick(2); }
    void RadioButton3Click() { OptionClick(3); }
    void RadioButton4Click() { OptionClick(4); }
    void BitBtn1Click();

    // Disables the four options, in order: the question takes no more answers.
    void LockOptions();

    const TQuestion &Question() const { return m_question; }
    std::array<TRadioButton *, 4> Options() const
    {
        return {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    }

protected:
    // Tells the quiz when the question was first in front of the pupil.
    void showEvent(QShowEvent *event) override;

    TWindowSet &Forms;

private:
    void OptionClick(int option);
    void PlaceIndices();

    const TQuestion &m_question;
    int m_number; // 1 to 10, in the order a pupil meets them
};

class TForm2 : public TQuestionForm {
public:
    TForm2(TApplication &application, TWindowSet &forms) : TQuestionForm(application, forms, 1) {}
    DESIGN_CONTROL(TLabel, Label2); // "Выберите правильный ответ:"
};

class TForm3 : public TQuestionForm {
public:
    TForm3(TApplication &application, TWindowSet &forms) : TQuestionForm(application, forms, 2) {}
};

class TForm4 : public TQuestionForm {
public:
    TForm4(TApplication &application, TWindowSet &forms) : TQuestionForm(application, forms, 3) {}
    DESIGN_CONTROL(TImage, Image1); // the four formulas the options point at
};

class TForm5 : public TQuestionForm {
public:
    TForm5(TApplication &application, TWindowSet &forms) : TQuestionForm(application, forms, 4) {}
};

class TForm6 : public TQuestionForm {
public:
    TForm6(TApplication &application, TWindowSet &forms) : TQuestionForm(application, forms, 5) {}
    DESIGN_CONTROL(TLabel, Label2);
    DESIGN_CONTROL(TLabel, Label3);
};

class TForm9 : public TQuestionForm {
public:
    TForm9(TApplication &application, TWindowSet &forms) : TQuestionForm(application, forms, 6) {}
    DESIGN_CONTROL(TLabel, Label2);
    DESIGN_CONTROL(TLabel, Label3);
};

class TForm10 : public TQuestionForm {
public:
    TForm10(TApplication &application, TWindowSet &forms) : TQuestionForm(application, forms, 7) {}
    DESIGN_CONTROL(TLabel, Label2);
};

class TForm11 : public TQuestionForm {
public:
    TForm11(TApplication &application, TWindowSet &forms) : TQuestionForm(application, forms, 8) {}
};

class TForm12 : public TQuestionForm {
public:
    TForm12(TApplication &application, TWindowSet &forms) : TQuestionForm(application, forms, 9) {}
};

class TForm13 : public TQuestionForm {
public:
    TForm13(TApplication &application, TWindowSet &forms) : TQuestionForm(application, forms, 10) {}
    DESIGN_CONTROL(TLabel, Label2);
    DESIGN_CONTROL(TLabel, Label3);
    DESIGN_CONTROL(TLabel, Label4);
};
