// The text and date conversions the handlers use.
#pragma once

#include <QString>

class QDate;

// Decimal text of an integer: no leading zeros, a minus sign when negative.
QString IntToStr(int value);

// Today's local date in the Russian short format, dd.MM.yyyy, whatever the
// machine's locale.
QString DateToStr();
// A date in the Russian short format, dd.MM.yyyy.
QString DateToStr(const QDate &date);

// The mandatory breaks of Unicode's line breaking rules: where a text's line
// ends, whatever shows it.
bool IsLineBreak(QChar c);
