/*
 * Turns the argument list into a TCommandLine holding one action and its values, or an Error
 * action with one translated line saying why. ParseCommandLine() declares the options, parses,
 * runs its checks in a fixed order where the first failure ends the work, then copies the values
 * and picks the action. The later steps rely on the earlier checks, so their order matters. The
 * usage text comes from tables of its own and not from the parser, so an option lives in both
 * places. Nothing here prints, exits or changes the environment: the results go back to the
 * caller.
 */
#include "app/commandline.h"

#include "frame/texts.h"
#include "records/internalcommands.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// An option as it is written on the command line: --results, -h.
QString written(const QString &name)
{
    // One letter takes one dash and a longer name two, so "h" becomes "-h" and "help" becomes
    // "--help".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// What the parser refused, in the program's words (the parser's own are
// English only).
QString parseError(const QCommandLineParser &parser)
{
    // Unknown options come first and only the first of them is named, with its dashes put back by
    // written().
    if (!parser.unknownOptionNames().isEmpty())
        return Say("TCommandLine", "Unknown option '%1'.").arg(written(parser.unknownOptionNames().constFirst()));
    const QString error = parser.errorText();
    // Takes what stands between the first pair of quotes and drops its leading dashes: "Missing
    // value after '--results'." gives "results". Without a match the name is empty.
    const QString name = QRegularExpression(QStringLiteral("'-*([^']*)'")).match(error).captured(1);
    // The kind of error is told by the parser's English wording, and the kind of value by the
    // option's name. A name not listed here, such as "minutes", gets the general "needs a value".
    if (error.startsWith(QLatin1String("Missing value")))
        return (name == QLatin1String("results") || name == QLatin1String("summary") || name == QLatin1String("lesson")
                    ? Say("TCommandLine", "%1 needs a folder.")
                : name == QLatin1String("xlsx") || name == QLatin1String("pdf") || name == QLatin1String("set")
                    ? Say("TCommandLine", "%1 needs a file.")
                    : Say("TCommandLine", "%1 needs a value."))
            .arg(written(name));
    if (error.startsWith(QLatin1String("Unexpected value")))
        return Say("TCommandLine", "%1 takes no value.").arg(written(name));
    // A message that fits neither pattern is shown as the parser worded it.
    return error;
}

// The first of the program's options given more than once, or none.
const QCommandLineOption *repeated(const QCommandLineParser &parser, const QList<const QCommandLineOption *> &options)
{
    // The parser lists a name once for each time it was given, in the spelling used, so duplicates
    // can be counted here.
    const QStringList given = parser.optionNames();
    for (const QCommandLineOption *option : options) {
        // Summed over all spellings of one option: "-h --help" gives 1 for "h" and 1 for "help",
        // so 2, and counts as repeated.
        qsizetype times = 0;
        for (const QString &name : option->names())
            times += given.count(name);
        if (times > 1)
            return option;
    }
    // Null means that no listed option was repeated. Otherwise the result points at the caller's
    // own option and lives as long as that does.
    return nullptr;
}

// Options QGuiApplication and QApplication read themselves; accepted here so
// that they reach Qt, and kept out of the usage.
constexpr const char *kQtValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",   "qmljsdebugger", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "display",       "geometry", "session",       "style",
    "stylesheet",
};
// Apart from the list above because these take no value. Declared with one, "-sync" would swallow
// the argument after it; and a value option declared as a flag would leave "xcb" of "-platform
// xcb" behind as an unexpected argument.
constexpr const char *kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

} // namespace

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's own options come with one dash (-platform xcb).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Here and below, an option with a value name (DIR, FILE, N) takes a value and one without is
    // a flag. The descriptions stay empty because UsageText() writes the help itself.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption results(QLatin1String(NInternalCommand::kResults), QString(), QStringLiteral("DIR"));
    const QCommandLineOption summary(QStringLiteral("summary"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption lesson(QStringLiteral("lesson"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption csv(QStringLiteral("csv"), QString());
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption set(QStringLiteral("set"), QString(), QStringLiteral("FILE"));
    // The folder of --teacher is optional, so it comes as the one positional argument.
    const QCommandLineOption teacher(QStringLiteral("teacher"), QString());
    const QCommandLineOption initResults(QStringLiteral("init-results"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption deliver(QLatin1String(NInternalCommand::kDeliver), QString());
    const QCommandLineOption outbox(QLatin1String(NInternalCommand::kOutbox), QString(), QStringLiteral("DIR"));
    const QCommandLineOption questions(QStringLiteral("questions"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption minutes(QStringLiteral("minutes"), QString(), QStringLiteral("N"));
    const QCommandLineOption check(QStringLiteral("check-questions"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption exportSet(QStringLiteral("export-questions"), QString(), QStringLiteral("DIR"));
    // An option missing from this list is refused as unknown. A new one that may be given only
    // once also belongs in the list passed to repeated() below; --set is left out there because it
    // may come several times.
    parser.addOptions({help, version, results, summary, lesson, csv, xlsx, pdf, set, teacher, initResults, deliver, outbox,
                       questions, minutes, check, exportSet});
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

    // Starts with the action Run, which stays unless something below changes it.
    TCommandLine line;
    // Marks the line as refused and returns a copy of it. Values stored before the refusal stay in
    // it: "--minutes 500" comes back with Minutes at 500, so only Error is to be read then.
    const auto refuse = [&line](const QString &why) {
        line.Action = TCommandLine::TAction::Error;
        line.Error = why;
        return line;
    };
    // parse() only reports failure, where process() would print a message and end the program
    // itself. It takes the first entry for the program's name and skips it.
    if (!parser.parse(arguments))
        return refuse(parseError(parser));
    const QStringList positional = parser.positionalArguments();
    // One bare argument is allowed, and only beside --teacher. The last one is named: "--teacher A
    // B" complains about B.
    if (!positional.isEmpty() && !(parser.isSet(teacher) && positional.size() == 1))
        return refuse(Say("TCommandLine", "Unexpected argument '%1'.").arg(positional.constLast()));
    // An empty argument is not the same as none. Let through, it would leave Teacher empty, which
    // stands for the default folder.
    if (parser.isSet(teacher) && positional.size() == 1 && positional.constFirst().isEmpty())
        return refuse(Say("TCommandLine", "--teacher needs a folder, or none."));
    // Given twice, which one was meant is a guess: neither is taken.
    if (const QCommandLineOption *twice =
            repeated(parser, {&help, &version, &results, &summary, &lesson, &csv, &xlsx, &pdf, &teacher, &initResults,
                              &deliver, &outbox, &questions, &minutes, &check, &exportSet}))
        return refuse(Say("TCommandLine", "%1 is given more than once.").arg(written(twice->names().constLast())));
    // Help goes before the version and before the checks on combinations, so "--help --csv" still
    // prints the usage. Unknown, misplaced or repeated arguments have already been refused by now.
    if (parser.isSet(help)) {
        line.Action = TCommandLine::TAction::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.Action = TCommandLine::TAction::Version;
        return line;
    }
    // Catches "--summary=" and an empty quoted argument. The action is later chosen by whether
    // Summary, Lesson and InitResults are empty, so an empty value let through here would start
    // the quiz instead. isSet() is needed because an option not given also has an empty value.
    for (const QCommandLineOption *option : {&results, &summary, &lesson, &initResults, &outbox, &exportSet})
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return refuse(Say("TCommandLine", "%1 needs a folder.").arg(written(option->names().constFirst())));
    if (parser.isSet(summary) && parser.isSet(results))
        return refuse(Say("TCommandLine", "--summary and --results do not go together."));
    if (parser.isSet(lesson) && parser.isSet(results))
        return refuse(Say("TCommandLine", "--lesson and --results do not go together."));
    // Counts the options that each stand for a way to run the program; none means the quiz itself.
    // "--summary A --deliver" makes 2 and is refused. With at most one left, the order of the
    // tests that set Action at the end cannot change the outcome.
    int actions = 0;
    for (const QCommandLineOption *option :
         {&summary, &lesson, &teacher, &initResults, &deliver, &check, &exportSet})
        actions += parser.isSet(*option) ? 1 : 0;
    if (actions > 1)
        return refuse(Say("TCommandLine", "Only one of --summary, --lesson, --teacher, --init-results, --deliver, "
                                          "--check-questions and --export-questions at a time."));
    if (parser.isSet(outbox) && !parser.isSet(deliver))
        return refuse(Say("TCommandLine", "--outbox goes with --deliver."));
    if (parser.isSet(initResults) && parser.isSet(results))
        return refuse(Say("TCommandLine", "--init-results and --results do not go together."));
    // Also keeps --questions and --check-questions apart, which matters because both are stored in
    // Questions.
    if (actions > 0 && (parser.isSet(questions) || parser.isSet(minutes)))
        return refuse(Say("TCommandLine", "--questions and --minutes go only with the quiz itself, as --results does."));
    // With the tests above for --summary, --lesson and --init-results, this leaves --results to
    // the quiz and --deliver alone.
    if ((parser.isSet(check) || parser.isSet(exportSet) || parser.isSet(teacher)) && parser.isSet(results))
        return refuse(Say("TCommandLine", "--results goes only with the quiz itself and --deliver."));
    if (parser.isSet(minutes)) {
        bool number = false;
        line.Minutes = parser.value(minutes).toInt(&number);
        // 1 and 300 are both accepted. Words, fractions and numbers too large for an int leave the
        // flag false. 0 is refused because Minutes at 0 means that no limit was given.
        if (!number || line.Minutes < 1 || line.Minutes > 300)
            return refuse(Say("TCommandLine", "--minutes needs a whole number of minutes from 1 to 300."));
    }
    // An empty file name would otherwise look the same as an option that was not given once it is
    // stored.
    for (const QCommandLineOption *option : {&xlsx, &pdf, &questions, &check})
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return refuse(Say("TCommandLine", "%1 needs a file.").arg(written(option->names().constFirst())));
    for (const QCommandLineOption *option : {&csv, &xlsx, &pdf})
        if (parser.isSet(*option) && !parser.isSet(summary))
            return refuse(
                Say("TCommandLine", "%1 goes with --summary DIR.").arg(written(option->names().constFirst())));
    // --xlsx and --pdf may stand together, as one run can write both files; only --csv excludes
    // them.
    if (parser.isSet(csv) && (parser.isSet(xlsx) || parser.isSet(pdf)))
        return refuse(Say("TCommandLine", "--csv does not go with --xlsx or --pdf."));
    if (parser.isSet(teacher) && (parser.isSet(results) || parser.isSet(summary)))
        return refuse(Say("TCommandLine", "--teacher goes with no other option."));
    if (parser.isSet(set) && !parser.isSet(summary) && !parser.isSet(teacher))
        return refuse(Say("TCommandLine", "--set goes with --summary DIR or --teacher."));
    // One empty name among several refuses the whole line, so Sets never holds an empty entry.
    for (const QString &file : parser.values(set))
        if (file.isEmpty())
            return refuse(Say("TCommandLine", "%1 needs a file.").arg(written(QStringLiteral("set"))));
    // Filled before the branch for --teacher returns, since both the teacher's window and the
    // summary use it.
    line.Sets = parser.values(set);
    if (parser.isSet(teacher)) {
        line.Action = TCommandLine::TAction::Teacher;
        // Without a bare argument value(0) gives an empty string, so Teacher is empty exactly when
        // no folder was named. The fields filled below belong to options that the checks have
        // already ruled out beside --teacher.
        line.Teacher = positional.value(0);
        return line;
    }
    // Taken from where the program was started, once: the record goes into
    // the same folder however long the quiz runs. The folder itself is not
    // looked at here: on a share that hangs, that alone would freeze the
    // start. The delivery finds a file named as the folder, and says so.
    if (parser.isSet(results))
        line.Results = QFileInfo(parser.value(results)).absoluteFilePath();
    // value() is empty for an option not given, so an empty field means just that. Unlike Results,
    // these folders and files are kept as they were typed.
    line.Summary = parser.value(summary);
    line.Lesson = parser.value(lesson);
    line.Csv = parser.isSet(csv);
    line.Xlsx = parser.value(xlsx);
    line.Pdf = parser.value(pdf);
    line.InitResults = parser.value(initResults);
    line.Outbox = parser.value(outbox);
    // One field serves two options; the checks above let at most one of them through, so no value
    // is lost.
    line.Questions = parser.isSet(check) ? parser.value(check) : parser.value(questions);
    line.Export = parser.value(exportSet);
    // Non-empty means given here, as empty folders were refused above. When no branch fits, the
    // action stays Run: "--results D --minutes 5" starts the quiz with Minutes at 5.
    if (!line.Summary.isEmpty())
        line.Action = TCommandLine::TAction::Summary;
    else if (!line.Lesson.isEmpty())
        line.Action = TCommandLine::TAction::Lesson;
    else if (!line.InitResults.isEmpty())
        line.Action = TCommandLine::TAction::InitResults;
    else if (parser.isSet(deliver))
        line.Action = TCommandLine::TAction::Deliver;
    else if (parser.isSet(check))
        line.Action = TCommandLine::TAction::CheckQuestions;
    else if (parser.isSet(exportSet))
        line.Action = TCommandLine::TAction::ExportQuestions;
    return line;
}

namespace {

// The ways to run the program, and each option with what it does: one text
// each, so that a new option is one more row (and one more translation).
constexpr const char *kSynopsis[] = {
    QT_TRANSLATE_NOOP("TCommandLine", "arithquiz [--results DIR] [--questions FILE] [--minutes N]"),
    QT_TRANSLATE_NOOP("TCommandLine", "arithquiz --check-questions FILE"),
    QT_TRANSLATE_NOOP("TCommandLine", "arithquiz --export-questions DIR"),
    QT_TRANSLATE_NOOP("TCommandLine", "arithquiz --summary DIR [--csv | [--xlsx FILE] [--pdf FILE]] [--set FILE]..."),
    QT_TRANSLATE_NOOP("TCommandLine", "arithquiz --lesson DIR"),
    QT_TRANSLATE_NOOP("TCommandLine", "arithquiz --teacher [DIR] [--set FILE]..."),
    QT_TRANSLATE_NOOP("TCommandLine", "arithquiz --init-results DIR"),
    QT_TRANSLATE_NOOP("TCommandLine", "arithquiz --deliver [--results DIR] [--outbox DIR]"),
};

// Holds source texts only; UsageText() has them translated when it runs, in the context they are
// marked with.
struct TOptionHelp {
    // The left column, value name included. The longest one after translation sets where the right
    // column begins for all rows.
    const char *Option;
    const char *Help; // lines after the first are indented under it
};
// Printed in this order. A row only describes an option; it is accepted only once
// ParseCommandLine() declares it too.
constexpr TOptionHelp kOptionHelp[] = {
    {QT_TRANSLATE_NOOP("TCommandLine", "--results DIR"),
     QT_TRANSLATE_NOOP("TCommandLine", "deliver each pupil's result into the folder DIR, prepared\n"
                                       "with --init-results; without it, the folder set as\n"
                                       "results/folder in /etc/xdg/arithquiz/arithquiz.conf, if any;\n"
                                       "otherwise nothing is kept")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--questions FILE"),
     QT_TRANSLATE_NOOP("TCommandLine",
                       "ask the question set (GIFT) in FILE instead of the built-in ten;\n"
                       "without it, the set named as questions/file in the same file")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--minutes N"),
     QT_TRANSLATE_NOOP("TCommandLine",
                       "the time limit (default: 10 for the built-in ten, one minute\n"
                       "a question for another set; questions/minutes in the settings)")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--check-questions FILE"),
     QT_TRANSLATE_NOOP("TCommandLine",
                       "print every problem of the question set FILE and exit\n"
                       "(status 0 when there is none)")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--export-questions DIR"),
     QT_TRANSLATE_NOOP("TCommandLine",
                       "write the built-in ten into DIR as a GIFT file with its\n"
                       "picture, a start for a set of one's own")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--summary DIR"),
     QT_TRANSLATE_NOOP("TCommandLine", "print the class table of the results in DIR and exit")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--lesson DIR"),
     QT_TRANSLATE_NOOP("TCommandLine", "print today's quizzes in DIR as they go (the question\n"
                                       "reached, the state) once and exit")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--csv"),
     QT_TRANSLATE_NOOP("TCommandLine", "with --summary: print it as CSV (UTF-8) instead")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--xlsx FILE"),
     QT_TRANSLATE_NOOP("TCommandLine",
                       "with --summary: write the class table and the question\n"
                       "analysis into the workbook FILE instead")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--pdf FILE"),
     QT_TRANSLATE_NOOP("TCommandLine", "with --summary: write the class report (A4) into FILE instead")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--set FILE"),
     QT_TRANSLATE_NOOP("TCommandLine",
                       "with --summary or --teacher: a question set (GIFT) the records\n"
                       "were made with, for its key and texts; may be given again")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--teacher [DIR]"),
     QT_TRANSLATE_NOOP("TCommandLine",
                       "open the teacher's window on the results in DIR; without\n"
                       "DIR, on the folder set as results/folder, or a chosen one")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--init-results DIR"),
     QT_TRANSLATE_NOOP("TCommandLine", "prepare DIR as a class results folder and exit")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--deliver"),
     QT_TRANSLATE_NOOP("TCommandLine", "send the results kept on this computer, each to the folder\n"
                                       "it was made for, and exit; with --results DIR, those made\n"
                                       "for a folder that no longer exists go to DIR")},
    {QT_TRANSLATE_NOOP("TCommandLine", "--outbox DIR"),
     QT_TRANSLATE_NOOP("TCommandLine", "with --deliver: the results kept in DIR instead")},
    {QT_TRANSLATE_NOOP("TCommandLine", "-h, --help"), QT_TRANSLATE_NOOP("TCommandLine", "print this and exit")},
    {QT_TRANSLATE_NOOP("TCommandLine", "-v, --version"),
     QT_TRANSLATE_NOOP("TCommandLine", "print the version and exit")},
};

} // namespace

QString UsageText()
{
    // Its length is also the indent of the later ways to run the program: "Usage: " has 7
    // characters, so they start with 7 spaces. A translated word moves them along with it.
    const QString usage = Say("TCommandLine", "Usage:") + QLatin1Char(' ');
    QString text;
    for (const char *way : kSynopsis)
        text += (text.isEmpty() ? usage : QString(usage.size(), u' ')) + Say("TCommandLine", way) + u'\n';
    text +=
        Say("TCommandLine", "A timed classroom quiz on arithmetic progressions (in Russian).") + QStringLiteral("\n\n");
    // The 3 is two spaces before the option and at least one after it. In English the longest
    // options have 22 characters, such as "--check-questions FILE", so the help starts after 25.
    qsizetype column = 0;
    for (const TOptionHelp &each : kOptionHelp)
        column = std::max(column, Say("TCommandLine", each.Option).size() + 3);
    for (const TOptionHelp &each : kOptionHelp) {
        const QString option = QStringLiteral("  ") + Say("TCommandLine", each.Option);
        // Splitting gives at least one line even for an empty text, so first() has something to
        // return. The loop below starts at 1 because that line already stands beside the option.
        const QStringList lines = Say("TCommandLine", each.Help).split(u'\n');
        text += option.leftJustified(column) + lines.first() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QString(column, u' ') + lines[i] + u'\n';
    }
    // The text already ends its last row, so the added line break makes a blank line. The result
    // ends with a line break of its own, as AnswerAtOnce() writes it with fputs(), which adds
    // none.
    return text + u'\n' + Say("TCommandLine", "Qt's own options (-platform, -display, -style, ...) are accepted.")
        + u'\n';
}

QString CommandLineErrorLine(const QString &error)
{
    // The error is a whole sentence with its full stop: "arithquiz: --outbox goes with --deliver.
    // Try 'arithquiz --help'." PrintLine() adds the line break.
    return Say("TCommandLine", "arithquiz: %1 Try 'arithquiz --help'.").arg(error);
}

QByteArray PreferredPlatform(const std::function<QByteArray(const char *)> &env)
{
    // A variable that is set but empty counts as not set, here and in the tests below.
    if (!env("QT_QPA_PLATFORM").isEmpty())
        return {};
    // Either sign of a Wayland session is enough.
    const bool wayland = !env("WAYLAND_DISPLAY").isEmpty() || env("XDG_SESSION_TYPE") == "wayland";
    // Without DISPLAY there is no X server to connect to, so the choice stays with Qt. DISPLAY=:0
    // with WAYLAND_DISPLAY=wayland-0 gives "xcb"; DISPLAY=:0 alone, in a session not marked as
    // Wayland, gives an empty answer.
    if (wayland && !env("DISPLAY").isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}
