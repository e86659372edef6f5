// The command line, read before any window exists, and the choice of the
// window system from the environment a desktop session sets.
#include "app/commandline.h"
#include "app/singleinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <future>
#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// addColumn and QFETCH carry values through Qt's meta-type system, so the nested enum is made
// known to it. The macro has to stand at global scope, before the first column of this type.
Q_DECLARE_METATYPE(TCommandLine::TAction)

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs each private slot as a test and pairs NAME with NAME_data by name alone: the
    // data slot fills a table, then the test runs once per row. Renaming one of a pair without the
    // other leaves QFETCH without its columns. The tests run in the order declared here.
    void parse_data();
    void parse();
    void teacher_data();
    void teacher();
    void summaryFiles_data();
    void summaryFiles();
    void sets_data();
    void sets();
    void reportSets_data();
    void reportSets();
    void platform_data();
    void platform();
    void displayKey_data();
    void displayKey();
    void secondStartBringsTheFirstForward();
    void silentHolderIsGivenUpInTime_data();
    void silentHolderIsGivenUpInTime();
};

// Each row streams its values in the order of the columns, and their types must match. Rows that
// expect Error still give empty texts and false for the rest, since parse() compares every field
// on every row: a refused command line must not leave half-read values behind.
void TestCommandLine::parse_data()
{
    using A = TCommandLine::TAction;
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("csv");
    // An empty text means no argument at all; parse() treats it apart from the other rows.
    QTest::addRow("nothing") << "" << A::Run << "" << "" << false;
    QTest::addRow("--help") << "--help" << A::Help << "" << "" << false;
    QTest::addRow("-h") << "-h" << A::Help << "" << "" << false;
    QTest::addRow("--version") << "--version" << A::Version << "" << "" << false;
    QTest::addRow("-v") << "-v" << A::Version << "" << "" << false;
    // The folder may follow as the next argument or after an equals sign; this row and the next
    // hold both spellings to the same result.
    QTest::addRow("--results DIR") << "--results /srv/results" << A::Run << "/srv/results" << "" << false;
    QTest::addRow("--results=DIR") << "--results=/srv/r" << A::Run << "/srv/r" << "" << false;
    QTest::addRow("--summary DIR") << "--summary /srv/r" << A::Summary << "" << "/srv/r" << false;
    QTest::addRow("--summary DIR --csv") << "--summary /srv/r --csv" << A::Summary << "" << "/srv/r" << true;
    // The parser sees the arguments before Qt has taken its own out, so it has to skip -platform
    // together with its value. Were only the option skipped, "offscreen" would count as a stray
    // argument and the row would end in Error.
    QTest::addRow("Qt's -platform") << "-platform offscreen --results /r" << A::Run << "/r" << "" << false;
    QTest::addRow("Qt's --platform=") << "--platform=xcb" << A::Run << "" << "" << false;
    // Of these, -display and -style take a value and -reverse takes none; a parser that swallowed
    // a value after each option, or after none, would go wrong here or on a longer line.
    QTest::addRow("Qt's -display, -style, -reverse") << "-display :3 -style windows -reverse" << A::Run << "" << ""
                                                     << false;
    QTest::addRow("unknown option") << "--bogus" << A::Error << "" << "" << false;
    QTest::addRow("unknown short option") << "-x" << A::Error << "" << "" << false;
    QTest::addRow("stray argument") << "file.txt" << A::Error << "" << "" << false;
    QTest::addRow("--results without a folder") << "--results" << A::Error << "" << "" << false;
    // An empty value is a different input from a missing one, as in the row before, and is refused
    // as well instead of being read as "no folder given".
    QTest::addRow("--results with an empty folder") << "--results=" << A::Error << "" << "" << false;
    QTest::addRow("--csv alone") << "--csv" << A::Error << "" << "" << false;
    // The options that choose an action exclude those that belong to another: --results goes with
    // running the quiz or with --deliver, not with a summary.
    QTest::addRow("--summary with --results") << "--summary /a --results /b" << A::Error << "" << "" << false;
    QTest::addRow("--deliver") << "--deliver" << A::Deliver << "" << "" << false;
    QTest::addRow("--deliver --results DIR") << "--deliver --results /srv/r" << A::Deliver << "/srv/r" << "" << false;
    // The folder is not reported through Results or Summary: both stay empty although a folder was
    // given.
    QTest::addRow("--init-results DIR") << "--init-results /srv/r" << A::InitResults << "" << "" << false;
    QTest::addRow("--init-results without a folder") << "--init-results" << A::Error << "" << "" << false;
    QTest::addRow("--init-results with --deliver") << "--init-results /a --deliver" << A::Error << "" << "" << false;
    QTest::addRow("--summary with --deliver") << "--summary /a --deliver" << A::Error << "" << "" << false;
    QTest::addRow("--outbox without --deliver") << "--outbox /a" << A::Error << "" << "" << false;
    // Help is found among other valid options and takes over, and the folder already given is not
    // reported: Results is expected empty.
    QTest::addRow("help wins over the rest") << "--results /r --help" << A::Help << "" << "" << false;
    QTest::addRow("--results given twice") << "--results /a --results /b" << A::Error << "" << "" << false;
    // Repeating an option is refused even when both values agree, so a check that only compared
    // the values would fail this row.
    QTest::addRow("--results given twice, the same") << "--results /a --results=/a" << A::Error << "" << "" << false;
    QTest::addRow("--csv given twice") << "--summary /a --csv --csv" << A::Error << "" << "" << false;
    // Two names of one option count as that option given twice, and this goes before the rule that
    // help wins.
    QTest::addRow("-h and --help") << "-h --help" << A::Error << "" << "" << false;
    // Not looked at on the disk: the delivery, in a process of its own, finds it.
    QTest::addRow("--results naming a file") << "--results /etc/hostname" << A::Run << "/etc/hostname" << "" << false;
    // parse() makes "/" the current folder, so "srv/r" comes back as the absolute "/srv/r". A
    // result left relative would point elsewhere as soon as the current folder changed.
    QTest::addRow("--results relative, from the current folder") << "--results srv/r" << A::Run << "/srv/r" << ""
                                                               << false;
}

// The files --summary writes instead of printing.
void TestCommandLine::summaryFiles_data()
{
    using A = TCommandLine::TAction;
    // Both file columns are compared on every row, so a refused line must leave them empty too.
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("xlsx");
    QTest::addColumn<QString>("pdf");
    QTest::addRow("--xlsx FILE") << "--summary /r --xlsx /t/7a.xlsx" << A::Summary << "/t/7a.xlsx" << "";
    // Unlike the folder of --results, a file name comes back just as typed: "7a.pdf" stays
    // relative.
    QTest::addRow("--pdf FILE") << "--summary /r --pdf 7a.pdf" << A::Summary << "" << "7a.pdf";
    // The two files may be asked for together, in either order; only --csv does not go with a
    // file, as a later row shows.
    QTest::addRow("both files") << "--summary /r --pdf a.pdf --xlsx a.xlsx" << A::Summary << "a.xlsx" << "a.pdf";
    QTest::addRow("--xlsx without --summary") << "--xlsx a.xlsx" << A::Error << "" << "";
    QTest::addRow("--pdf without a file") << "--summary /r --pdf" << A::Error << "" << "";
    QTest::addRow("--pdf with an empty file") << "--summary /r --pdf=" << A::Error << "" << "";
    QTest::addRow("--csv with --xlsx") << "--summary /r --csv --xlsx a.xlsx" << A::Error << "" << "";
    QTest::addRow("--xlsx twice") << "--summary /r --xlsx a.xlsx --xlsx b.xlsx" << A::Error << "" << "";
}

void TestCommandLine::summaryFiles()
{
    QFETCH(QString, arguments);
    QFETCH(TCommandLine::TAction, action);
    QFETCH(QString, xlsx);
    QFETCH(QString, pdf);
    // The first item stands for the program's name, as in argv, and is not an argument. Splitting
    // without a check for an empty text works because each row here has at least one argument.
    const TCommandLine line = ParseCommandLine(QStringList{QStringLiteral("arithquiz")} + arguments.split(u' '));
    QCOMPARE(line.Action, action);
    QCOMPARE(line.Xlsx, xlsx);
    QCOMPARE(line.Pdf, pdf);
}

void TestCommandLine::parse()
{
    QFETCH(QString, arguments);
    QFETCH(TCommandLine::TAction, action);
    QFETCH(QString, results);
    QFETCH(QString, summary);
    QFETCH(bool, csv);
    // A plain file, and "/" as the folder the program starts in.
    QTemporaryFile file;
    QVERIFY(file.open());
    // The current folder belongs to the whole process, so it stays "/" for the tests that run
    // after this one.
    QVERIFY(QDir::setCurrent(QStringLiteral("/")));
    QStringList list{QStringLiteral("arithquiz")};
    // Splitting an empty text gives a list with one empty string, not an empty list. Without this
    // check the row "nothing" would pass an empty stray argument instead of none.
    if (!arguments.isEmpty())
        list += arguments.replace(QStringLiteral("FILE"), file.fileName()).split(QLatin1Char(' '));
    const TCommandLine line = ParseCommandLine(list);
    QCOMPARE(line.Action, action);
    QCOMPARE(line.Results, results);
    QCOMPARE(line.Summary, summary);
    QCOMPARE(line.Csv, csv);
    // Ties the message to the action both ways: an Error without a text fails, and so does a text
    // left beside any other action.
    QCOMPARE(line.Error.isEmpty(), action != TCommandLine::TAction::Error);
    QVERIFY(!line.Error.contains(QLatin1Char('\n'))); // one line
}

// --teacher takes its folder as the one argument after the options, or none.
void TestCommandLine::teacher_data()
{
    using A = TCommandLine::TAction;
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("folder");
    QTest::addRow("--teacher alone") << "--teacher" << A::Teacher << "";
    // The folder is a free argument, not the option's value; the same kind of argument without
    // --teacher is refused in parse_data().
    QTest::addRow("--teacher DIR") << "--teacher /srv/r/7a" << A::Teacher << "/srv/r/7a";
    QTest::addRow("DIR before --teacher") << "/srv/r --teacher" << A::Teacher << "/srv/r";
    // Here "xcb" is the value of Qt's option. Taken for a free argument, it would be a second
    // folder and turn the row into an Error.
    QTest::addRow("with Qt's options") << "-platform xcb --teacher /srv/r" << A::Teacher << "/srv/r";
    QTest::addRow("two folders") << "--teacher /a /b" << A::Error << "";
    // An equals sign with nothing after it is refused, whereas --teacher alone is accepted and
    // leaves the folder empty.
    QTest::addRow("an empty folder") << "--teacher=" << A::Error << "";
    QTest::addRow("with --summary") << "--teacher --summary /a" << A::Error << "";
    QTest::addRow("with --results") << "--teacher /a --results /b" << A::Error << "";
    QTest::addRow("with --csv") << "--teacher /a --csv" << A::Error << "";
    QTest::addRow("help wins") << "--teacher /a --help" << A::Help << "";
}

// The folder is compared on refused lines as well: "--teacher /a /b" must report neither /a nor
// /b.
void TestCommandLine::teacher()
{
    QFETCH(QString, arguments);
    QFETCH(TCommandLine::TAction, action);
    QFETCH(QString, folder);
    const TCommandLine line = ParseCommandLine(QStringList{QStringLiteral("arithquiz")} + arguments.split(u' '));
    QCOMPARE(line.Action, action);
    QCOMPARE(line.Teacher, folder);
    QCOMPARE(line.Error.isEmpty(), action != TCommandLine::TAction::Error);
}

// The question sets a report's records were made with: any number of
// --set FILE, with --summary or --teacher only.
void TestCommandLine::reportSets_data()
{
    using A = TCommandLine::TAction;
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<A>("action");
    QTest::addColumn<QStringList>("sets");
    QTest::addRow("with --summary") << "--summary /r --set a.gift" << A::Summary << QStringList{"a.gift"};
    // The one option here that may be repeated: the files are gathered in the order given, where a
    // second --results or --questions is an Error.
    QTest::addRow("twice") << "--summary /r --set a.gift --set b.gift --csv" << A::Summary
                           << QStringList{"a.gift", "b.gift"};
    QTest::addRow("with --teacher DIR") << "--teacher /r --set a.gift" << A::Teacher << QStringList{"a.gift"};
    QTest::addRow("with the quiz itself") << "--set a.gift" << A::Error << QStringList{};
    QTest::addRow("with --results") << "--results /r --set a.gift" << A::Error << QStringList{};
    QTest::addRow("without a file") << "--summary /r --set" << A::Error << QStringList{};
    QTest::addRow("an empty file") << "--summary /r --set=" << A::Error << QStringList{};
}

void TestCommandLine::reportSets()
{
    QFETCH(QString, arguments);
    QFETCH(TCommandLine::TAction, action);
    QFETCH(QStringList, sets);
    const TCommandLine line = ParseCommandLine(QStringList{QStringLiteral("arithquiz")} + arguments.split(u' '));
    QCOMPARE(line.Action, action);
    // The list of sets is compared only when the line was accepted; on a refused line its contents
    // are left open.
    if (action != TCommandLine::TAction::Error)
        QCOMPARE(line.Sets, sets);
    QCOMPARE(line.Error.isEmpty(), action != TCommandLine::TAction::Error);
}

// The options of question sets.
void TestCommandLine::sets_data()
{
    using A = TCommandLine::TAction;
    // The minutes column holds 0 where --minutes was not given, which is what the parser is
    // expected to report then.
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("questions");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("exported");
    QTest::addRow("--questions FILE") << "--questions /s/9a.gift" << A::Run << "/s/9a.gift" << 0 << "";
    QTest::addRow("--questions with --minutes and --results")
        << "--questions a.gift --minutes 7 --results /r" << A::Run << "a.gift" << 7 << "";
    // The time limit does not need a question file: it goes with the built-in questions too, and
    // Questions stays empty.
    QTest::addRow("--minutes alone") << "--minutes=15" << A::Run << "" << 15 << "";
    // The file to check comes back in the same field as the file to run; only the action tells the
    // two apart.
    QTest::addRow("--check-questions FILE") << "--check-questions a.gift" << A::CheckQuestions << "a.gift" << 0 << "";
    QTest::addRow("--export-questions DIR") << "--export-questions /tmp/x" << A::ExportQuestions << "" << 0 << "/tmp/x";
    QTest::addRow("--questions without a file") << "--questions" << A::Error << "" << 0 << "";
    QTest::addRow("--questions twice") << "--questions a --questions b" << A::Error << "" << 0 << "";
    QTest::addRow("--minutes not a number") << "--minutes ten" << A::Error << "" << 0 << "";
    // As 0 stands for "not given" in the result, an explicit 0 has to be refused, or it would pass
    // unnoticed for a missing option. The next row holds the upper end: 301 is too many.
    QTest::addRow("--minutes 0") << "--minutes 0" << A::Error << "" << 0 << "";
    QTest::addRow("--minutes 301") << "--minutes 301" << A::Error << "" << 0 << "";
    QTest::addRow("--check-questions with --questions")
        << "--check-questions a --questions b" << A::Error << "" << 0 << "";
    QTest::addRow("--check-questions with --summary")
        << "--check-questions a --summary /r" << A::Error << "" << 0 << "";
    QTest::addRow("--export-questions with --results")
        << "--export-questions /x --results /r" << A::Error << "" << 0 << "";
    QTest::addRow("--summary with --questions") << "--summary /r --questions a" << A::Error << "" << 0 << "";
}

void TestCommandLine::sets()
{
    QFETCH(QString, arguments);
    QFETCH(TCommandLine::TAction, action);
    QFETCH(QString, questions);
    QFETCH(int, minutes);
    QFETCH(QString, exported);
    const TCommandLine line = ParseCommandLine(QStringList{QStringLiteral("arithquiz")} + arguments.split(u' '));
    QCOMPARE(line.Action, action);
    // What a refused line leaves in the other fields is not checked here, unlike in parse(), so
    // the rows' empty values after A::Error only fill the columns.
    if (action == TCommandLine::TAction::Error)
        return;
    QCOMPARE(line.Questions, questions);
    QCOMPARE(line.Minutes, minutes);
    QCOMPARE(line.Export, exported);
}

// The environment as a session sets it ("VAR=value ..."), and the platform asked for.
void TestCommandLine::platform_data()
{
    // The environment is a text of pairs split at spaces, so no value may hold a space. An empty
    // platform means no preference, which leaves the choice to Qt.
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QByteArray>("platform");
    QTest::addRow("GNOME on Wayland with XWayland")
        << "XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 DISPLAY=:0" << QByteArray("xcb");
    QTest::addRow("KDE Plasma on Wayland with XWayland")
        << "XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 DISPLAY=:1 XDG_CURRENT_DESKTOP=KDE" << QByteArray("xcb");
    // WAYLAND_DISPLAY alone is enough to tell a Wayland session; XDG_SESSION_TYPE is not required.
    // What matters besides is DISPLAY, without which xcb would have no X server to reach.
    QTest::addRow("Wayland display without a session type")
        << "WAYLAND_DISPLAY=wayland-1 DISPLAY=:0" << QByteArray("xcb");
    QTest::addRow("Wayland without XWayland: Qt's choice")
        << "XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0" << QByteArray();
    // A platform set by the user wins even when all the signs that would otherwise give "xcb" are
    // there.
    QTest::addRow("the user chose wayland") << "XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 DISPLAY=:0 "
                                               "QT_QPA_PLATFORM=wayland"
                                            << QByteArray();
    QTest::addRow("the user chose offscreen")
        << "WAYLAND_DISPLAY=wayland-0 DISPLAY=:0 QT_QPA_PLATFORM=offscreen" << QByteArray();
    QTest::addRow("an X11 session") << "XDG_SESSION_TYPE=x11 DISPLAY=:0" << QByteArray();
    QTest::addRow("a console") << "XDG_SESSION_TYPE=tty" << QByteArray();
    QTest::addRow("nothing set") << "" << QByteArray();
}

void TestCommandLine::platform()
{
    QFETCH(QString, environment);
    QFETCH(QByteArray, platform);
    // The variables live in a map instead of the process's own environment, so a row neither sees
    // the session the test runs in nor leaves anything behind for the next.
    std::map<QByteArray, QByteArray> variables;
    for (const QString &pair : environment.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        variables[pair.section(QLatin1Char('='), 0, 0).toUtf8()] = pair.section(QLatin1Char('='), 1).toUtf8();
    // Behaves as qgetenv does: a variable that is not set reads as an empty array.
    const auto env = [&variables](const char *name) {
        const auto found = variables.find(QByteArray(name));
        return found == variables.end() ? QByteArray() : found->second;
    };
    QCOMPARE(PreferredPlatform(env), platform);
}

// The name under which one quiz at a time runs on a display.
void TestCommandLine::displayKey_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QByteArray>("x11");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QString>("key");
    // Traced: the platform's name, a dash, then the display with ":" turned into "_", so ":1"
    // gives "xcb-_1". With the next row, ":1.0" loses its screen ".0" first and ends the same;
    // otherwise two quizzes could run on one display.
    QTest::addRow("X display :1") << "xcb" << QByteArray(":1") << QByteArray() << "xcb-_1";
    QTest::addRow("its screen 0 is the same display") << "xcb" << QByteArray(":1.0") << QByteArray() << "xcb-_1";
    QTest::addRow("another X display") << "xcb" << QByteArray(":12") << QByteArray() << "xcb-_12";
    QTest::addRow("a remote X display") << "xcb" << QByteArray("lab-03:10.0") << QByteArray() << "xcb-lab-03_10";
    QTest::addRow("a dot with no screen after it stays") << "xcb" << QByteArray(":1.") << QByteArray() << "xcb-_1.";
    QTest::addRow("only the last number is the screen") << "xcb" << QByteArray("10.0.0.7:3.1") << QByteArray()
                                                          << "xcb-10.0.0.7_3";
    // The replacement counts characters, not bytes: the five Cyrillic letters take ten bytes in
    // UTF-8 but give five underscores.
    QTest::addRow("letters of another alphabet") << "xcb" << QByteArray("класс-5:0") << QByteArray()
                                                   << "xcb-_____-5_0";
    // The key becomes part of a file name, so slashes must go; without them the ".." that stays is
    // plain text inside the name and climbs no folder.
    QTest::addRow("a path with a slash") << "xcb" << QByteArray("/tmp/x/../s:0") << QByteArray() << "xcb-_tmp_x_.._s_0";
    // On Wayland the key comes from the Wayland display, and the X display, though set, plays no
    // part.
    QTest::addRow("Wayland") << "wayland" << QByteArray(":0") << QByteArray("wayland-1") << "wayland-wayland-1";
    // An empty key stands for no display to guard. DISPLAY is set here, so it is the platform that
    // decides.
    QTest::addRow("offscreen: no display, no lock") << "offscreen" << QByteArray(":0") << QByteArray() << "";
    QTest::addRow("X without DISPLAY") << "xcb" << QByteArray() << QByteArray() << "";
}

void TestCommandLine::displayKey()
{
    QFETCH(QString, platform);
    QFETCH(QByteArray, x11);
    QFETCH(QByteArray, wayland);
    QFETCH(QString, key);
    QCOMPARE(DisplayKey(platform, x11, wayland), key);
}

// A second start asks the first to come forward and ends; the first's
// answer comes from its event loop.
void TestCommandLine::secondStartBringsTheFirstForward()
{
    // A fresh folder keeps the lock and socket apart from those of a quiz really running. Declared
    // first, it is destroyed last, after the instances that use it.
    QTemporaryDir runtime;
    TSingleInstance first(runtime.path(), QStringLiteral("xcb-_7"));
    QCOMPARE(first.Start(3000), TSingleInstance::TStart::First);
    int cameForward = 0;
    // Listening has to begin before the second start, which would otherwise find the lock held and
    // nobody to answer.
    first.Listen([&cameForward] { ++cameForward; });
    TSingleInstance second(runtime.path(), QStringLiteral("xcb-_7"));
    // Start() blocks until it is answered, and the answer needs this thread's event loop, so the
    // second start runs on a thread of its own. Called here directly, it would wait for a reply
    // that this thread could not send.
    auto started = std::async(std::launch::async, [&second] { return second.Start(10000); });
    // The macro runs the event loop between its checks, which is what lets the first instance
    // answer. The zero wait only asks whether the result is there; a longer one would hold up that
    // loop.
    QTRY_VERIFY_WITH_TIMEOUT(started.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 10000);
    QCOMPARE(started.get(), TSingleInstance::TStart::Forwarded);
    QCOMPARE(cameForward, 1);
    // Another display is another quiz.
    TSingleInstance elsewhere(runtime.path(), QStringLiteral("xcb-_8"));
    // The folder is the same and the first instance still holds its lock; only the key differs, so
    // the lock must depend on it.
    QCOMPARE(elsewhere.Start(3000), TSingleInstance::TStart::First);
}

// The lock is held by a quiz that does not answer: the socket takes the
// connection but nobody reads it, or nobody listens at all. The start gives
// up once its limit is spent, whichever step is waiting; each step waiting the
// whole limit afresh made a 3 s limit take about 9 s.
void TestCommandLine::silentHolderIsGivenUpInTime_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addRow("a socket nobody reads") << true;
    QTest::addRow("no socket") << false;
}

void TestCommandLine::silentHolderIsGivenUpInTime()
{
    QFETCH(bool, listening);
    QTemporaryDir runtime;
    // This process holds the lock: it is alive, so the lock is not stale.
    TSingleInstance holder(runtime.path(), QStringLiteral("xcb-_9"));
    // With the lock free there is nothing to wait for, so a limit of 0 is enough. Listen() is not
    // called, so the holder itself does not answer.
    QCOMPARE(holder.Start(0), TSingleInstance::TStart::First);
    const int silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(silent >= 0);
    // Without bind and listen the descriptor stays unconnected to any path, which gives the row
    // "no socket".
    if (listening) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The name has to match the one TSingleInstance connects to, "arithquiz-" + key +
        // ".socket". If the two drift apart, this row turns into the "no socket" case and still
        // passes, as both expect NoAnswer.
        const QByteArray path = QFile::encodeName(runtime.filePath(QStringLiteral("arithquiz-xcb-_9.socket")));
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        QCOMPARE(bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        // The kernel completes a connection into the backlog without any accept(), so the second
        // start connects and is then left waiting for a reply.
        QCOMPARE(listen(silent, 1), 0);
    }
    TSingleInstance second(runtime.path(), QStringLiteral("xcb-_9"));
    QElapsedTimer waited;
    waited.start();
    // It may run on this thread, as no answer is expected and no event loop is needed. The lock's
    // owner being alive, the start must neither take over the lock nor report Forwarded.
    QCOMPARE(second.Start(600), TSingleInstance::TStart::NoAnswer);
    // The limit is what is checked here, not a speed: twice it is far
    // from one wait per step of the question.
    QVERIFY2(waited.elapsed() < 1200, qPrintable(QString::number(waited.elapsed())));
    // The lower bound shows that the limit was really waited out, so a start that gave up at once
    // would fail; the 10 ms below 600 allow for rounding in the timers.
    QVERIFY(waited.elapsed() >= 590);
    close(silent);
}

// Creates a QCoreApplication, whose event loop the single-instance test needs, but no GUI
// application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
