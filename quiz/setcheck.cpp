/*
 * Turns a GIFT file into a TLoadedSet: the questions, a picture and a layout for each, and the
 * problems found on the way. LoadQuestionSet reads and parses the file, then passes the set to
 * PrepareQuestionSet, which reads pictures through ReadSetPicture and measures each question. Only
 * an unreadable file stops the work early; other problems are gathered, so that one run reports as
 * many as it can. ProblemLines and CheckSummary turn the outcome into text.
 */
#include "quiz/setcheck.h"

#include "frame/jpeg.h"
#include "quiz/plural.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace {

// A picture of exactly this size passes. The refusal messages say 4 МБ in words, so they change
// with it.
constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
// Far beyond the room a window has for a picture; a larger one is refused
// before it is decoded.
constexpr int kMaxPictureSide = 2000;

QString quoted(const QString &text)
{
    return QStringLiteral("«%1»").arg(text);
}

TPictureRead refused(const QString &why)
{
    return {QImage(), why};
}

// Fills `why` only when it returns a null image. The size comes from the header, before any pixels
// are decoded, and each side counts alone: 2001x10 is refused, 2000x2000 is not.
QImage decodePng(const QByteArray &bytes, QString *why)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!size.isValid()) {
        *why = QStringLiteral("повреждена");
        return {};
    }
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        *why = QStringLiteral("слишком велика (%1x%2 пикс.)").arg(size.width()).arg(size.height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        *why = QStringLiteral("повреждена");
    return image;
}

std::vector<TSetProblem> readFile(const QString &file, QByteArray *bytes)
{
    const QFileInfo info(file);
    if (!info.exists())
        return {{0, QStringLiteral("файла нет")}};
    if (!info.isFile())
        return {{0, QStringLiteral("это не файл")}};
    if (info.size() > kMaxGiftBytes)
        return {{0, QStringLiteral("файл больше 1 МБ: это не набор вопросов")}};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {{0, QStringLiteral("файл не открыть для чтения")}};
    *bytes = in.read(kMaxGiftBytes + 1); // a file that grew since is still cut short
    // read() just returns the bytes it got, so a failure halfway shows only in error().
    if (in.error() != QFileDevice::NoError)
        return {{0, QStringLiteral("файл не прочитать")}};
    return {};
}

} // namespace

TPictureRead ReadSetPicture(const QString &folder, const QString &name)
{
    const QString path = folder + u'/' + name;
    QByteArray bytes;
    // A path that starts with a colon is a Qt resource, compiled into the program; the checks on
    // disk files are for real folders.
    if (!folder.startsWith(u':')) {
        const QFileInfo info(path);
        // Must come before the canonical path is used: that path is empty for a missing file,
        // which would then be reported as leading out of the folder.
        if (!info.exists())
            return refused(QStringLiteral("картинки %1 нет в папке набора").arg(quoted(name)));
        // The closing slash matters: without it a picture in /sets/ab would pass as being inside
        // /sets/a.
        const QString inside = QDir(folder).canonicalPath() + u'/';
        if (!info.canonicalFilePath().startsWith(inside))
            return refused(QStringLiteral("картинка %1 ведёт за пределы папки набора").arg(quoted(name)));
        if (!info.isFile())
            return refused(QStringLiteral("картинка %1 не файл").arg(quoted(name)));
        if (info.size() > kMaxPictureBytes)
            return refused(QStringLiteral("картинка %1 больше 4 МБ").arg(quoted(name)));
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("картинку %1 не открыть для чтения").arg(quoted(name)));
    // One byte past the limit is enough to tell a file that is too large, be it one that grew
    // after the size check or a resource, which had none.
    bytes = in.read(kMaxPictureBytes + 1);
    if (bytes.size() > kMaxPictureBytes)
        return refused(QStringLiteral("картинка %1 больше 4 МБ").arg(quoted(name)));
    // Holds the end of a sentence that begins with the picture's name, so its wording must agree
    // with «картинка».
    QString why;
    QImage image;
    // The first bytes decide the format, not the extension: a JPEG named .png is read as a JPEG.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        image = decodePng(bytes, &why);
    } else if (bytes.startsWith("\xff\xd8\xff")) {
        TJPEGDecoded decoded = DecodeJpeg(bytes);
        image = decoded.Image;
        if (image.isNull())
            why = QStringLiteral("повреждена");
    } else {
        return refused(QStringLiteral("файл %1 не картинка PNG или JPEG").arg(quoted(name)));
    }
    if (image.isNull())
        return refused(QStringLiteral("картинка %1 %2").arg(quoted(name), why));
    return {image, {}};
}

// Each question adds one picture and one layout, even when its picture fails, so the same index
// fits Questions, Pictures and Layouts. A failed picture is laid out with size 0x0: faults in the
// text and options still show, but a lack of height may come up only once the picture can be read.
TLoadedSet PrepareQuestionSet(TQuestionSet set)
{
    TLoadedSet loaded;
    loaded.Set = std::move(set);
    for (const TSetQuestion &question : loaded.Set.Questions) {
        QImage picture;
        if (!question.Picture.isEmpty()) {
            TPictureRead read = ReadSetPicture(loaded.Set.Folder, question.Picture);
            if (!read.Why.isEmpty())
                loaded.Problems.push_back({question.Line, read.Why});
            picture = read.Image;
        }
        TSetLayout layout = LayOutSetQuestion(question, picture.size());
        for (const QString &problem : std::as_const(layout.Problems))
            loaded.Problems.push_back({question.Line, problem});
        loaded.Pictures.push_back(picture);
        loaded.Layouts.push_back(std::move(layout));
    }
    return loaded;
}

TLoadedSet LoadQuestionSet(const QString &file)
{
    QByteArray bytes;
    if (std::vector<TSetProblem> problems = readFile(file, &bytes); !problems.empty()) {
        TLoadedSet loaded;
        loaded.Set.File = file;
        loaded.Problems = std::move(problems);
        return loaded;
    }
    TGiftParsed parsed = ParseGift(bytes, file);
    parsed.Set.FileTime = QFileInfo(file).lastModified();
    // Only the set is moved out; parsed.Problems is still needed below.
    TLoadedSet loaded = PrepareQuestionSet(std::move(parsed.Set));
    loaded.Problems.insert(loaded.Problems.begin(), parsed.Problems.begin(), parsed.Problems.end());
    std::stable_sort(loaded.Problems.begin(), loaded.Problems.end(),
                     [](const TSetProblem &a, const TSetProblem &b) { return a.Line < b.Line; });
    return loaded;
}

QStringList ProblemLines(const QString &file, const std::vector<TSetProblem> &problems)
{
    QStringList lines;
    for (const TSetProblem &problem : problems) {
        const QString message = problem.Notice ? QStringLiteral("замечание: ") + problem.Message : problem.Message;
        lines << (problem.Line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(problem.Line).arg(message)
                                   : QStringLiteral("%1: %2").arg(file, message));
    }
    return lines;
}

// Does not look at problems: the caller must already have found the set good. Every skipped
// question gives its line, but a kind is named once, where it first occurs: two essays and a
// matching question give three lines and two kinds.
QString CheckSummary(const TQuestionSet &set)
{
    QString summary = QStringLiteral("OK: ") + QuestionCount(int(set.Questions.size()));
    if (set.Skipped.empty())
        return summary;
    QStringList lines, kinds;
    for (const TSkippedQuestion &skipped : set.Skipped) {
        lines << QString::number(skipped.Line);
        if (!kinds.contains(skipped.Kind))
            kinds << skipped.Kind;
    }
    return summary
        + QStringLiteral(" (пропущено %1: %2 %3 — %4)")
              .arg(set.Skipped.size())
              .arg(lines.size() == 1 ? QStringLiteral("строка") : QStringLiteral("строки"), lines.join(QStringLiteral(", ")),
                   kinds.join(QStringLiteral(", ")));
}
