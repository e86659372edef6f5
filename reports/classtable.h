// The class table: the records of a folder in the order the teacher reads
// them (class, surname, start time), each cell as the table shows it, and the
// share of right answers per question.
#pragma once

#include "reports/folder.h"

#include <QString>
#include <QStringList>

#include <QCollator>

#include <vector>

// Sorted by class and surname (Russian order, numbers by value: "5 Б" before
// "10 А", case ignored), then start time, then file name.
std::vector<TFoundRecord> SortedForTable(std::vector<TFoundRecord> records);

// Russian order, numbers by value ("5 Б" before "10 А"), case ignored: how
// the class table, its filter and the window's list of classes sort.
QCollator RussianCollator();

// Класс, Фамилия, Баллы, %, Отметка, Окончание, Начало, Время, Машина.
const QStringList &ClassTableHeader();
// "6:02": minutes and seconds.
QString MinutesAndSeconds(int seconds);
// "20.12.2026 12:12", in the record's own offset.
QString StartText(const QDateTime &started);
// The classes of `records` in their order, "7 А, 7 Б".
QString ClassesOf(const std::vector<TFoundRecord> &records);
// A figure with a decimal comma ("0,71"); "—" for NAN.
QString Figure(double value, int decimals = 2);
// A share as "67 %"; "—" for NAN.
QString Share(double share);
// "75%" of `all`, rounded half away from zero; "-" when there are none.
QString Percent(int right, int all);
