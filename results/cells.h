// The class table's columns and its cells as text, one place for the words
// the text table, the CSV, the printed report and the workbook share.
#pragma once

#include "results/folder.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

// Класс, Фамилия, Баллы, Окончание, Начало, Время, Машина.
QStringList ClassTableHeader();
// "6:02": minutes and seconds used.
QString MinutesText(int seconds);
// "2026-12-20 12:12", in the record's own offset.
QString StartText(const QDateTime &started);
// A figure with a decimal comma ("0,71"), "—" for NAN.
QString Figure(double value, int decimals = 2);
// "67 %", "—" for NAN.
QString Percent(double share);
// The classes of `records` in the table's order, "7 А, 7 Б".
QString ClassesOf(const std::vector<TFoundRecord> &records);
