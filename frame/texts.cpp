#include "frame/texts.h"

#include <QLocale>
#include <QTranslator>

namespace {

QTranslator &programTexts()
{
    static QTranslator texts; // read-only once loaded, for as long as the process lives
    return texts;
}

} // namespace

void LoadProgramTexts(const QString &name)
{
    // Where there is none for the locale's language, the English sources stand.
    const bool found = programTexts().load(QLocale::system(), name, QStringLiteral("_"), QStringLiteral(":/i18n"));
    Q_UNUSED(found);
}

QString Say(const char *context, const char *source)
{
    const QString said = programTexts().translate(context, source);
    return said.isEmpty() ? QString::fromUtf8(source) : said;
}
