/*
 * Writes the built-in set into a folder in two passes: first it looks for any target that already
 * exists, then it writes the pictures and, last, the GIFT file that names them. A clash found in
 * the first pass therefore returns before any file is written.
 */
#include "quiz/setexport.h"

#include "quiz/gift.h"

#include "frame/texts.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <set>

namespace {

// QSaveFile writes to a temporary file and puts it in place only on commit, so a failed or short
// write leaves no half-written file under the final name.
bool write(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace

TExported ExportBuiltInSet(const QString &folder)
{
    const TQuestionSet set = BuiltInSet();
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return {{}, Say("TExport", "cannot create the folder %1").arg(folder)};
    // A set, since several questions may share a picture: it is then checked and copied once.
    std::set<QString> pictures;
    for (const TSetQuestion &question : set.Questions)
        if (!question.Picture.isEmpty())
            pictures.insert(question.Picture);
    const QString file = dir.filePath(QString::fromLatin1(kExportedFileName));
    for (const QString &name : pictures)
        if (QFile::exists(dir.filePath(name)))
            return {{}, Say("TExport", "%1 is there already; nothing was written").arg(dir.filePath(name))};
    if (QFile::exists(file))
        return {{}, Say("TExport", "%1 is there already; nothing was written").arg(file)};
    for (const QString &name : pictures) {
        QFile picture(set.Folder + u'/' + name);
        if (!picture.open(QIODevice::ReadOnly) || !write(dir.filePath(name), picture.readAll()))
            return {{}, Say("TExport", "cannot write %1").arg(dir.filePath(name))};
    }
    if (!write(file, ExportGift(set)))
        return {{}, Say("TExport", "cannot write %1").arg(file)};
    return {file, {}};
}
