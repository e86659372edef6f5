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
