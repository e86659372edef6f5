// A check box: one of several options a pupil may tick together. OnClick
// fires on every change of its mark, by mouse or keyboard; the whole box
// takes a click, and a disabled box keeps its mark.
#pragma once

#include "frame/keys.h"

#include <QCheckBox>

class TCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit TCheckBox(QWidget *parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
    bool Enabled() const { return isEnabled(); }
    // The focus a disabled box had goes to the window, as an option's does.
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    // Grows the box, about its middle, to the height of its caption's line.
    void FitCaptionHeight();

    TNotifyEvent OnClick; // after every change of the mark

protected:
    bool hitButton(const QPoint &pos) const override;
    bool focusNextPrevChild(bool next) override;
};
