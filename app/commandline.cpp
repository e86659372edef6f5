#include "app/commandline.h"

#include "frame/texts.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// An option as it is written on the command line: --results, -h.
QString written(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// What the parser refused, in the program's words (the parser's own are
// English only).
QString parseError(const QCommandLineParser &parser)
{
    if (!parser.unknownOptionNames().isEmpty())
        return Say("TCommandLine", "Unknown option '%1'.").arg(written(parser.unknownOptionNames().constFirst()));
    const QString error = parser.errorText();
    const QString name = QRegularExpression(QStringLiteral("'-*([^']*)'")).match(error).captured(1);
    if (error.startsWith(QLatin1String("Missing value")))
        return (name == QLatin1String("results") || name == QLatin1String("summary")
                    ? Say("TCommandLine", "%1 needs a folder.")
                    : name == QLatin1String("xlsx") || name == QLatin1String("pdf")
                    ? Say("TCommandLine", "%1 needs a file.")
                    : Say("TCommandLine", "%1 needs a value."))
            .arg(written(name));
    if (error.startsWith(QLatin1String("Unexpected value")))
        return Say("TCommandLine", "%1 takes no value.").arg(written(name));
    return error;
}

// The first of the program's options given more than once, or none.
const QCommandLineOption *repeated(const QCommandLineParser &parser, const QList<const QCommandLineOption *> &options)
{
    const QStringList given = parser.optionNames();
    for (const QCommandLineOption *option : options) {
        qsizetype times = 0;
        for (const QString &name : option->names())
            times += given.count(name);
        if (times > 1)
            return option;
    }
    return nullptr;
}

// Options QGuiApplication and QApplication read themselves; accepted here so
// that they reach Qt, and kept out of the usage.
constexpr const char *kQtValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",   "qmljsdebugger", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "display",       "geometry", "session",       "style",
    "stylesheet",
};
constexpr const char *kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

} // namespace

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's own options come with one dash (-platform xcb).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption results(QStringLiteral("results"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption summary(QStringLiteral("summary"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption csv(QStringLiteral("csv"), QString());
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QString(), QStringLiteral("FILE"));
    parser.addOptions({help, version, results, summary, csv, xlsx, pdf});
    for (const char *name : kQtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : kQtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    TCommandLine line;
    const auto refuse = [&line](const QString &why) {
        line.Action = TCommandLine::TAction::Error;
        line.Error = why;
        return line;
    };
    if (!parser.parse(arguments))
        return refuse(parseError(parser));
    if (!parser.positionalArguments().isEmpty())
        return refuse(Say("TCommandLine", "Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
    // Given twice, which one was meant is a guess: neither is taken.
    if (const QCommandLineOption *twice = repeated(parser, {&help, &version, &results, &summary, &csv, &xlsx, &pdf}))
        return refuse(Say("TCommandLine", "%1 is given more than once.").arg(written(twice->names().constLast())));
    if (parser.isSet(help)) {
        line.Action = TCommandLine::TAction::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.Action = TCommandLine::TAction::Version;
        return line;
    }
    for (const QCommandLineOption *option : {&results, &summary})
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return refuse(Say("TCommandLine", "%1 needs a folder.").arg(written(option->names().constFirst())));
    if (parser.isSet(summary) && parser.isSet(results))
        return refuse(Say("TCommandLine", "--summary and --results do not go together."));
    for (const QCommandLineOption *option : {&xlsx, &pdf})
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return refuse(Say("TCommandLine", "%1 needs a file.").arg(written(option->names().constFirst())));
    for (const QCommandLineOption *option : {&csv, &xlsx, &pdf})
        if (parser.isSet(*option) && !parser.isSet(summary))
            return refuse(
                Say("TCommandLine", "%1 goes with --summary DIR.").arg(written(option->names().constFirst())));
    if (parser.isSet(csv) && (parser.isSet(xlsx) || parser.isSet(pdf)))
        return refuse(Say("TCommandLine", "--csv does not go with --xlsx or --pdf."));
    if (parser.isSet(results)) {
        const QFileInfo folder(parser.value(results));
        if (folder.exists() && !folder.isDir())
            return refuse(
                Say("TCommandLine", "--results names %1, which is a file, not a folder.").arg(parser.value(results)));
        // Taken from where the program was started, once: the record goes
        // into the same folder however long the quiz runs.
        line.Results = folder.absoluteFilePath();
    }
    line.Summary = parser.value(summary);
    line.Csv = parser.isSet(csv);
    line.Xlsx = parser.value(xlsx);
    line.Pdf = parser.value(pdf);
    if (!line.Summary.isEmpty())
        line.Action = TCommandLine::TAction::Summary;
    return line;
}

QString UsageText()
{
    return Say("TCommandLine",
               "Usage: arithquiz [--results DIR]\n"
               "       arithquiz --summary DIR [--csv | [--xlsx FILE] [--pdf FILE]]\n"
               "A timed classroom quiz on arithmetic progressions (in Russian).\n"
               "\n"
               "  --results DIR   write each pupil's result into the folder DIR (it must exist);\n"
               "                  without it, the folder set as results/folder in\n"
               "                  /etc/xdg/arithquiz/arithquiz.conf, if any; otherwise nothing\n"
               "                  is written\n"
               "  --summary DIR   print the class table of the results in DIR and exit\n"
               "  --csv           with --summary: print it as CSV (UTF-8) instead\n"
               "  --xlsx FILE     with --summary: write the class table and the question\n"
               "                  analysis into the workbook FILE instead\n"
               "  --pdf FILE      with --summary: write the class report (A4) into FILE instead\n"
               "  -h, --help      print this and exit\n"
               "  -v, --version   print the version and exit\n"
               "\n"
               "Qt's own options (-platform, -display, -style, ...) are accepted.\n");
}

QString CommandLineErrorLine(const QString &error)
{
    return Say("TCommandLine", "arithquiz: %1 Try 'arithquiz --help'.").arg(error);
}

QByteArray PreferredPlatform(const std::function<QByteArray(const char *)> &env)
{
    if (!env("QT_QPA_PLATFORM").isEmpty())
        return {};
    const bool wayland = !env("WAYLAND_DISPLAY").isEmpty() || env("XDG_SESSION_TYPE") == "wayland";
    if (wayland && !env("DISPLAY").isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}
