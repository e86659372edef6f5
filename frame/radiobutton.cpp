/*
 * Turns the stock button's toggled signal into a click callback that fires on selection alone, and
 * adjusts the button's focus, hit area and height.
 */
#include "frame/radiobutton.h"

TRadioButton::TRadioButton(QWidget *parent)
    : QRadioButton(parent)
{
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked && OnClick)
            OnClick();
    });
}

bool TRadioButton::focusNextPrevChild(bool next)
{
    if (!isEnabled() && hasFocus()) {
        window()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QRadioButton::focusNextPrevChild(next);
}

bool TRadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void TRadioButton::FitCaptionHeight()
{
    // A caption of two lines (a long option wrapped) takes two.
    const int needed = fontMetrics().height() + int(text().count(u'\n')) * fontMetrics().lineSpacing();
    if (needed <= height())
        return;
    // Half the growth goes above: a box 17 high at y 40 that needs 23 moves to y 37.
    const int top = y() - (needed - height()) / 2;
    setGeometry(x(), top, width(), needed);
}
