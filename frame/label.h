// A self-sizing, opaque label (see TLabel).
#pragma once

#include <QLabel>
#include <QTextLayout>
#include <memory>
#include <utility>
#include <vector>

// A label draws its caption itself, laid out once per change of caption,
// font or width:
// - a word-wrapping label keeps its width, breaks lines between words and
//   takes the height of its lines, which lie one font cell apart; a long run
//   of spaces, which in the designs pushes what follows onto a line of its
//   own, ends the line there;
// - any other label is one line: line breaks and other control characters
//   are drawn as spaces, the text is drawn as an isolated left-to-right run
//   (direction controls in it reorder nothing around it), and a text that
//   does not fit before the right edge of the label's parent is cut there
//   with an ellipsis.
// Caption() always holds the text exactly as it was given.
class TLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLabel(QWidget *parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    // The label's own Visible flag; a visible label on a hidden window is
    // still Visible, as on the window (TForm::Visible).
    bool Visible() const { return !isHidden(); }
    void SetVisible(bool visible) { setVisible(visible); }
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool wrap);

    // Takes the size of the text; a word-wrapping label keeps its width.
    void AdjustSize();

    // A number standing before the label of its unit ("10" before "сек."):
    // the unit keeps its place unless the number's text grows into it; then
    // it moves right, so that a space's width stays between the two.
    void SetUnit(TLabel *unit);

    // Where the character at `position` of the caption is drawn, in the
    // label's own coordinates (the full height of its line).
    QRect CharacterRect(int position) const;

    // The text as laid out, line by line: the caption position each line
    // starts at, its top in the label's coordinates, and its text (a line
    // break that ends it, and a one-line label's closing isolate mark and
    // ellipsis, included).
    struct DrawnLine {
        int Start;
        int Top;
        QString Text;
    };
    QList<DrawnLine> DrawnLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Layout();
    int LineStep() const;
    int Room() const;

    void PlaceUnit();

    TLabel *m_unit = nullptr;              // the label of this number's unit, if any
    int m_unitLeft = 0;                    // the unit's place by design
    std::unique_ptr<QTextLayout> m_layout; // the caption as drawn
    int m_offset = 0;                      // drawn position of the caption's first character
    // What m_layout was laid out for: a label is laid out once per change of
    // its caption, font, wrapping or room, however often it is asked.
    struct LaidOutFor {
        QString Caption;
        QFont Font;
        bool Wrap = false;
        int Room = -1;
        bool operator==(const LaidOutFor &) const = default;
    } m_laidOutFor;
    // Layouts this label had lately, the oldest first: a caption that comes
    // back (a counter's digits) is drawn again without being shaped again.
    std::vector<std::pair<LaidOutFor, std::unique_ptr<QTextLayout>>> m_recent;
};
