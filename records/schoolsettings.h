// The school's settings for every machine, /etc/xdg/arithquiz/arithquiz.conf
// (or where XDG_CONFIG_DIRS points): plain "key=value" lines under
// "[section]"s, each value the whole text after "=", so that a folder named
// "7 А, 7 Б" stays one folder. The program only reads it.
#pragma once

#include <QSettings>

QSettings::Format SchoolSettingsFormat();

// The school's settings, read with whole values.
QSettings SchoolSettings();
