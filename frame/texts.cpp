#include "frame/texts.h"

#include <QLocale>
#include <QTranslator>

namespace {

// Loaded once, on first use, for the locale the process was started in.
const QTranslator &programTexts()
{
    static const QTranslator *const texts = [] {
        auto *translator = new QTranslator; // lives as long as the process
        // Where there is none for the locale's language, the English sources stand.
        const bool found = translator->load(QLocale::system(), QStringLiteral("arithquiz"), QStringLiteral("_"),
                                            QStringLiteral(":/i18n"));
        Q_UNUSED(found);
        return translator;
    }();
    return *texts;
}

} // namespace

QString Say(const char *context, const char *source)
{
    const QString said = programTexts().translate(context, source);
    return said.isEmpty() ? QString::fromUtf8(source) : said;
}

QString SaidLanguage()
{
    return programTexts().language().startsWith(QLatin1String("ru")) ? QStringLiteral("ru") : QStringLiteral("en");
}
