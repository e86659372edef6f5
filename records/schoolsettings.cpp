#include "records/schoolsettings.h"

#include <QIODevice>

// The settings file read as plain "key=value" lines under "[section]"s, each
// value the whole text after "=" (trimmed; one pair of enclosing double
// quotes taken off). Qt's own INI reading would make a list of a value with
// a comma, so "folder=/srv/results/7 А, 7 Б" would be no folder at all.
namespace {

bool readWholeValues(QIODevice &device, QSettings::SettingsMap &map)
{
    QString section;
    while (!device.atEnd()) {
        const QString line = QString::fromUtf8(device.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        const QString key = line.left(equals).trimmed();
        map.insert(section.isEmpty() ? key : section + u'/' + key, value);
    }
    return true;
}

bool writeNothing(QIODevice &, const QSettings::SettingsMap &)
{
    return false; // the program never writes the school's settings
}

} // namespace

QSettings::Format SchoolSettingsFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readWholeValues, writeNothing);
    return format;
}


QSettings SchoolSettings()
{
    return QSettings(SchoolSettingsFormat(), QSettings::SystemScope, QStringLiteral("arithquiz"),
                     QStringLiteral("arithquiz"));
}
