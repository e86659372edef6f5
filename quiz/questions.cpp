#include "quiz/questions.h"

#include "quiz/clock.h"
#include "quiz/result.h"
#include "quiz/results.h"

#include <algorithm>
#include <vector>

namespace {

// The formulas of the picture, row by row, as a screen reader reads them: the
// names of the options beside them, which have no caption.
constexpr const char *kFormulasPicture = ":/assets/formulas.jpg";
constexpr std::array<const char *, 4> kFormulasSpoken = {
    "a n = a 1 · d(n − 1)", "a n = a 1 + d(n − 1)", "a n = a 1 ÷ d(n − 1)", "a n = d + a 1(n − 1)"};

} // namespace

const std::array<TQuestion, 10> kQuestions = {{
    {"Form2", "Вопрос 1", 33, 171,
     "Арифметическая прогрессия - это числовая последовательность, в которой каждый член, "
     "начиная со второго, равен предыдущему",
     8, 9, 672, 87, {}, 0, "Выберите правильный ответ:", nullptr,
     {"сложенному с одним и тем же числом", "умноженному на одно и то же число",
      "разделенному на одно и то же число", "возведенному в квадрат"},
     1, 16, {136, 160, 184, 208}, {385, 401, 385, 305}},
    {"Form3", "Вопрос 2", 33, 171, "Чтобы найти разность арифметической прогрессии, надо:",
     8, 9, 474, 58, {}, 0, nullptr, nullptr,
     {"из первого члена вычесть второй", "второй член разделить на первый",
      "первый член умножить на второй", "из последующего члена вычесть предыдущий"},
     4, 24, {88, 112, 136, 160}, {393, 385, 353, 449}},
    {"Form4", "Вопрос 3", 32, 171, "Укажите формулу n-го члена арифметической прогрессии:",
     8, 9, 537, 64, {}, 0, nullptr, kFormulasPicture,
     {nullptr, nullptr, nullptr, nullptr}, // the rows of the picture
     2, 16, {96, 136, 168, 208}, {25, 25, 25, 25}},
    {"Form5", "Вопрос 4", 34, 173,
     "Какая из последовательностей чисел является арифметической прогрессией?",
     8, 9, 673, 58, {}, 0, nullptr, nullptr,
     {"-1; 1; -1; 1; -1; 1...", "-1; 3; 7; 11; 15; 19...", "-1; -3; -9; -27; -81; -243...",
      "-1; 3; -7; 11; -15; 19..."},
     2, 40, {96, 120, 144, 168}, {233, 217, 257, 257}},
    {"Form6", "Вопрос 5", 30, 169, "Первый член арифметической прогрессии а ; a  ; 4; 8;... равен",
     8, 9, 644, 58, {{{"1", 528, 24, 38}, {"2", 560, 24, 42}}}, 2, nullptr, nullptr,
     {"1", "12", "-4", "-1"},
     3, 24, {88, 112, 136, 160}, {81, 89, 81, 89}},
    {"Form9", "Вопрос 6", 33, 173, "Найдите разность арифметической прогрессии, если а =4;  а =8.",
     8, 9, 572, 58, {{{"3", 80, 56, 49}, {"4", 144, 56, 56}}}, 2, nullptr, nullptr,
     {"-4", "0,5", "6", "4"},
     4, 16, {80, 104, 128, 152}, {81, 89, 81, 89}},
    {"Form10", "Вопрос 7", 33, 171,
     "Найдите четвертый член арифметической прогрессии, если  а  =10; d=-0,1",
     12, 9, 661, 58, {{{"1", 96, 56, 56}}}, 1, nullptr, nullptr,
     {"97", "9,7", "-97", "-9,7"},
     2, 32, {88, 112, 136, 160}, {81, 89, 81, 89}},
    {"Form11", "Вопрос 8", 31, 171,
     "Третий член арифметической прогрессии равен 6, а пятый равен 10. "
     "Найдите первый член этой прогрессии.",
     12, 9, 658, 58, {}, 0, nullptr, nullptr,
     {"1", "-1", "2", "0"},
     3, 24, {88, 112, 136, 160}, {81, 89, 81, 89}},
    {"Form12", "Вопрос 9", 33, 171,
     "Число -15,8 является членом арифметической прогрессии: 8,2; 6,6; ... Его порядковый номер",
     12, 9, 554, 58, {}, 0, nullptr, nullptr,
     {"16", "17", "13", "14"},
     1, 32, {96, 120, 144, 168}, {81, 89, 81, 89}},
    {"Form13", "Вопрос 10", 35, 173,
     "Найдите  в  , если ( в ) - арифметическая прогрессия 4; в  ; 9...",
     12, 9, 476, 58, {{{"к", 136, 24, 9}, {"n", 248, 24, 21}, {"к", 192, 56, 56}}}, 3, nullptr, nullptr,
     {"5,5", "7,5", "8,5", "6,5"},
     4, 32, {88, 112, 136, 160}, {81, 89, 81, 89}},
}};

namespace {

using enum TControlKind;

constexpr const char *kLabelNames[] = {"Label2", "Label3", "Label4"};
constexpr const char *kOptionNames[] = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"};

// The controls of a question window in creation order: the text, the line
// under it or the index labels (created after the text, so each covers the
// spaces it stands on), the picture, the options and Next.
std::vector<TControlDesign> designOf(const TQuestion &q)
{
    std::vector<TControlDesign> controls;
    controls.push_back({.Kind = Label, .Name = "Label1", .Left = q.TextLeft, .Top = q.TextTop,
                        .Width = q.TextWidth, .Height = q.TextHeight, .Caption = q.Text,
                        .FontHeight = -24, .WordWrap = true});
    if (q.Hint)
        controls.push_back({.Kind = Label, .Name = "Label2", .Left = 8, .Top = 104, .Width = 268,
                            .Height = 24, .Caption = q.Hint, .FontHeight = -20});
    for (int i = 0; i < q.IndexCount; ++i)
        controls.push_back({.Kind = Label, .Name = kLabelNames[i], .Left = q.Indices[i].Left,
                            .Top = q.Indices[i].Top, .Width = 6, .Height = 13,
                            .Caption = q.Indices[i].Text});
    if (q.Picture)
        controls.push_back({.Kind = Image, .Name = "Image1", .Left = 40, .Top = 88, .Width = 177,
                            .Height = 145, .Picture = q.Picture});
    for (int i = 0; i < 4; ++i) {
        const bool captioned = q.Options[i] != nullptr;
        controls.push_back({.Kind = RadioButton, .Name = kOptionNames[i], .Left = q.OptionLeft,
                            .Top = q.OptionTops[i], .Width = q.OptionWidths[i], .Height = 17,
                            .Caption = captioned ? q.Options[i] : "",
                            .FontHeight = captioned ? -20 : 0,
                            .FontColor = captioned ? TColor::clBlue : TColor::clWindowText,
                            .TabOrder = i});
    }
    controls.push_back({.Kind = BitBtn, .Name = "BitBtn1", .Left = 592, .Top = 328, .Width = 75,
                        .Height = 25, .Caption = "Далее", .TabOrder = 4,
                        .BitKind = TBitBtnKind::bkOK});
    return controls;
}

// The text as a screen reader reads it: each index right after its letter.
QString spokenText(const TQuestion &q)
{
    QString text = QString::fromUtf8(q.Text);
    std::vector<TQuestion::Index> indices(q.Indices.begin(), q.Indices.begin() + q.IndexCount);
    std::sort(indices.begin(), indices.end(), [](const auto &a, const auto &b) { return a.Letter > b.Letter; });
    for (const TQuestion::Index &index : indices)
        text.insert(index.Letter + 1, QLatin1Char(' ') + QString::fromUtf8(index.Text));
    return text.simplified();
}

// The designs live as long as the program: windows are built from them once.
const TFormDesign &formDesignOf(int number)
{
    static const auto designs = [] {
        struct Built {
            std::vector<TControlDesign> Controls;
            TFormDesign Form;
        };
        std::array<Built, 10> built;
        for (std::size_t i = 0; i < kQuestions.size(); ++i) {
            const TQuestion &q = kQuestions[i];
            built[i].Controls = designOf(q);
            built[i].Form = {q.Name, q.Caption, q.Left, q.Top, 700, 400, built[i].Controls};
        }
        return built;
    }();
    return designs[static_cast<std::size_t>(number - 1)].Form;
}

} // namespace

TQuestionForm::TQuestionForm(TApplication &application, TWindowSet &forms, int number)
    : TForm(application, formDesignOf(number))
    , Forms(forms)
    , m_question(kQuestions[static_cast<std::size_t>(number - 1)])
{
    PlaceIndices();
    RadioButton1->OnClick = [this] { RadioButton1Click(); };
    RadioButton2->OnClick = [this] { RadioButton2Click(); };
    RadioButton3->OnClick = [this] { RadioButton3Click(); };
    RadioButton4->OnClick = [this] { RadioButton4Click(); };
    BitBtn1->OnClick = [this] { BitBtn1Click(); };

    if (m_question.IndexCount > 0)
        Label1->setAccessibleName(spokenText(m_question));
    if (m_question.Picture == kFormulasPicture)
        for (std::size_t i = 0; i < kFormulasSpoken.size(); ++i)
            Options()[i]->setAccessibleName(QString::fromUtf8(kFormulasSpoken[i]));
}

// The designed places of the indices suit the designed face; with the face
// this system draws, each index goes right after its letter, its foot on the
// foot of the letter's line.
void TQuestionForm::PlaceIndices()
{
    for (int i = 0; i < m_question.IndexCount; ++i) {
        const TQuestion::Index &index = m_question.Indices[std::size_t(i)];
        const QRect letter = Label1->CharacterRect(index.Letter);
        if (letter.isNull())
            continue;
        TLabel *label = Control<TLabel>(kLabelNames[i]);
        label->move(Label1->x() + letter.right() + 1, Label1->y() + letter.bottom() + 1 - label->height());
    }
}

// The first choice locks the question; only the correct option, when it is
// the chosen one, raises the score.
void TQuestionForm::OptionClick(int option)
{
    const auto options = Options();
    if (option == m_question.Correct && options[static_cast<std::size_t>(option - 1)]->Checked())
        Increment(Forms.Form7->Label6);
    LockOptions();
}

void TQuestionForm::LockOptions()
{
    for (TRadioButton *each : Options())
        each->SetEnabled(false);
}

void TQuestionForm::BitBtn1Click()
{
    const auto chain = Forms.Questions();
    const auto here = std::find(chain.begin(), chain.end(), this);
    if (here + 1 != chain.end()) {
        Hide();
        (*(here + 1))->Show();
        return;
    }
    // The last question finishes the quiz.
    Hide();
    Forms.Form14->Show();
    HandOverResult(Forms);
    Forms.Form7->Hide();
    ScoreFinal(Forms, TQuizEnd::Finished);
}
