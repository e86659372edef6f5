#include "quiz/questionset.h"

QString PlainText(const TRichText &text)
{
    QString plain;
    for (const TRun &run : text) {
        if (run.Kind == TRun::TKind::Break)
            plain += u'\n';
        else if (run.Kind == TRun::TKind::Text)
            plain += run.Text;
        else
            plain += u' ' + run.Text;
    }
    return plain;
}

QString TQuestionSet::PicturePath(const TSetQuestion &question) const
{
    return question.Picture.isEmpty() ? QString() : Folder + u'/' + question.Picture;
}
