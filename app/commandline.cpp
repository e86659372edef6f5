#include "app/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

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
    // The folder of --teacher is optional, so it comes as the one positional argument.
    const QCommandLineOption teacher(QStringLiteral("teacher"), QString());
    parser.addOptions({help, version, results, summary, csv, xlsx, pdf, teacher});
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
        return refuse(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty() && !(parser.isSet(teacher) && positional.size() == 1))
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(positional.constLast()));
    if (parser.isSet(teacher) && positional.size() == 1 && positional.constFirst().isEmpty())
        return refuse(QStringLiteral("--teacher needs a folder, or none."));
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
            return refuse(QStringLiteral("--%1 needs a folder.").arg(option->names().constFirst()));
    if (parser.isSet(summary) && parser.isSet(results))
        return refuse(QStringLiteral("--summary and --results do not go together."));
    for (const QCommandLineOption *option : {&results, &summary, &xlsx, &pdf})
        if (parser.values(*option).size() > 1)
            return refuse(QStringLiteral("--%1 is given more than once.").arg(option->names().constFirst()));
    for (const QCommandLineOption *option : {&xlsx, &pdf})
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return refuse(QStringLiteral("--%1 needs a file.").arg(option->names().constFirst()));
    for (const QCommandLineOption *option : {&csv, &xlsx, &pdf})
        if (parser.isSet(*option) && !parser.isSet(summary))
            return refuse(QStringLiteral("--%1 goes with --summary DIR.").arg(option->names().constFirst()));
    if (parser.isSet(csv) && (parser.isSet(xlsx) || parser.isSet(pdf)))
        return refuse(QStringLiteral("--csv does not go with --xlsx or --pdf."));
    if (parser.isSet(teacher) && (parser.isSet(results) || parser.isSet(summary)))
        return refuse(QStringLiteral("--teacher goes with no other option."));
    if (parser.isSet(teacher)) {
        line.Action = TCommandLine::TAction::Teacher;
        line.Teacher = positional.value(0);
        return line;
    }
    line.Results = parser.value(results);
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
    return QStringLiteral("Usage: arithquiz [--results DIR]\n"
                          "       arithquiz --summary DIR [--csv | [--xlsx FILE] [--pdf FILE]]\n"
                          "       arithquiz --teacher [DIR]\n"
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
                          "  --teacher [DIR] open the teacher's window on the results in DIR; without\n"
                          "                  DIR, on the folder set as results/folder, or a chosen one\n"
                          "  -h, --help      print this and exit\n"
                          "  -v, --version   print the version and exit\n"
                          "\n"
                          "Qt's own options (-platform, -display, -style, ...) are accepted.\n");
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
