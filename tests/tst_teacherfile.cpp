// Files the teacher's side writes into a folder pupils write into too: what
// a pupil plants at the target's name is neither followed nor replaced,
// through every writer (bytes, a writer that wants a path, the PDF and the
// workbook of --summary), also when it is planted while the file is written.
#include "reports/summary.h"
#include "reports/teacherfile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kSomeoneElse = 65534; // nobody

// What a planted name is, so that it can be checked untouched afterwards.
QString describe(const QString &path)
{
    struct stat there;
    if (lstat(QFile::encodeName(path).constData(), &there) != 0)
        return QStringLiteral("absent");
    QString kind = S_ISLNK(there.st_mode) ? QStringLiteral("link to ") + QFile::symLinkTarget(path)
        : S_ISFIFO(there.st_mode)         ? QStringLiteral("fifo")
        : S_ISDIR(there.st_mode)          ? QStringLiteral("folder")
                                          : QStringLiteral("file");
    if (S_ISREG(there.st_mode)) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        kind += u' ' + QString::fromUtf8(file.readAll());
    }
    return kind + QStringLiteral(" of %1").arg(there.st_uid);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Plants `kind` at `target`; `teachers` is a file of the teacher's elsewhere.
bool plant(const QString &kind, const QString &target, const QString &teachers)
{
    const QByteArray path = QFile::encodeName(target);
    if (kind == "link to a teacher's file")
        return QFile::link(teachers, target);
    if (kind == "link to /dev/null")
        return QFile::link(QStringLiteral("/dev/null"), target);
    if (kind == "dangling link")
        return QFile::link(target + QStringLiteral(".nowhere"), target);
    if (kind == "fifo")
        return mkfifo(path.constData(), 0666) == 0;
    if (kind == "folder")
        return QDir().mkdir(target);
    if (kind == "someone else's file")
        return writeFile(target, "theirs") && chown(path.constData(), kSomeoneElse, kSomeoneElse) == 0;
    return false;
}

TTeacherFileStatus expected(const QString &kind)
{
    if (kind.startsWith(QStringLiteral("link")) || kind == "dangling link")
        return TTeacherFileStatus::Link;
    if (kind == "someone else's file")
        return TTeacherFileStatus::NotOurs;
    return TTeacherFileStatus::NotRegular;
}

// The folder's entries other than `keep`: nothing temporary is left.
QStringList othersIn(const QString &folder, const QStringList &keep)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : keep)
        names.removeAll(name);
    return names;
}

} // namespace

class TestTeacherFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Someone else's file needs a file of another user's: the tests run as root.
        QVERIFY2(geteuid() == 0, "these tests chown a file to nobody: run them as root (as CI does)");
    }

    void plantedTargetsAreRefused_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("writer");
        for (const char *planted : {"link to a teacher's file", "link to /dev/null", "dangling link", "fifo", "folder",
                                    "someone else's file"})
            for (const char *writer : {"bytes", "path writer", "--summary --pdf", "--summary --xlsx"})
                QTest::addRow("%s, %s", planted, writer) << planted << writer;
    }

    void plantedTargetsAreRefused()
    {
        QFETCH(QString, planted);
        QFETCH(QString, writer);
        QTemporaryDir teacher;
        QTemporaryDir drop;
        const QString teachers = teacher.filePath(QStringLiteral("plan.txt"));
        QVERIFY(writeFile(teachers, "the teacher's own plan"));
        const QString target = drop.filePath(QStringLiteral("7a.pdf"));
        QVERIFY(plant(planted, target, teachers));
        const QString before = describe(target);

        if (writer == "bytes" || writer == "path writer") {
            bool called = false;
            const TTeacherFileOutcome outcome = writer == "bytes"
                ? WriteTeacherFile(target, QByteArray("report"))
                : WriteTeacherFile(target, [&called](const QString &path, QString *) {
                      called = true;
                      return writeFile(path, "report");
                  });
            QCOMPARE(int(outcome.Status), int(expected(planted)));
            QVERIFY(outcome.Refused());
            QVERIFY(!called); // refused before anything is written
            QVERIFY(TeacherFileWindowText(target, outcome).contains(QStringLiteral("выберите другое имя")));
            QVERIFY(TeacherFileWindowText(target, outcome).contains(QStringLiteral("«7a.pdf»")));
        } else {
            QByteArray errors;
            const bool pdf = writer.endsWith(QStringLiteral("pdf"));
            QCOMPARE(WriteSummaryFiles(drop.path(), pdf ? QString() : target, pdf ? target : QString(), errors), 1);
            QVERIFY2(errors.contains("cannot write " + QFile::encodeName(target) + ": "), errors.constData());
            QVERIFY2(errors.contains("choose another name"), errors.constData());
        }
        QCOMPARE(describe(target), before);
        QCOMPARE(contentOf(teachers), QByteArray("the teacher's own plan"));
        QCOMPARE(othersIn(drop.path(), {QStringLiteral("7a.pdf")}), QStringList());
    }

    // Something planted while the file is written (after the first look,
    // before the move): it stays, and the teacher is told.
    void plantedWhileWriting_data()
    {
        QTest::addColumn<bool>("oursBefore");
        QTest::addColumn<QString>("planted");
        for (const bool ours : {false, true})
            for (const char *planted : {"link to a teacher's file", "fifo", "someone else's file"})
                QTest::addRow("%s, then %s", ours ? "the teacher's file" : "nothing", planted) << ours << planted;
    }

    void plantedWhileWriting()
    {
        QFETCH(bool, oursBefore);
        QFETCH(QString, planted);
        QTemporaryDir teacher;
        QTemporaryDir drop;
        const QString teachers = teacher.filePath(QStringLiteral("plan.txt"));
        QVERIFY(writeFile(teachers, "the teacher's own plan"));
        const QString target = drop.filePath(QStringLiteral("7a.xlsx"));
        if (oursBefore)
            QVERIFY(writeFile(target, "last week's report"));
        QString plantedAs;
        const TTeacherFileOutcome outcome = WriteTeacherFile(target, [&](const QString &path, QString *) {
            if (oursBefore)
                QFile::remove(target);
            const bool done = plant(planted, target, teachers);
            plantedAs = describe(target);
            return done && writeFile(path, "report");
        });
        QVERIFY(outcome.Refused());
        QCOMPARE(describe(target), plantedAs);
        QCOMPARE(contentOf(teachers), QByteArray("the teacher's own plan"));
        QCOMPARE(othersIn(drop.path(), {QStringLiteral("7a.xlsx")}), QStringList());
    }

    // A file of the teacher's own at the name is replaced, whole; a new
    // file is made with the usual mode less the umask.
    void replacesTheTeachersOwnFile_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("the teacher's file of last week") << true;
    }

    void replacesTheTeachersOwnFile()
    {
        QFETCH(bool, existing);
        QTemporaryDir drop;
        const QString target = drop.filePath(QStringLiteral("7a.csv"));
        if (existing)
            QVERIFY(writeFile(target, "last week's table, much longer than this week's"));
        const mode_t old = umask(027);
        const TTeacherFileOutcome outcome = WriteTeacherFile(target, QByteArray("this week"));
        umask(old);
        QVERIFY(outcome.Written());
        QCOMPARE(contentOf(target), QByteArray("this week"));
        struct stat there;
        QCOMPARE(lstat(QFile::encodeName(target).constData(), &there), 0);
        if (!existing)
            QCOMPARE(int(there.st_mode & 07777), 0640);
        QCOMPARE(othersIn(drop.path(), {QStringLiteral("7a.csv")}), QStringList());
    }

    // A writer that fails leaves neither the target nor a temporary file.
    void failedWriterLeavesNothing()
    {
        QTemporaryDir drop;
        const QString target = drop.filePath(QStringLiteral("7a.xlsx"));
        const TTeacherFileOutcome outcome = WriteTeacherFile(target, [](const QString &path, QString *error) {
            writeFile(path, "half");
            *error = QStringLiteral("no room");
            return false;
        });
        QCOMPARE(int(outcome.Status), int(TTeacherFileStatus::Failed));
        QCOMPARE(outcome.WriterError, QStringLiteral("no room"));
        QCOMPARE(othersIn(drop.path(), {}), QStringList());
    }
};

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv); // the PDF's fonts
    TestTeacherFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_teacherfile.moc"
