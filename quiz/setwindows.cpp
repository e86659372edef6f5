/*
 * Turns a computed layout into the control table of one question window, then connects the live
 * controls to the quiz model. The table and its strings sit in the first base class, so they are
 * complete before TForm is built from them. The constructor and PlaceScripts then find the
 * controls by name, so the names made in both places must agree. A radio button's choice reaches
 * the model at the click, while ticks and typed text wait for Next. The enabled or read-only state
 * of the controls also records whether the answer has been given.
 */
#include "quiz/setwindows.h"

#include "frame/application.h"

#include "quiz/clock.h"
#include "quiz/result.h"
#include "quiz/windowset.h"

#include <algorithm>

namespace {

using enum TControlKind;

// Where a window of the chain stands on the screen, as most designed ones do.
constexpr int kWindowLeft = 33, kWindowTop = 171;
// Next's row starts at 328, below the 320 where the layout's room ends.
constexpr int kNextLeft = 592, kNextTop = 328, kNextWidth = 75, kNextHeight = 25;

} // namespace

// The tables hold bare pointers, so the bytes must stay put: push_back on a deque leaves the
// elements already there in place, and pointers handed out earlier remain good as long as the
// design lives.
const char *TSetWindowDesign::Keep(const QString &text)
{
    Strings.push_back(text.toUtf8());
    return Strings.back().constData();
}

// The text, its scripts (created after it, so each covers the room left for
// it), the picture, the options and Next, as the designed windows hold them.
TSetWindowDesign::TSetWindowDesign(const TSetLayout &layout, int place, int options, TQuestionKind kind)
{
    using L = TSetLayout;
    // A text box without height still gets a label one pixel high, as Label1 is looked up by name
    // and the scripts are placed from it.
    Controls.push_back({.Kind = Label,
                        .Name = "Label1",
                        .Left = layout.TextBox.left(),
                        .Top = layout.TextBox.top(),
                        .Width = layout.TextBox.width(),
                        .Height = std::max(1, layout.TextBox.height()),
                        .Caption = Keep(layout.Text),
                        .FontHeight = L::TextFont,
                        .WordWrap = true});
    // No position yet: it depends on where the text label draws the character, which PlaceScripts
    // can ask only once the form exists.
    for (std::size_t i = 0; i < layout.Scripts.size(); ++i)
        Controls.push_back({.Kind = Label,
                            .Name = Keep(QStringLiteral("Label%1").arg(i + 2)),
                            .Width = 6,
                            .Height = 13,
                            .Caption = Keep(layout.Scripts[i].Text),
                            .FontHeight = L::ScriptFont});
    // Numbering goes on after the scripts: with two scripts (Label2, Label3) the first styled word
    // is Label4. PlaceScripts repeats this sum.
    for (std::size_t i = 0; i < layout.Styled.size(); ++i)
        Controls.push_back({.Kind = Label,
                            .Name = Keep(QStringLiteral("Label%1").arg(i + 2 + layout.Scripts.size())),
                            .Width = 6,
                            .Height = 13,
                            .Caption = Keep(layout.Styled[i].Text),
                            .FontHeight = L::TextFont});
    // The box may be smaller than the picture, so the image stretches to it. The form's
    // constructor expects Image1 whenever it gets a picture, so the layout must have been made
    // with that picture's size.
    if (!layout.PictureBox.isNull())
        Controls.push_back({.Kind = Image,
                            .Name = "Image1",
                            .Left = layout.PictureBox.left(),
                            .Top = layout.PictureBox.top(),
                            .Width = layout.PictureBox.width(),
                            .Height = layout.PictureBox.height(),
                            .Stretch = true});
    if (!layout.AnswerBox.isNull()) {
        // A typed answer has no buttons: this skips the option loop below.
        options = 0;
        Controls.push_back({.Kind = Edit,
                            .Name = "Edit1",
                            .Left = layout.AnswerBox.left(),
                            .Top = layout.AnswerBox.top(),
                            .Width = layout.AnswerBox.width(),
                            .Height = layout.AnswerBox.height(),
                            .FontHeight = L::OptionFont,
                            .FontColor = TColor::clBlue,
                            .TabOrder = 0});
    }
    const bool boxes = kind == TQuestionKind::Several;
    for (int i = 0; i < options; ++i) {
        // The caller must not ask for more options than the layout has boxes for.
        const TSetLayout::TOption &option = layout.Options[std::size_t(i)];
        // An option without a caption only points at a row of the picture, so it gets no text font
        // or colour of its own.
        const bool captioned = !option.Caption.isEmpty();
        Controls.push_back({.Kind = boxes ? CheckBox : RadioButton,
                            .Name = Keep((boxes ? QStringLiteral("CheckBox%1") : QStringLiteral("RadioButton%1")).arg(i + 1)),
                            .Left = option.Box.left(),
                            .Top = option.Box.top(),
                            .Width = option.Box.width(),
                            .Height = option.Box.height(),
                            .Caption = Keep(option.Caption),
                            .FontHeight = captioned ? L::OptionFont : 0,
                            .FontColor = captioned ? TColor::clBlue : TColor::clWindowText,
                            .TabOrder = i});
    }
    // Next comes last in the tab order: with four options (0 to 3) it takes 4, after an edit box
    // 1.
    Controls.push_back({.Kind = BitBtn,
                        .Name = "BitBtn1",
                        .Left = kNextLeft,
                        .Top = kNextTop,
                        .Width = kNextWidth,
                        .Height = kNextHeight,
                        .Caption = "Далее",
                        .TabOrder = layout.AnswerBox.isNull() ? options : 1,
                        .BitKind = TBitBtnKind::bkOK});
    // Made last, when Controls is complete: a later push_back could move its elements.
    Form = {Keep(QStringLiteral("Question%1").arg(place)),
            Keep(QStringLiteral("Вопрос %1").arg(place)),
            kWindowLeft,
            kWindowTop,
            L::ClientWidth,
            L::ClientHeight,
            Controls};
}

// The base classes are built before the members, so options.size() is read before the vector is
// moved into m_order. The body must therefore use m_order, as `options` has been emptied by then.
TSetQuestionForm::TSetQuestionForm(TApplication &application, TWindowSet &forms, const TSetLayout &layout,
                                   const QImage &picture, int question, int place, std::vector<int> options,
                                   TQuestionKind kind)
    : TSetWindowDesign(layout, place, int(options.size()), kind)
    , TForm(application, TSetWindowDesign::Form)
    , Forms(forms)
    , m_question(question)
    , m_order(std::move(options))
{
    if (!layout.AnswerBox.isNull()) {
        m_answer = Control<TEdit>("Edit1");
        m_answer->setMaxLength(kMaxTypedAnswer);
        m_answer->setAccessibleName(kind == TQuestionKind::Number ? QStringLiteral("Ответ: число")
                                                                  : QStringLiteral("Ответ"));
    }
    for (std::size_t i = 0; kind == TQuestionKind::Several && i < m_order.size(); ++i)
        m_boxes.push_back(Control<TCheckBox>(QStringLiteral("CheckBox%1").arg(i + 1).toLatin1().constData()));
    // Runs for each kind but Several, so a typed answer must come with an empty order: its table
    // has no radio buttons to find.
    for (std::size_t i = 0; kind != TQuestionKind::Several && i < m_order.size(); ++i) {
        TRadioButton *option = Control<TRadioButton>(QStringLiteral("RadioButton%1").arg(i + 1).toLatin1().constData());
        // `i` is the place shown, captured by value; OptionClick turns it into the set's number.
        option->OnClick = [this, i] { OptionClick(i); };
        if (option->Caption().isEmpty())
            option->setAccessibleName(QStringLiteral("Строка %1 картинки").arg(i + 1));
        m_options.push_back(option);
    }
    if (!picture.isNull()) {
        TJPEGImage image;
        image.SetImage(picture);
        Control<TImage>("Image1")->SetPicture(std::move(image));
    }
    PlaceScripts(layout);
    // The shown text has gaps where scripts and styled words are drawn over it, so a screen reader
    // is given the full wording instead.
    if (!layout.Scripts.empty() || !layout.Styled.empty())
        Label1->setAccessibleName(layout.Spoken);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
}

// Each script right after its character: a subscript's foot on the foot of
// the line, a superscript's top at the top of the line.
void TSetQuestionForm::PlaceScripts(const TSetLayout &layout)
{
    for (std::size_t i = 0; i < layout.Scripts.size(); ++i) {
        const TSetLayout::TScript &script = layout.Scripts[i];
        TLabel *label = Control<TLabel>(QStringLiteral("Label%1").arg(i + 2).toLatin1().constData());
        // The rectangle is relative to Label1, hence its x and y are added below. Without one the
        // script stays where it was created.
        const QRect character = Label1->CharacterRect(script.After);
        if (character.isNull())
            continue;
        // QRect's bottom() is the last row inside: for a line of rows 0 to 28 and a script 18
        // high, a subscript starts at 28 + 1 - 18 = 11 and ends on row 28. In the same way right()
        // + 1 is the first column after the character.
        const int top = script.Super ? character.top() + 1 : character.bottom() + 1 - label->height();
        label->move(Label1->x() + character.right() + 1, Label1->y() + top);
    }
    // Each bold or italic word over the start of its room, on its line.
    for (std::size_t i = 0; i < layout.Styled.size(); ++i) {
        const TSetLayout::TStyled &word = layout.Styled[i];
        TLabel *label =
            Control<TLabel>(QStringLiteral("Label%1").arg(i + 2 + layout.Scripts.size()).toLatin1().constData());
        // The face is known only now, and it changes the width, so the label is sized again after
        // the font is set.
        QFont font = label->font();
        font.setBold(word.Bold);
        font.setItalic(word.Italic);
        label->setFont(font);
        label->AdjustSize();
        const QRect character = Label1->CharacterRect(word.At);
        if (character.isNull())
            continue;
        label->move(Label1->x() + character.left(), Label1->y() + character.top());
    }
}

// With the order {3, 1, 2}, a click on the first button gives the model option 3. Locking follows
// at once, so a second click cannot replace the choice.
void TSetQuestionForm::OptionClick(std::size_t shown)
{
    Forms.Quiz.Choose(m_question, m_order[shown]);
    LockOptions();
}

// Works for each kind of question, since the controls a window lacks are an empty list or a null
// pointer, and may be called again without effect. It gives the model nothing: ticks or text not
// yet handed over with Next stay out of the answer.
void TSetQuestionForm::LockOptions()
{
    for (TRadioButton *each : m_options)
        each->SetEnabled(false);
    for (TCheckBox *each : m_boxes)
        each->SetEnabled(false);
    if (m_answer)
        m_answer->setReadOnly(true);
}

// What is ticked or typed is the answer once Next is pressed.
void TSetQuestionForm::BitBtn1Click()
{
    // Read-only means already given or locked from outside; either way Next only moves on.
    if (m_answer && !m_answer->isReadOnly()) {
        Forms.Quiz.Type(m_question, m_answer->Text());
        m_answer->setReadOnly(true);
    }
    // The boxes are locked together, so the first one speaks for all.
    if (!m_boxes.empty() && m_boxes.front()->isEnabled()) {
        // Holds the set's numbers in the order shown: {3, 1, 2} with the first two ticked gives
        // {3, 1}. With nothing ticked the empty list is still given.
        std::vector<int> ticked;
        for (std::size_t i = 0; i < m_boxes.size(); ++i)
            if (m_boxes[i]->Checked())
                ticked.push_back(m_order[i]);
        Forms.Quiz.ChooseSeveral(m_question, std::move(ticked));
        for (TCheckBox *each : m_boxes)
            each->SetEnabled(false);
    }
    // Comes after the answer is stored, because on the last question this step ends the quiz.
    NextQuestion(Forms, Forms.SetQuestions, this);
}

// Qt calls this at each showing, so the model can hear of the same question more than once.
void TSetQuestionForm::showEvent(QShowEvent *event)
{
    TForm::showEvent(event);
    Forms.Quiz.QuestionShown(m_question);
}
