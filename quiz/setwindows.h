// The question windows of a teacher's set: one window a question, built at
// run time from the set and the layout quiz/setlayout.h gives it (the
// designed size, fonts, colours and places of the built-in windows). They
// answer as the built-in ones do: the first choice locks the options and is
// given to the quiz model in the set's own numbering, whatever order the
// pupil sees; Next walks the chain and on the last question finishes the quiz.
// A question of several right options has check boxes, one of a number or a
// short answer an edit box where the options would start: what is ticked or
// typed is given to the model on Next, and is final then.
#pragma once

#include "frame/form.h"
#include "quiz/questionset.h"
#include "quiz/setlayout.h"

#include <QImage>

#include <deque>

class TApplication;

struct TWindowSet;

// The window's design as data that lives as long as the window: TForm keeps
// the tables it is built from, so they are made before it.
struct TSetWindowDesign {
    TSetWindowDesign(const TSetLayout &layout, int place, int options, TQuestionKind kind);

    std::deque<QByteArray> Strings; // the texts the tables point into
    std::vector<TControlDesign> Controls;
    TFormDesign Form;

private:
    const char *Keep(const QString &text);
};

class TSetQuestionForm : private TSetWindowDesign, public TForm {
public:
    // `question`: index of the question in the set; `place`: 1-based place in
    // the chain; `options`: the set's option numbers in the order shown.
    TSetQuestionForm(TApplication &application, TWindowSet &forms, const TSetLayout &layout, const QImage &picture,
                     int question, int place, std::vector<int> options, TQuestionKind kind = TQuestionKind::Choice);

    DESIGN_CONTROL(TLabel, Label1);
    DESIGN_CONTROL(TBitBtn, BitBtn1);

    // The options as shown, RadioButton1 first (none for check boxes or a typed answer).
    const std::vector<TRadioButton *> &Options() const { return m_options; }
    // The check boxes as shown, CheckBox1 first (several right options).
    const std::vector<TCheckBox *> &Boxes() const { return m_boxes; }
    // The edit box of a typed answer, or nullptr.
    TEdit *Answer() const { return m_answer; }
    // Disables the options, in order: the question takes no more answers.
    void LockOptions();
    void BitBtn1Click();

    int Question() const { return m_question; }

protected:
    // Tells the quiz when the question was first in front of the pupil.
    void showEvent(QShowEvent *event) override;

private:
    void OptionClick(std::size_t shown);
    void PlaceScripts(const TSetLayout &layout);

    TWindowSet &Forms;
    const int m_question;
    const std::vector<int> m_order;
    std::vector<TRadioButton *> m_options;
    std::vector<TCheckBox *> m_boxes;
    TEdit *m_answer = nullptr;
};
