#include "frame/edit.h"

#include "frame/convert.h"

#include <QValidator>

namespace {

// Every change of an edit box's text passes here before it is taken (a
// validator may rewrite the text it is given): line and paragraph breaks
// become spaces, a CR LF pair one space, as a single-line box shows them.
class SingleLine : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &text, int &cursor) const override
    {
        qsizetype i = 0;
        for (; i < text.size() && !IsLineBreak(text[i]); ++i) { }
        if (i == text.size())
            return Acceptable;
        const int at = cursor;
        QString line;
        line.reserve(text.size());
        line.append(QStringView(text).left(i));
        for (; i < text.size(); ++i) {
            if (!IsLineBreak(text[i])) {
                line.append(text[i]);
                continue;
            }
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                if (i + 1 < at)
                    --cursor; // the LF taken out stood before the cursor
                ++i;
            }
            line.append(u' ');
        }
        text = line;
        return Acceptable;
    }
};

} // namespace

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(MaxLength);
    setValidator(new SingleLine(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text == m_text)
            return; // an edit that changed nothing, such as pasting nothing
        m_text = text;
        if (OnChange)
            OnChange();
    });
}
