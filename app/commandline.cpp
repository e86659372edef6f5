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
    const QCommandLineOption initResults(QStringLiteral("init-results"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption deliver(QStringLiteral("deliver"), QString());
    const QCommandLineOption outbox(QStringLiteral("outbox"), QString(), QStringLiteral("DIR"));
    parser.addOptions({help, version, results, summary, csv, xlsx, pdf, initResults, deliver, outbox});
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
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(help)) {
        line.Action = TCommandLine::TAction::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.Action = TCommandLine::TAction::Version;
        return line;
    }
    for (const QCommandLineOption *option : {&results, &summary, &initResults, &outbox})
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return refuse(QStringLiteral("--%1 needs a folder.").arg(option->names().constFirst()));
    if (parser.isSet(summary) && parser.isSet(results))
        return refuse(QStringLiteral("--summary and --results do not go together."));
    const int actions = int(parser.isSet(summary)) + int(parser.isSet(initResults)) + int(parser.isSet(deliver));
    if (actions > 1)
        return refuse(QStringLiteral("Only one of --summary, --init-results and --deliver at a time."));
    if (parser.isSet(outbox) && !parser.isSet(deliver))
        return refuse(QStringLiteral("--outbox goes with --deliver."));
    if (parser.isSet(initResults) && parser.isSet(results))
        return refuse(QStringLiteral("--init-results and --results do not go together."));
    for (const QCommandLineOption *option : {&results, &summary, &xlsx, &pdf, &initResults, &outbox})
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
    line.Results = parser.value(results);
    line.Summary = parser.value(summary);
    line.Csv = parser.isSet(csv);
    line.Xlsx = parser.value(xlsx);
    line.Pdf = parser.value(pdf);
    line.InitResults = parser.value(initResults);
    line.Outbox = parser.value(outbox);
    if (!line.Summary.isEmpty())
        line.Action = TCommandLine::TAction::Summary;
    else if (!line.InitResults.isEmpty())
        line.Action = TCommandLine::TAction::InitResults;
    else if (parser.isSet(deliver))
        line.Action = TCommandLine::TAction::Deliver;
    return line;
}

QString UsageText()
{
    return QStringLiteral("Usage: arithquiz [--results DIR]\n"
                          "       arithquiz --summary DIR [--csv | [--xlsx FILE] [--pdf FILE]]\n"
                          "       arithquiz --init-results DIR\n"
                          "       arithquiz --deliver [--results DIR] [--outbox DIR]\n"
                          "A timed classroom quiz on arithmetic progressions (in Russian).\n"
                          "\n"
                          "  --results DIR   deliver each pupil's result into the folder DIR, prepared\n"
                          "                  with --init-results; without it, the folder set as\n"
                          "                  results/folder in /etc/xdg/arithquiz/arithquiz.conf, if any;\n"
                          "                  otherwise nothing is kept\n"
                          "  --summary DIR   print the class table of the results in DIR and exit\n"
                          "  --csv           with --summary: print it as CSV (UTF-8) instead\n"
                          "  --xlsx FILE     with --summary: write the class table and the question\n"
                          "                  analysis into the workbook FILE instead\n"
                          "  --pdf FILE      with --summary: write the class report (A4) into FILE instead\n"
                          "  --init-results DIR  prepare DIR as a class results folder and exit\n"
                          "  --deliver       send the results kept on this computer to the results\n"
                          "                  folder and exit\n"
                          "  --outbox DIR    with --deliver: the results kept in DIR instead\n"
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
