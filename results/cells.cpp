/*
 * Turns the values of result records and statistics into the text of table cells, with a dash
 * standing in for figures that are NAN.
 */
#include "results/cells.h"

#include <cmath>

QStringList ClassTableHeader()
{
    return {QStringLiteral("Класс"),  QStringLiteral("Фамилия"), QStringLiteral("Баллы"), QStringLiteral("Окончание"),
            QStringLiteral("Начало"), QStringLiteral("Время"),   QStringLiteral("Машина")};
}

QString MinutesText(int seconds)
{
    // The seconds are padded to two digits: 362 splits into 6 and 2 and shows as "6:02".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString StartText(const QDateTime &started)
{
    return started.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString Figure(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("—");
    return QLocale(QLocale::Russian, QLocale::Russia).toString(value, 'f', decimals);
}

QString Percent(double share)
{
    // NAN is caught before qRound, which has no whole number for it; 0.666 gives "67 %".
    return std::isnan(share) ? QStringLiteral("—") : QStringLiteral("%1 %").arg(qRound(100.0 * share));
}

QString ClassesOf(const std::vector<TFoundRecord> &records)
{
    QStringList classes;
    for (const TFoundRecord &found : records)
        if (!classes.contains(found.Record.Grade))
            classes << found.Record.Grade;
    return classes.join(QStringLiteral(", "));
}
