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
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}
