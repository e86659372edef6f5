/*
 * Sets up the quiz model from the choice made and creates the windows around it, for the built-in
 * questions or for a teacher's set. With a set, each question is known by its index in the set,
 * and only the creation order of the windows follows what the pupil sees. Whether SetQuestions is
 * empty later tells the other methods which kind of quiz this is, and so which window pointers may
 * be used.
 */
#include "quiz/windowset.h"

#include "frame/application.h"
#include "frame/form.h"
#include "quiz/clock.h"
#include "quiz/questions.h"
#include "quiz/registration.h"
#include "quiz/result.h"
#include "quiz/setcheck.h"
#include "quiz/setwindows.h"
#include "quiz/timeup.h"

#include <algorithm>

namespace {

// One entry a question in the set's own order, not the order shown, so the windows must report
// their question by its index in the set.
std::vector<int> answerKey(const TQuizChoice &choice)
{
    std::vector<int> key;
    if (choice.Set) {
        for (const TSetQuestion &question : choice.Set->Set.Questions)
            key.push_back(question.Right);
        return key;
    }
    for (const TQuestion &question : kQuestions)
        key.push_back(question.Correct);
    return key;
}

// A positive choice wins; otherwise the set's default counts, or 10 minutes for the built-in
// questions.
int minutesOf(const TQuizChoice &choice)
{
    if (choice.Minutes > 0)
        return choice.Minutes;
    return choice.Set ? choice.Set->Set.DefaultMinutes() : 10;
}

// The order shown, for the record, whenever it was shuffled (even where the
// shuffle happened to leave it as it was).
void recordOrder(TQuizModel &quiz, const TPresentation &order)
{
    std::vector<int> places;
    // Turns the order round, from question by place to place by question: {2, 0, 1} becomes {2, 3,
    // 1}, as question 0 is shown second. Places count from 1.
    if (order.Shuffle == TShuffle::All) {
        places.assign(order.Order.size(), 0);
        for (std::size_t place = 0; place < order.Order.size(); ++place)
            places[std::size_t(order.Order[place])] = int(place + 1);
    }
    // Empty places mean the questions kept their order, empty options that nothing was shuffled.
    quiz.SetOrder(std::move(places), order.Shuffle == TShuffle::None ? std::vector<std::vector<int>>() : order.Options);
}

} // namespace

TWindowSet::TWindowSet(TApplication &application, const TQuizChoice &choice)
    : Quiz(answerKey(choice), minutesOf(choice))
{
    if (choice.Set) {
        const TLoadedSet &set = *choice.Set;
        // An order of the wrong length, such as the empty one of a default choice, would index
        // past the questions or leave some out, so the set's own order is used instead.
        const TPresentation order = choice.Order.Order.size() == set.Set.Questions.size()
            ? choice.Order
            : Present(set.Set, TShuffle::None, [](int) { return 0; });
        Quiz.SetSet(set.Set.Title, set.Set.Sha256, set.Set.FileTime);
        Quiz.SetQuestions(set.Set.Questions);
        Quiz.SetSkipped(set.Set.Skipped);
        recordOrder(Quiz, order);
        Form1 = application.CreateForm<TForm1>(*this);
        for (std::size_t place = 0; place < order.Order.size(); ++place) {
            const auto q = std::size_t(order.Order[place]);
            // Indexed by the question, not by its place.
            const std::vector<int> &options = order.Options[q];
            // Options in ascending order are as in the file, so the layout already computed fits.
            // An empty list, as for a typed answer, counts as sorted too.
            const bool asInFile = std::is_sorted(options.begin(), options.end());
            // The layout of the question with its options in the order shown.
            TSetQuestion shown = set.Set.Questions[q];
            // Option numbers start at 1: {2, 1} takes Options[1], then Options[0]. The boxes
            // depend on the captions, so another order is measured anew.
            shown.Options.clear();
            for (int option : options)
                shown.Options.push_back(set.Set.Questions[q].Options[std::size_t(option - 1)]);
            const TSetLayout layout = asInFile ? set.Layouts[q] : LayOutSetQuestion(shown, set.Pictures[q].size());
            SetQuestions.push_back(application.CreateForm<TSetQuestionForm>(*this, layout, set.Pictures[q], int(q),
                                                                            int(place + 1), options,
                                                                            set.Set.Questions[q].Kind));
        }
        Form7 = application.CreateForm<TForm7>(*this);
        Form8 = application.CreateForm<TForm8>(*this);
        Form14 = application.CreateForm<TForm14>(*this);
        return;
    }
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

// With a set, the ten built-in question windows are null here.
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
    // Kept apart from the loop over All(), which would meet null pointers with a set.
    if (!SetQuestions.empty()) {
        for (TForm *form : std::initializer_list<TForm *>{Form1, Form7, Form8})
            if (form != keep)
                form->Hide();
        for (TForm *form : SetQuestions)
            if (form != keep)
                form->Hide();
        return;
    }
    for (TForm *form : All())
        if (form != keep && form != Form14)
            form->Hide();
}

TForm *TWindowSet::FirstQuestion() const
{
    // The cast gives both branches a common type, as the two window classes are unrelated pointers
    // to the compiler.
    return SetQuestions.empty() ? static_cast<TForm *>(Form2) : SetQuestions.front();
}

void TWindowSet::LockQuestions() const
{
    for (TSetQuestionForm *question : SetQuestions)
        question->LockOptions();
    // With a set, Questions() holds only null pointers, so it is used for the built-in questions
    // alone.
    if (SetQuestions.empty())
        for (TQuestionForm *question : Questions())
            question->LockOptions();
}
