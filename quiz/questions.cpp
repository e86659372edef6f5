/*
 * Holds the ten built-in questions and turns each into a window. The compiler expands the table
 * kQuestions into lists of controls; a window's constructor picks its list by question number,
 * then fits the index labels to the drawn font and gives screen readers a spoken text. A choice
 * reaches OptionClick, which reports it to the shared Forms.Quiz and locks the options, and Next
 * hands over to NextQuestion. Question numbers count from 1 in this class, while Quiz gets them
 * counted from 0.
 */
#include "quiz/questions.h"

#include "frame/application.h"

#include "quiz/clock.h"
#include "quiz/result.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

using Index = TQuestion::Index;

// Letter is the position, counted from 0 in characters and not in UTF-8 bytes, of the letter the
// index belongs to. In question 5 the two letters stand at 38 and 42 of the text. Any edit of the
// text before them must shift these numbers too, or the index is drawn and read after the wrong
// character.
constexpr Index kIndices5[] = {{.Text = "1", .Left = 528, .Top = 24, .Letter = 38},
                               {.Text = "2", .Left = 560, .Top = 24, .Letter = 42}};
constexpr Index kIndices6[] = {{.Text = "3", .Left = 80, .Top = 56, .Letter = 49},
                               {.Text = "4", .Left = 144, .Top = 56, .Letter = 56}};
constexpr Index kIndices7[] = {{.Text = "1", .Left = 96, .Top = 56, .Letter = 56}};
// With no hint in this question, its three indices take all of Label2 to Label4.
constexpr Index kIndices10[] = {{.Text = "к", .Left = 136, .Top = 24, .Letter = 9},
                                {.Text = "n", .Left = 248, .Top = 24, .Letter = 21},
                                {.Text = "к", .Left = 192, .Top = 56, .Letter = 56}};

// The options of the questions that offer numbers, at their designed places.
constexpr std::array<TQuestion::Option, 4> numbers(const char *first, const char *second, const char *third,
                                                   const char *fourth, int top)
{
    // The rows are 24 apart, so a top of 88 gives 88, 112, 136 and 160.
    return {{{.Caption = first, .Top = top, .Width = 81},
             {.Caption = second, .Top = top + 24, .Width = 89},
             {.Caption = third, .Top = top + 48, .Width = 81},
             {.Caption = fourth, .Top = top + 72, .Width = 89}}};
}

} // namespace

// A question's number is its place here plus one, whatever the form's name says: number 5 is
// Form6, number 6 is Form9. Correct counts the options from 1. In question 9 the step is 6,6 − 8,2
// = −1,6 and (−15,8 − 8,2) / −1,6 = 15 steps lead to the 16th member, which is option 1.
// Reordering the options means changing Correct with them.
constexpr std::array<TQuestion, 10> kQuestions = {{
    {.Name = "Form2", .Caption = "Вопрос 1", .Left = 33, .Top = 171,
     .Text = "Арифметическая прогрессия - это числовая последовательность, в которой каждый член, "
             "начиная со второго, равен предыдущему",
     .TextLeft = 8, .TextTop = 9, .TextWidth = 672, .TextHeight = 87,
     .Hint = "Выберите правильный ответ:",
     .OptionLeft = 16,
     .Options = {{{.Caption = "сложенному с одним и тем же числом", .Top = 136, .Width = 385},
                  {.Caption = "умноженному на одно и то же число", .Top = 160, .Width = 401},
                  {.Caption = "разделенному на одно и то же число", .Top = 184, .Width = 385},
                  {.Caption = "возведенному в квадрат", .Top = 208, .Width = 305}}},
     .Correct = 1},
    {.Name = "Form3", .Caption = "Вопрос 2", .Left = 33, .Top = 171,
     .Text = "Чтобы найти разность арифметической прогрессии, надо:",
     .TextLeft = 8, .TextTop = 9, .TextWidth = 474, .TextHeight = 58,
     .OptionLeft = 24,
     .Options = {{{.Caption = "из первого члена вычесть второй", .Top = 88, .Width = 393},
                  {.Caption = "второй член разделить на первый", .Top = 112, .Width = 385},
                  {.Caption = "первый член умножить на второй", .Top = 136, .Width = 353},
                  {.Caption = "из последующего члена вычесть предыдущий", .Top = 160, .Width = 449}}},
     .Correct = 4},
    // The options point at the rows of the picture; a screen reader reads the
    // formula of the row beside each.
    {.Name = "Form4", .Caption = "Вопрос 3", .Left = 32, .Top = 171,
     .Text = "Укажите формулу n-го члена арифметической прогрессии:",
     .TextLeft = 8, .TextTop = 9, .TextWidth = 537, .TextHeight = 64,
     .Picture = ":/assets/formulas.jpg",
     .OptionLeft = 16,
     .Options = {{{.Top = 96, .Width = 25, .Spoken = "a n = a 1 · d(n − 1)"},
                  {.Top = 136, .Width = 25, .Spoken = "a n = a 1 + d(n − 1)"},
                  {.Top = 168, .Width = 25, .Spoken = "a n = a 1 ÷ d(n − 1)"},
                  {.Top = 208, .Width = 25, .Spoken = "a n = d + a 1(n − 1)"}}},
     .Correct = 2},
    {.Name = "Form5", .Caption = "Вопрос 4", .Left = 34, .Top = 173,
     .Text = "Какая из последовательностей чисел является арифметической прогрессией?",
     .TextLeft = 8, .TextTop = 9, .TextWidth = 673, .TextHeight = 58,
     .OptionLeft = 40,
     .Options = {{{.Caption = "-1; 1; -1; 1; -1; 1...", .Top = 96, .Width = 233},
                  {.Caption = "-1; 3; 7; 11; 15; 19...", .Top = 120, .Width = 217},
                  {.Caption = "-1; -3; -9; -27; -81; -243...", .Top = 144, .Width = 257},
                  {.Caption = "-1; 3; -7; 11; -15; 19...", .Top = 168, .Width = 257}}},
     .Correct = 2},
    {.Name = "Form6", .Caption = "Вопрос 5", .Left = 30, .Top = 169,
     .Text = "Первый член арифметической прогрессии а ; a  ; 4; 8;... равен",
     .TextLeft = 8, .TextTop = 9, .TextWidth = 644, .TextHeight = 58,
     .Indices = kIndices5,
     .OptionLeft = 24, .Options = numbers("1", "12", "-4", "-1", 88),
     .Correct = 3},
    {.Name = "Form9", .Caption = "Вопрос 6", .Left = 33, .Top = 173,
     .Text = "Найдите разность арифметической прогрессии, если а =4;  а =8.",
     .TextLeft = 8, .TextTop = 9, .TextWidth = 572, .TextHeight = 58,
     .Indices = kIndices6,
     .OptionLeft = 16, .Options = numbers("-4", "0,5", "6", "4", 80),
     .Correct = 4},
    {.Name = "Form10", .Caption = "Вопрос 7", .Left = 33, .Top = 171,
     .Text = "Найдите четвертый член арифметической прогрессии, если  а  =10; d=-0,1",
     .TextLeft = 12, .TextTop = 9, .TextWidth = 661, .TextHeight = 58,
     .Indices = kIndices7,
     .OptionLeft = 32, .Options = numbers("97", "9,7", "-97", "-9,7", 88),
     .Correct = 2},
    {.Name = "Form11", .Caption = "Вопрос 8", .Left = 31, .Top = 171,
     .Text = "Третий член арифметической прогрессии равен 6, а пятый равен 10. "
             "Найдите первый член этой прогрессии.",
     .TextLeft = 12, .TextTop = 9, .TextWidth = 658, .TextHeight = 58,
     .OptionLeft = 24, .Options = numbers("1", "-1", "2", "0", 88),
     .Correct = 3},
    {.Name = "Form12", .Caption = "Вопрос 9", .Left = 33, .Top = 171,
     .Text = "Число -15,8 является членом арифметической прогрессии: 8,2; 6,6; ... Его порядковый номер",
     .TextLeft = 12, .TextTop = 9, .TextWidth = 554, .TextHeight = 58,
     .OptionLeft = 32, .Options = numbers("16", "17", "13", "14", 96),
     .Correct = 1},
    {.Name = "Form13", .Caption = "Вопрос 10", .Left = 35, .Top = 173,
     .Text = "Найдите  в  , если ( в ) - арифметическая прогрессия 4; в  ; 9...",
     .TextLeft = 12, .TextTop = 9, .TextWidth = 476, .TextHeight = 58,
     .Indices = kIndices10,
     .OptionLeft = 32, .Options = numbers("5,5", "7,5", "8,5", "6,5", 88),
     .Correct = 4},
}};

namespace {

using enum TControlKind;

// The labels after the text, the line under it first, then the indices,
// take the next free label numbers; a question with more labels than names
// here does not compile.
constexpr const char *kLabelNames[] = {"Label2", "Label3", "Label4"};
constexpr const char *kOptionNames[] = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"};

constexpr const char *indexLabelName(const TQuestion &q, std::size_t index)
{
    // A hint takes Label2 and moves the indices up by one name. Both designOf and PlaceIndices get
    // the name here, so the label that is moved is the one that was designed.
    return kLabelNames[(q.Hint ? 1 : 0) + index];
}

// The text, at most three labels, a picture, four options and Next.
struct TQuestionDesign {
    // Ten is the sum of the largest parts: one text, three labels, one picture, four options and
    // Next. Question 1 fills seven places, and the rest stay default controls that must not be
    // used.
    std::array<TControlDesign, 10> Controls{};
    std::size_t Count = 0;

    // at() checks the range, so an eleventh control stops the constant evaluation of kDesigns and
    // with it the build.
    constexpr void Add(const TControlDesign &control) { Controls.at(Count++) = control; }
    constexpr bool NamesAreUnique() const
    {
        // Each pair is compared once. The string_view makes it a comparison of the characters; two
        // plain pointers would compare addresses.
        for (std::size_t i = 0; i < Count; ++i)
            for (std::size_t j = i + 1; j < Count; ++j)
                if (std::string_view(Controls[i].Name) == Controls[j].Name)
                    return false;
        return true;
    }
};

// The controls of a question window in creation order: the text, the line
// under it and the index labels (created after the text, so each covers the
// spaces it stands on), the picture, the options and Next.
constexpr TQuestionDesign designOf(const TQuestion &q)
{
    TQuestionDesign design;
    design.Add({.Kind = Label, .Name = "Label1", .Left = q.TextLeft, .Top = q.TextTop, .Width = q.TextWidth,
                .Height = q.TextHeight, .Caption = q.Text, .FontHeight = -24, .WordWrap = true});
    if (q.Hint)
        design.Add({.Kind = Label, .Name = kLabelNames[0], .Left = 8, .Top = 104, .Width = 268, .Height = 24,
                    .Caption = q.Hint, .FontHeight = -20});
    for (std::size_t i = 0; i < q.Indices.size(); ++i)
        design.Add({.Kind = Label, .Name = indexLabelName(q, i), .Left = q.Indices[i].Left,
                    .Top = q.Indices[i].Top, .Width = 6, .Height = 13, .Caption = q.Indices[i].Text});
    if (q.Picture)
        design.Add({.Kind = Image, .Name = "Image1", .Left = 40, .Top = 88, .Width = 177, .Height = 145,
                    .Picture = q.Picture});
    for (std::size_t i = 0; i < q.Options.size(); ++i) {
        const TQuestion::Option &option = q.Options[i];
        // An option without a caption stands beside a row of the picture. It gets an empty string
        // in place of the null pointer, and the default font settings, since it has no text to
        // style.
        const bool captioned = option.Caption != nullptr;
        design.Add({.Kind = RadioButton, .Name = kOptionNames[i], .Left = q.OptionLeft, .Top = option.Top,
                    .Width = option.Width, .Height = 17, .Caption = captioned ? option.Caption : "",
                    .FontHeight = captioned ? -20 : 0,
                    .FontColor = captioned ? TColor::clBlue : TColor::clWindowText, .TabOrder = int(i)});
    }
    // Tab order 4 puts Next right after the options, which take 0 to 3.
    design.Add({.Kind = BitBtn, .Name = "BitBtn1", .Left = 592, .Top = 328, .Width = 75, .Height = 25,
                .Caption = "Далее", .TabOrder = 4, .BitKind = TBitBtnKind::bkOK});
    return design;
}

// Built once, by the compiler: the windows' designs live as long as the program.
constexpr auto kDesigns = [] {
    std::array<TQuestionDesign, kQuestions.size()> designs;
    for (std::size_t i = 0; i < kQuestions.size(); ++i)
        designs[i] = designOf(kQuestions[i]);
    return designs;
}();
// PlaceIndices looks its labels up by name, so a name used twice would leave open which control it
// gets.
static_assert(std::all_of(kDesigns.begin(), kDesigns.end(), [](const auto &d) { return d.NamesAreUnique(); }),
              "two controls of one name in a question window");

TFormDesign formDesignOf(int number)
{
    // Valid numbers are 1 to 10; neither index below is checked. One row serves both tables
    // because kDesigns is filled in the order of kQuestions.
    const auto row = static_cast<std::size_t>(number - 1);
    const TQuestion &q = kQuestions[row];
    // The span covers just the Count controls in use. It points into kDesigns and copies nothing,
    // which holds because that array is static; a design built locally here would be gone on
    // return.
    return {q.Name, q.Caption, q.Left, q.Top, 700, 400, std::span(kDesigns[row].Controls.data(), kDesigns[row].Count)};
}

// The text as a screen reader reads it: each index right after its letter.
QString spokenText(const TQuestion &q)
{
    QString text = QString::fromUtf8(q.Text);
    std::vector<Index> indices(q.Indices.begin(), q.Indices.end());
    // The last letter goes first, because an insertion shifts everything behind it. In question 5,
    // putting " 1" in at 39 first would move the second letter from 42 to 44, and its index would
    // land in the wrong place.
    std::sort(indices.begin(), indices.end(), [](const Index &a, const Index &b) { return a.Letter > b.Letter; });
    for (const Index &index : indices)
        text.insert(index.Letter + 1, QLatin1Char(' ') + QString::fromUtf8(index.Text));
    // Collapses the gaps left in the text for the drawn indices: question 7 has "а  =10", which
    // becomes "а 1  =10" and is then read as "а 1 =10".
    return text.simplified();
}

} // namespace

TQuestionForm::TQuestionForm(TApplication &application, TWindowSet &forms, int number)
    : TForm(application, formDesignOf(number))
    , Forms(forms)
    , m_question(kQuestions[static_cast<std::size_t>(number - 1)])
    , m_number(number)
{
    PlaceIndices();
    RadioButton1->OnClick = [this] { RadioButton1Click(); };
    RadioButton2->OnClick = [this] { RadioButton2Click(); };
    RadioButton3->OnClick = [this] { RadioButton3Click(); };
    RadioButton4->OnClick = [this] { RadioButton4Click(); };
    BitBtn1->OnClick = [this] { BitBtn1Click(); };

    // On screen the indices are separate labels, so the text of Label1 alone would be read without
    // them. Questions with no index keep their plain text.
    if (!m_question.Indices.empty())
        Label1->setAccessibleName(spokenText(m_question));
    // Only the options of question 3 have a Spoken text. Options() has to list the buttons in the
    // order of the table, or a formula is read for the wrong row.
    for (std::size_t i = 0; i < m_question.Options.size(); ++i)
        if (const char *spoken = m_question.Options[i].Spoken)
            Options()[i]->setAccessibleName(QString::fromUtf8(spoken));
}

// The designed places of the indices suit the designed face; with the face
// this system draws, each index goes right after its letter, its foot on the
// foot of the letter's line.
void TQuestionForm::PlaceIndices()
{
    for (std::size_t i = 0; i < m_question.Indices.size(); ++i) {
        const QRect letter = Label1->CharacterRect(m_question.Indices[i].Letter);
        // With no rectangle for the letter, the index stays at its designed place.
        if (letter.isNull())
            continue;
        TLabel *label = Control<TLabel>(indexLabelName(m_question, i));
        // QRect's right() and bottom() name the last pixel inside, hence each + 1. With Label1 at
        // (8, 9), a letter ending at right 531 and bottom 27 and a label 13 high, the index goes
        // to x = 8 + 531 + 1 = 540 and y = 9 + 27 + 1 − 13 = 24.
        label->move(Label1->x() + letter.right() + 1, Label1->y() + letter.bottom() + 1 - label->height());
    }
}

// The first choice locks the question; only the correct option, when it is
// the chosen one, raises the score.
void TQuestionForm::OptionClick(int option)
{
    // Quiz counts questions from 0; the option is passed on as it came.
    Forms.Quiz.Choose(m_number - 1, option);
    LockOptions();
}

void TQuestionForm::LockOptions()
{
    // Locks the chosen button along with the others and leaves Next alone, so the window can still
    // be left.
    for (TRadioButton *each : Options())
        each->SetEnabled(false);
}

void TQuestionForm::BitBtn1Click()
{
    // This handler does not look at whether an option was chosen.
    NextQuestion(Forms, Forms.Questions(), this);
}

void TQuestionForm::showEvent(QShowEvent *event)
{
    TForm::showEvent(event);
    // Qt sends a show event each time the window is shown, also when it is restored after being
    // minimised, so QuestionShown can be called more than once for one question.
    Forms.Quiz.QuestionShown(m_number - 1);
}
