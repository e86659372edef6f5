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
constexpr int kNextLeft = 592, kNextTop = 328, kNextWidth = 75, kNextHeight = 25;

} // namespace

const char *TSetWindowDesign::Keep(const QString &text)
{
    Strings.push_back(text.toUtf8());
    return Strings.back().constData();
}

// The text, its scripts (created after it, so each covers the room left for
// it), the picture, the options and Next, as the designed windows hold them.
TSetWindowDesign::TSetWindowDesign(const TSetLayout &layout, int place, int options)
{
    using L = TSetLayout;
    Controls.push_back({.Kind = Label,
                        .Name = "Label1",
                        .Left = layout.TextBox.left(),
                        .Top = layout.TextBox.top(),
                        .Width = layout.TextBox.width(),
                        .Height = std::max(1, layout.TextBox.height()),
                        .Caption = Keep(layout.Text),
                        .FontHeight = L::TextFont,
                        .WordWrap = true});
    for (std::size_t i = 0; i < layout.Scripts.size(); ++i)
        Controls.push_back({.Kind = Label,
                            .Name = Keep(QStringLiteral("Label%1").arg(i + 2)),
                            .Width = 6,
                            .Height = 13,
                            .Caption = Keep(layout.Scripts[i].Text)});
    if (!layout.PictureBox.isNull())
        Controls.push_back({.Kind = Image,
                            .Name = "Image1",
                            .Left = layout.PictureBox.left(),
                            .Top = layout.PictureBox.top(),
                            .Width = layout.PictureBox.width(),
                            .Height = layout.PictureBox.height()});
    for (int i = 0; i < options; ++i) {
        const TSetLayout::TOption &option = layout.Options[std::size_t(i)];
        const bool captioned = !option.Caption.isEmpty();
        Controls.push_back({.Kind = RadioButton,
                            .Name = Keep(QStringLiteral("RadioButton%1").arg(i + 1)),
                            .Left = option.Box.left(),
                            .Top = option.Box.top(),
                            .Width = option.Box.width(),
                            .Height = option.Box.height(),
                            .Caption = Keep(option.Caption),
                            .FontHeight = captioned ? L::OptionFont : 0,
                            .FontColor = captioned ? TColor::clBlue : TColor::clWindowText,
                            .TabOrder = i});
    }
    Controls.push_back({.Kind = BitBtn,
                        .Name = "BitBtn1",
                        .Left = kNextLeft,
                        .Top = kNextTop,
                        .Width = kNextWidth,
                        .Height = kNextHeight,
                        .Caption = "Далее",
                        .TabOrder = options,
                        .BitKind = TBitBtnKind::bkOK});
    Form = {Keep(QStringLiteral("Question%1").arg(place)),
            Keep(QStringLiteral("Вопрос %1").arg(place)),
            kWindowLeft,
            kWindowTop,
            L::ClientWidth,
            L::ClientHeight,
            Controls};
}

TSetQuestionForm::TSetQuestionForm(TApplication &application, TWindowSet &forms, const TSetLayout &layout,
                                   const QImage &picture, int question, int place, std::vector<int> options)
    : TSetWindowDesign(layout, place, int(options.size()))
    , TForm(application, TSetWindowDesign::Form)
    , Forms(forms)
    , m_question(question)
    , m_order(std::move(options))
{
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        TRadioButton *option = Control<TRadioButton>(QStringLiteral("RadioButton%1").arg(i + 1).toLatin1().constData());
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
    if (!layout.Scripts.empty())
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
        const QRect character = Label1->CharacterRect(script.After);
        if (character.isNull())
            continue;
        const int top = script.Super ? character.top() + 1 : character.bottom() + 1 - label->height();
        label->move(Label1->x() + character.right() + 1, Label1->y() + top);
    }
}

void TSetQuestionForm::OptionClick(std::size_t shown)
{
    Forms.Quiz.Choose(m_question, m_order[shown]);
    LockOptions();
}

void TSetQuestionForm::LockOptions()
{
    for (TRadioButton *each : m_options)
        each->SetEnabled(false);
}

void TSetQuestionForm::BitBtn1Click()
{
    NextQuestion(Forms, Forms.SetQuestions, this);
}

void TSetQuestionForm::showEvent(QShowEvent *event)
{
    TForm::showEvent(event);
    Forms.Quiz.QuestionShown(m_question);
}
