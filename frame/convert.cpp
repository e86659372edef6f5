#include "frame/convert.h"

#include <QDate>
#include <QLocale>

QString IntToStr(int value)
{
    return QString::number(value);
}

int StrToInt(const QString &text)
{
    return text.toInt();
}

QString DateToStr()
{
    return DateToStr(QDate::currentDate());
}

QString DateToStr(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}
