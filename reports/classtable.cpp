/*
 * Puts records into the table's reading order and formats the values its cells show. Sorting goes
 * through one Russian collator, so class and surname follow the same rules. The formatting
 * functions keep no state and turn a missing figure into a dash instead of a number.
 */
#include "reports/classtable.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

QCollator RussianCollator()
{
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

std::vector<TFoundRecord> SortedForTable(std::vector<TFoundRecord> records)
{
    const QCollator collator = RussianCollator();
    // The collation keys are made once per record and then compared many times. Found points into
    // `records`, which must not grow or shrink until the sort is done.
    struct Keyed {
        QCollatorSortKey Grade;
        QCollatorSortKey Surname;
        TFoundRecord *Found;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(records.size());
    for (TFoundRecord &found : records)
        keyed.push_back({collator.sortKey(found.Record.Grade), collator.sortKey(found.Record.Surname), &found});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (const int c = a.Grade.compare(b.Grade))
            return c < 0;
        if (const int c = a.Surname.compare(b.Surname))
            return c < 0;
        if (a.Found->Record.Started != b.Found->Record.Started)
            return a.Found->Record.Started < b.Found->Record.Started;
        // The file name settles what is still equal, so the order does not depend on how the
        // folder was listed.
        return a.Found->File < b.Found->File;
    });
    std::vector<TFoundRecord> sorted;
    sorted.reserve(records.size());
    // Each pointer occurs once, so each record is moved out once; `records` is the function's own
    // copy.
    for (const Keyed &each : keyed)
        sorted.push_back(std::move(*each.Found));
    return sorted;
}

QString MinutesAndSeconds(int seconds)
{
    // Minutes are not carried into hours: 3725 seconds give "62:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString Percent(int right, int all)
{
    return all ? QStringLiteral("%1%").arg(qRound(100.0 * right / all)) : QStringLiteral("-");
}

const QStringList &ClassTableHeader()
{
    static const QStringList words{QStringLiteral("Класс"),  QStringLiteral("Фамилия"),   QStringLiteral("Баллы"),
                                   QStringLiteral("%"),      QStringLiteral("Отметка"),   QStringLiteral("Окончание"),
                                   QStringLiteral("Начало"), QStringLiteral("Время"),     QStringLiteral("Машина")};
    return words;
}

QString StartText(const QDateTime &started)
{
    return started.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString ClassesOf(const std::vector<TFoundRecord> &records)
{
    QStringList classes;
    // Compares the exact text, unlike the collator, so "7 А" and "7 а" are listed as two classes.
    for (const TFoundRecord &found : records)
        if (!classes.contains(found.Record.Grade))
            classes << found.Record.Grade;
    return classes.join(QStringLiteral(", "));
}

QString Figure(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("—");
    // Half a unit of the last decimal is the limit: with two decimals, -0.004 lies under 0.005 and
    // becomes 0.
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0; // never "-0,00"
    return QLocale(QLocale::Russian, QLocale::Russia).toString(value, 'f', decimals);
}

QString Share(double share)
{
    return std::isnan(share) ? QStringLiteral("—") : QStringLiteral("%1 %").arg(qRound(100.0 * share));
}
