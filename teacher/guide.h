// The teacher's guide inside the teacher's window: the pages are compiled
// into the program (qrc:/guide/, written from doc/guide/ at build time), so
// the guide reads offline with nothing else installed. Each part of a window
// names the place of the guide that explains it (SetGuidePlace); F1 opens the
// guide there, the menu "Справка" at its start, and a context-menu entry
// (AddGuideEntry) at the place it names.
#pragma once

#include <QString>
#include <QUrl>

class QMainWindow;
class QWidget;

// "window.md#flags": a page of doc/guide/ and, after '#', a place on it.
void SetGuidePlace(QWidget *widget, const QString &place);
// The place named by the widget or the nearest of its parents (for a tab
// widget, by the tab shown); empty when none names one.
QString GuidePlaceOf(const QWidget *widget);
// qrc:/guide/PAGE.html#PLACE for "PAGE.md#PLACE" (the start for an empty one).
QUrl GuideUrl(const QString &place);

// The menu "Справка" of `window`: "Руководство учителя" (the guide's start)
// and "Справка к этому месту" (F1: the place of the part with the keyboard focus).
void AddGuideMenu(QMainWindow *window);
// An entry `text` in the widget's context menu that opens the guide at `place`
// (the action's data).
void AddGuideEntry(QWidget *widget, const QString &text, const QString &place);

// The guide's window of `owner` (one for each window), opened at `place`.
void OpenGuide(QWidget *owner, const QString &place);
