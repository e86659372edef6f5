// Where each control of a set's question window goes, from the designed
// windows' measures: the text at the top at the designed font, the picture
// where the designs put it, the options below at the designed pitch, Next in
// its place. The set's windows (quiz/setwindows.h) are built from this, and
// the check before the lesson (quiz/setcheck.h) refuses a question whose
// layout does not fit, so no pupil ever sees a clipped window. Measuring
// takes a QApplication (fonts).
#pragma once

#include "quiz/questionset.h"

#include <QRect>
#include <QSize>
#include <QStringList>

#include <vector>

struct TSetLayout {
    // The designed measures of a question window.
    static constexpr int TextLeft = 8, TextTop = 9, TextWidth = 672;
    // Indices: the designed windows write theirs in the window font (-11),
    // which next to the text's -24 is hard to read; a set's are larger.
    static constexpr int TextFont = -24, OptionFont = -20, ScriptFont = -15;
    static constexpr int FirstRow = 88; // the first option (or the picture) lies no higher
    static constexpr int Gap = 21;      // between the text and what follows it
    static constexpr int OptionLeft = 24, RowOptionLeft = 16, OptionPitch = 24, OptionHeight = 17;
    static constexpr int RowOptionWidth = 25; // an option pointing at a row of the picture
    static constexpr int PictureLeft = 40;
    static constexpr int Bottom = 320; // everything above Next's row
    static constexpr int Right = 684;  // everything left of the window's right margin
    static constexpr int ClientWidth = 700, ClientHeight = 400;

    // A script written after a character of the shown text, over the room left there.
    struct TScript {
        QString Text;
        bool Super = false;
        int After = 0; // position in Text of the character it follows
    };
    struct TOption {
        QString Caption; // as the option button takes it: a & of the text doubled, so that it marks no shortcut
        QRect Box;
    };

    QString Text; // as the text label shows it
    QRect TextBox;
    std::vector<TScript> Scripts;
    // A bold or italic word, drawn over the room left for it in the text.
    struct TStyled {
        QString Text;
        bool Bold = false;
        bool Italic = false;
        int At = 0; // position in Text of the first character of its room
    };
    std::vector<TStyled> Styled;
    QRect PictureBox; // null: no picture; smaller than the picture when it is scaled down to fit
    std::vector<TOption> Options; // option buttons, or check boxes for several right ones
    QRect AnswerBox;              // the edit box of a typed answer; null for options
    static constexpr int AnswerWidth = 305;
    QString Spoken;       // the text as a screen reader reads it
    QStringList Problems; // why it does not fit; empty when it does
};

// `picture`: the size of the question's picture (empty when it has none). A
// picture larger than the room it has is scaled down, keeping its
// proportions.
TSetLayout LayOutSetQuestion(const TSetQuestion &question, QSize picture);
