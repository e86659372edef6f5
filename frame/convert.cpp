#include "frame/convert.h"

#include <QDate>
#include <QLocale>

QString IntToStr(int value)
{
    return QString::number(value);
}

QString DateToStr()
{
    return DateToStr(QDate::currentDate());
}

QString DateToStr(const QDate &date)
{
    // The program speaks Russian only, so its date is the Russian short form
    // whatever the machine's locale (under C it would read "20 Dec 2026").
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.toString(date, QStringLiteral("dd.MM.yyyy"));
}

bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}
