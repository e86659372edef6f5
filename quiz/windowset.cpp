#include "quiz/windowset.h"

#include "frame/application.h"
#include "frame/form.h"
#include "quiz/clock.h"
#include "quiz/questions.h"
#include "quiz/registration.h"
#include "quiz/result.h"
#include "quiz/timeup.h"

namespace {

std::vector<int> answerKey()
{
    std::vector<int> key;
    for (const TQuestion &question : kQuestions)
        key.push_back(question.Correct);
    return key;
}

} // namespace

TWindowSet::TWindowSet(TApplication &application)
    : Quiz(answerKey())
{
    Form1 = application.CreateForm<TForm1>(*this);
    Form2 = application.CreateForm<TForm2>(*this);
    Form3 = application.CreateForm<TForm3>(*this);
    Form4 = application.CreateForm<TForm4>(*this);
    Form5 = application.CreateForm<TForm5>(*this);
    Form6 = application.CreateForm<TForm6>(*this);
    Form7 = application.CreateForm<TForm7>(*this);
    Form8 = application.CreateForm<TForm8>(*this);
    Form9 = application.CreateForm<TForm9>(*this);
    Form10 = application.CreateForm<TForm10>(*this);
    Form11 = application.CreateForm<TForm11>(*this);
    Form12 = application.CreateForm<TForm12>(*this);
    Form13 = application.CreateForm<TForm13>(*this);
    Form14 = application.CreateForm<TForm14>(*this);
}

std::array<TForm *, 14> TWindowSet::All() const
{
    return {Form1, Form2, Form3, Form4, Form5, Form6, Form7, Form8, Form9, Form10, Form11, Form12, Form13, Form14};
}

std::array<TQuestionForm *, 10> TWindowSet::Questions() const
{
    return {Form2, Form3, Form4, Form5, Form6, Form9, Form10, Form11, Form12, Form13};
}

void TWindowSet::HideQuizWindows(const TForm *keep) const
{
    for (TForm *form : All())
        if (form != keep && form != Form14)
            form->Hide();
}
