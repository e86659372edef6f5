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
    const QCommandLineOption questions(QStringLiteral("questions"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption minutes(QStringLiteral("minutes"), QString(), QStringLiteral("N"));
    const QCommandLineOption check(QStringLiteral("check-questions"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption exportSet(QStringLiteral("export-questions"), QString(), QStringLiteral("DIR"));
    parser.addOptions({help, version, results, summary, csv, questions, minutes, check, exportSet});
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
    for (const QCommandLineOption *option : {&results, &summary, &exportSet})
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return refuse(QStringLiteral("--%1 needs a folder.").arg(option->names().constFirst()));
    for (const QCommandLineOption *option : {&questions, &check})
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return refuse(QStringLiteral("--%1 needs a file.").arg(option->names().constFirst()));
    for (const QCommandLineOption *option : {&questions, &minutes, &check, &exportSet})
        if (parser.values(*option).size() > 1)
            return refuse(QStringLiteral("--%1 is given twice.").arg(option->names().constFirst()));
    int given = 0;
    for (const QCommandLineOption *option : {&summary, &check, &exportSet})
        given += parser.isSet(*option) ? 1 : 0;
    if (given > 1)
        return refuse(QStringLiteral("--summary, --check-questions and --export-questions do not go together."));
    if ((parser.isSet(check) || parser.isSet(exportSet))
        && (parser.isSet(results) || parser.isSet(questions) || parser.isSet(minutes)))
        return refuse(QStringLiteral("--check-questions and --export-questions take no other option."));
    if (parser.isSet(minutes)) {
        bool number = false;
        line.Minutes = parser.value(minutes).toInt(&number);
        if (!number || line.Minutes < 1 || line.Minutes > 300)
            return refuse(QStringLiteral("--minutes needs a whole number of minutes from 1 to 300."));
    }
    if (parser.isSet(summary) && (parser.isSet(results) || parser.isSet(questions) || parser.isSet(minutes)))
        return refuse(QStringLiteral("--summary and --results do not go together."));
    if (parser.isSet(csv) && !parser.isSet(summary))
        return refuse(QStringLiteral("--csv goes with --summary DIR."));
    line.Results = parser.value(results);
    line.Summary = parser.value(summary);
    line.Csv = parser.isSet(csv);
    line.Questions = parser.isSet(check) ? parser.value(check) : parser.value(questions);
    line.Export = parser.value(exportSet);
    if (!line.Summary.isEmpty())
        line.Action = TCommandLine::TAction::Summary;
    else if (parser.isSet(check))
        line.Action = TCommandLine::TAction::CheckQuestions;
    else if (parser.isSet(exportSet))
        line.Action = TCommandLine::TAction::ExportQuestions;
    return line;
}

QString UsageText()
{
    return QStringLiteral("Usage: arithquiz [--results DIR] [--questions FILE] [--minutes N]\n"
                          "       arithquiz --summary DIR [--csv]\n"
                          "       arithquiz --check-questions FILE\n"
                          "       arithquiz --export-questions DIR\n"
                          "A timed classroom quiz on arithmetic progressions (in Russian).\n"
                          "\n"
                          "  --results DIR   write each pupil's result into the folder DIR (it must exist);\n"
                          "                  without it, the folder set as results/folder in\n"
                          "                  /etc/xdg/arithquiz/arithquiz.conf, if any; otherwise nothing\n"
                          "                  is written\n"
                          "  --questions FILE  the question set (GIFT) to ask instead of the built-in ten;\n"
                          "                  without it, questions/file in the same settings file\n"
                          "  --minutes N     the time limit (default: 10 for the built-in ten, one minute\n"
                          "                  a question for another set; questions/minutes in the settings)\n"
                          "  --check-questions FILE  print every problem of the question set FILE and exit\n"
                          "                  (status 0 when there is none)\n"
                          "  --export-questions DIR  write the built-in ten into DIR as a GIFT file with\n"
                          "                  its picture, a start for a set of one's own\n"
                          "  --summary DIR   print the class table of the results in DIR and exit\n"
                          "  --csv           with --summary: print it as CSV (UTF-8) instead\n"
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
