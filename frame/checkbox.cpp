/*
 * Adapts Qt's check box through a toggle handler and its own focus, hit and height rules.
 */
#include "frame/checkbox.h"

TCheckBox::TCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    // Unlike clicked, toggled also fires when SetChecked changes the mark.
    connect(this, &QAbstractButton::toggled, this, [this](bool) {
        if (OnClick)
            OnClick();
    });
}

bool TCheckBox::focusNextPrevChild(bool next)
{
    // Qt calls this when a focused box is disabled; true keeps focus off the next control.
    if (!isEnabled() && hasFocus()) {
        window()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QCheckBox::focusNextPrevChild(next);
}

bool TCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void TCheckBox::FitCaptionHeight()
{
    const int needed = fontMetrics().height() + int(text().count(u'\n')) * fontMetrics().lineSpacing();
    if (needed <= height())
        return;
    // Growing from 17 to 20 at y 10 gives top 9, as 3 / 2 is 1.
    const int top = y() - (needed - height()) / 2;
    setGeometry(x(), top, width(), needed);
}
