/*
 * Takes a results folder to finished output: read, sort, count right answers, render. The table
 * goes to out and messages to errors, both appended as UTF-8 for the caller to deliver. Skipped
 * files are reported but leave the exit status at 0.
 */
#include "results/summary.h"

#include "results/classtable.h"
#include "results/folder.h"
#include "results/render.h"

int PrintSummary(const QString &folder, TSummaryFormat format, QByteArray &out, QByteArray &errors)
{
    TFolderContents contents = ReadResultsFolder(folder);
    if (!contents.Readable) {
        errors += QStringLiteral("arithquiz: cannot read the folder %1\n").arg(Printable(folder)).toUtf8();
        return 1;
    }
    for (const TSkippedFile &skipped : contents.Skipped)
        errors += QStringLiteral("arithquiz: skipped %1: %2\n").arg(Printable(skipped.File), skipped.Why).toUtf8();
    // The records are moved, not copied; contents.Records is not to be used after this.
    const std::vector<TFoundRecord> records = SortedForTable(std::move(contents.Records));
    const std::vector<int> right = RightPerQuestion(records);
    out += (format == TSummaryFormat::Csv ? RenderCsv(records, right) : RenderTable(records, right)).toUtf8();
    return 0;
}
