// An option: OnClick fires exactly when it becomes the chosen one, by mouse
// or keyboard, never for the option that is cleared; the whole box takes a
// click, and a disabled option keeps its mark.
#pragma once

#include "frame/keys.h"

#include <QRadioButton>

class TRadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit TRadioButton(QWidget *parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
    bool Enabled() const { return isEnabled(); }
    // A disabled option keeps its mark; the focus it had goes to the window,
    // however it is disabled (here or through QWidget::setEnabled).
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    // Grows the box, about its middle, to the height of its caption's line,
    // so that a large caption is not cut off.
    void FitCaptionHeight();

    TNotifyEvent OnClick; // exactly when the option becomes the chosen one

protected:
    // The whole box takes a click, not only the circle and the caption.
    bool hitButton(const QPoint &pos) const override;
    // Qt passes the focus of a widget being disabled on to the next one in
    // the chain; an option passes it to its window instead.
    bool focusNextPrevChild(bool next) override;
};
