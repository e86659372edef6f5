/*
 * Turns scores into school marks and reads the thresholds for that from settings. MarkScaleOf
 * accepts the thresholds as a whole or falls back to the defaults as a whole, and MarkOf relies on
 * the falling order it checks.
 */
#include "reports/marks.h"

#include "records/schoolsettings.h"

int TMarkScale::MarkOf(int score, int max) const
{
    if (!On || max <= 0)
        return 0;
    // score / max >= threshold / 100, in whole numbers.
    const auto reaches = [&](int threshold) { return qint64(score) * 100 >= qint64(threshold) * max; };
    // The highest threshold goes first. For 6 of 7 with the defaults, 600 >= 602 fails and 600 >=
    // 497 holds, so the mark is 4.
    if (reaches(Five))
        return 5;
    if (reaches(Four))
        return 4;
    if (reaches(Three))
        return 3;
    return 2;
}

QString TMarkScale::Describe() const
{
    if (!On)
        return QStringLiteral("Отметки не выставляются.");
    return QStringLiteral("Отметки: «5» — от %1 %, «4» — от %2 %, «3» — от %3 % максимума, иначе «2».")
        .arg(Five)
        .arg(Four)
        .arg(Three);
}

TMarkScale MarkScaleOf(const QSettings &settings, QStringList *problems)
{
    TMarkScale scale;
    const QString enabled = settings.value(QStringLiteral("marks/enabled")).toString().trimmed().toLower();
    if (enabled == u"false" || enabled == u"no" || enabled == u"0" || enabled == u"off") {
        scale.On = false;
        return scale;
    }
    // Values go into a copy, so `scale` still holds the defaults if one of them is bad.
    TMarkScale read = scale;
    bool good = true;
    for (auto [key, field] : {std::pair{"marks/5", &read.Five}, {"marks/4", &read.Four}, {"marks/3", &read.Three}}) {
        const QString value = settings.value(QString::fromLatin1(key)).toString().trimmed();
        // A missing or blank key keeps its default and is no problem.
        if (value.isEmpty())
            continue;
        bool number = false;
        const int percent = value.toInt(&number);
        if (!number || percent < 1 || percent > 100) {
            good = false;
            if (problems)
                *problems << QStringLiteral("%1=%2: нужен целый процент от 1 до 100").arg(QString::fromLatin1(key), value);
            continue;
        }
        *field = percent;
    }
    // Tested on the merged values: marks/4=90 alone fails against the default 86. Skipped after a
    // bad number, which has its own line already.
    if (good && !(read.Five > read.Four && read.Four > read.Three)) {
        good = false;
        if (problems)
            *problems << QStringLiteral("marks/5=%1, marks/4=%2, marks/3=%3: пороги должны убывать")
                             .arg(read.Five)
                             .arg(read.Four)
                             .arg(read.Three);
    }
    return good ? read : scale;
}

TMarkScale SchoolMarkScale(QStringList *problems)
{
    return MarkScaleOf(SchoolSettings(), problems);
}
