// The school's marks: a score becomes 5, 4, 3 or 2 by the share of the set's
// maximum it reaches, with the thresholds of the school's settings file
// ([marks] 5=86, 4=71, 3=51, in per cent; these are the defaults), or no
// mark at all where the school turns marks off (marks/enabled=false).
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

struct TMarkScale {
    bool On = true;
    int Five = 86, Four = 71, Three = 51; // the least share (per cent of the maximum) for each mark

    // 5, 4, 3 or 2; 0 with marks off or no maximum. A share is compared
    // whole: 6 of 7 is 85.7 %, below 86.
    int MarkOf(int score, int max) const;
    // "5 — от 86 %, 4 — от 71 %, 3 — от 51 %, иначе 2", or that marks are off.
    QString Describe() const;
};

// The scale of `settings` (keys marks/enabled, marks/5, marks/4, marks/3);
// a value that is not a whole per cent from 1 to 100, or thresholds out of
// order, leaves the defaults and a line in `problems`.
TMarkScale MarkScaleOf(const QSettings &settings, QStringList *problems = nullptr);
// The scale of the school's settings file.
TMarkScale SchoolMarkScale(QStringList *problems = nullptr);
