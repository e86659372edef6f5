/*
 * Sorts the *.json files of one folder, in name order, into parsed records and skipped names. A
 * file ends up in one list or the other, and a bad one does not stop the pass. Readable tells an
 * empty folder from one that could not be read.
 */
#include "results/folder.h"

#include "frame/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Larger files are not records: the longest surname and class a pupil can
// paste make a record of a few megabytes.
constexpr qint64 kLargestRecord = 64 * 1024 * 1024;

} // namespace

TFolderContents ReadResultsFolder(const QString &folder)
{
    TFolderContents contents;
    const QFileInfo where(folder);
    // On Unix a folder needs the execute right too: without it the names can be listed but no file
    // opened.
    if (!where.isDir() || !where.isReadable() || !where.isExecutable()) {
        contents.Error = QStringLiteral("cannot read the folder %1").arg(folder);
        return contents;
    }
    contents.Readable = true;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        QString why;
        std::optional<TQuizRecord> record;
        // Checked before readAll, so an oversized file is not loaded into memory.
        if (file.size() > kLargestRecord)
            why = Say("TFolder", "too large to be a record");
        else if (!file.open(QIODevice::ReadOnly))
            why = Say("TFolder", "cannot be read");
        else
            record = RecordFromJson(file.readAll(), &why);
        if (!record) {
            contents.Skipped.push_back({name, why});
            continue;
        }
        const QFileInfo info(file);
        contents.Records.push_back({*record, name, info.lastModified(), info.birthTime(), info.owner()});
    }
    return contents;
}
