// The fourteen windows of the quiz, one instance each, created at start-up in
// a fixed order and reachable by name from every handler (Forms.Form7->Label6).
// Form1 quiz/registration; Form2-6, Form9-13 quiz/questions; Form7 quiz/clock; Form8 quiz/timeup; Form14 quiz/result.
#pragma once

#include "quiz/questionset.h"
#include "quiz/quizmodel.h"

#include <array>
#include <vector>

class TApplication;
class TForm;
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm9;
class TForm10;
class TForm11;
class TForm12;
class TForm13;
class TForm14;
class TQuestionForm;
class TSetQuestionForm;
struct TLoadedSet;

// What a quiz asks: the built-in ten, or a teacher's set in the order one
// pupil sees it; and for how long.
struct TQuizChoice {
    const TLoadedSet *Set = nullptr; // null: the built-in ten, in their designed windows
    TPresentation Order;             // with Set: the order shown (Present)
    int Minutes = 0;                 // 0: the set's default
};

struct TWindowSet {
    // Creates the windows in start-up order; the application owns them. With
    // a set, the question windows are the set's, one a question, created in
    // the order shown, and Form2 to Form13 are not made.
    explicit TWindowSet(TApplication &application, const TQuizChoice &choice = {});

    // The quiz the windows show; made before them.
    TQuizModel Quiz;

    TForm1 *Form1 = nullptr;
    TForm2 *Form2 = nullptr;
    TForm3 *Form3 = nullptr;
    TForm4 *Form4 = nullptr;
    TForm5 *Form5 = nullptr;
    TForm6 *Form6 = nullptr;
    TForm7 *Form7 = nullptr;
    TForm8 *Form8 = nullptr;
    TForm9 *Form9 = nullptr;
    TForm10 *Form10 = nullptr;
    TForm11 *Form11 = nullptr;
    TForm12 *Form12 = nullptr;
    TForm13 *Form13 = nullptr;
    TForm14 *Form14 = nullptr;

    // All fourteen, in creation order.
    std::array<TForm *, 14> All() const;
    // Hides Form1 to Form13 in that order, all but `keep`; the result window
    // is left alone.
    void HideQuizWindows(const TForm *keep = nullptr) const;

    // The question windows in the order a pupil meets them.
    std::array<TQuestionForm *, 10> Questions() const;

    // A set's question windows in the order shown; empty for the built-in ten.
    std::vector<TSetQuestionForm *> SetQuestions;
    // The first question window of the chain.
    TForm *FirstQuestion() const;
    // Every question takes no more answers.
    void LockQuestions() const;
};
