// Russian plural forms of the counts the windows name: questions and minutes,
// and the rules text of the registration window, which names both.
#pragma once

#include <QString>

// The form of a noun after the number n: `one` after 1, 21, 31, ... (not 11),
// `few` after 2 to 4, 22 to 24, ... (not 12 to 14), `many` after the rest.
QString PluralForm(int n, const char *one, const char *few, const char *many);

// "1 вопрос", "3 вопроса", "10 вопросов".
QString QuestionCount(int n);
// As after "за": "1 минуту", "3 минуты", "5 минут".
QString MinutesAccusative(int n);

// The registration window's rules text for a set of `questions` questions and
// a limit of `minutes` minutes; with 10 and 10, the designed text exactly.
QString RulesText(int questions, int minutes);
