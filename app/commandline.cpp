#include "app/commandline.h"

#include "frame/texts.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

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
        return refuse(parseError(parser));
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty() && !(parser.isSet(teacher) && positional.size() == 1))
        return refuse(Say("TCommandLine", "Unexpected argument '%1'.").arg(positional.constLast()));
    if (parser.isSet(teacher) && positional.size() == 1 && positional.constFirst().isEmpty())
        return refuse(Say("TCommandLine", "--teacher needs a folder, or none."));
    // Given twice, which one was meant is a guess: neither is taken.
    if (const QCommandLineOption *twice =
            repeated(parser, {&help, &version, &results, &summary, &csv, &xlsx, &pdf, &teacher}))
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
    if (parser.isSet(teacher) && (parser.isSet(results) || parser.isSet(summary)))
        return refuse(Say("TCommandLine", "--teacher goes with no other option."));
    if (parser.isSet(teacher)) {
        line.Action = TCommandLine::TAction::Teacher;
        line.Teacher = positional.value(0);
        return line;
    }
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

namespace {

// The ways to run the program, and each option with what it does: one text
// each, so that a new option is one more row (and one more translation).
constexpr const char *kSynopsis[] = {
    QT_TRANSLATE_NOOP("TCommandLine", "arithquiz [--results DIR]"),
    QT_TRANSLATE_NOOP("TCommandLine", "arithquiz --summary DIR [--csv | [--xlsx FILE] [--pdf FILE]]"),
    QT_TRANSLATE_NOOP("TCommandLine", "arithquiz --teacher [DIR]"),
};

struct TOptionHelp {
    const char *Option;
    const char *Help; // lines after the first are indented under it
};
constexpr TOptionHelp kOptionHelp[] = {
    {QT_TRANSLATE_NOOP("TCommandLine", "--results DIR"),
     QT_TRANSLATE_NOOP("TCommandLine",
                       "write each pupil's result into the folder DIR (it must exist);\n"
                       "without it, the folder set as results/folder in\n"
                       "/etc/xdg/arithquiz/arithquiz.conf, if any; otherwise nothing\n"
                       "is written")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--summary DIR"),
     QT_TRANSLATE_NOOP("TCommandLine", "print the class table of the results in DIR and exit")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--csv"),
     QT_TRANSLATE_NOOP("TCommandLine", "with --summary: print it as CSV (UTF-8) instead")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--xlsx FILE"),
     QT_TRANSLATE_NOOP("TCommandLine",
                       "with --summary: write the class table and the question\n"
                       "analysis into the workbook FILE instead")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--pdf FILE"),
     QT_TRANSLATE_NOOP("TCommandLine", "with --summary: write the class report (A4) into FILE instead")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--teacher [DIR]"),
     QT_TRANSLATE_NOOP("TCommandLine",
                       "open the teacher's window on the results in DIR; without\n"
                       "DIR, on the folder set as results/folder, or a chosen one")},
    {QT_TRANSLATE_NOOP("TCommandLine", "-h, --help"), QT_TRANSLATE_NOOP("TCommandLine", "print this and exit")},
    {QT_TRANSLATE_NOOP("TCommandLine", "-v, --version"),
     QT_TRANSLATE_NOOP("TCommandLine", "print the version and exit")},
};

} // namespace

QString UsageText()
{
    const QString usage = Say("TCommandLine", "Usage:") + QLatin1Char(' ');
    QString text;
    for (const char *way : kSynopsis)
        text += (text.isEmpty() ? usage : QString(usage.size(), u' ')) + Say("TCommandLine", way) + u'\n';
    text +=
        Say("TCommandLine", "A timed classroom quiz on arithmetic progressions (in Russian).") + QStringLiteral("\n\n");
    qsizetype column = 0;
    for (const TOptionHelp &each : kOptionHelp)
        column = std::max(column, Say("TCommandLine", each.Option).size() + 3);
    for (const TOptionHelp &each : kOptionHelp) {
        const QString option = QStringLiteral("  ") + Say("TCommandLine", each.Option);
        const QStringList lines = Say("TCommandLine", each.Help).split(u'\n');
        text += option.leftJustified(column) + lines.first() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QString(column, u' ') + lines[i] + u'\n';
    }
    return text + u'\n' + Say("TCommandLine", "Qt's own options (-platform, -display, -style, ...) are accepted.")
        + u'\n';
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
