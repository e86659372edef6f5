// A single-line edit box.
#pragma once

#include "frame/keys.h"

#include <QLineEdit>

// A single-line edit box: a line or paragraph break that arrives in the text
// (pasted, dropped, typed or set) becomes a space; the text is otherwise kept
// as typed, up to MaxLength characters.
class TEdit : public QLineEdit {
    Q_OBJECT

public:
    // Far beyond any surname or class, and short enough that every key on the
    // box stays quick and a huge paste costs no more than this much text.
    static constexpr int MaxLength = 10000;

    explicit TEdit(QWidget *parent);

    QString Text() const { return text(); }
    void SetText(const QString &text) { setText(text); }

    TNotifyEvent OnChange; // after every change of the text

private:
    QString m_text; // the text OnChange last saw
};
