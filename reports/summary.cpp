/*
 * Turns a results folder into the report's inputs and sends them out as text, CSV, XLSX or PDF.
 * PrintSummary and WriteSummaryFiles share one path: readFolder, then contextOf, then
 * ReportInputs, then a renderer or writer. Messages are appended to `errors` as UTF-8, and the
 * returned status is 1 when the folder is unreadable or a file could not be written, else 0.
 */
#include "reports/summary.h"

#include "reports/heartbeat.h"

#include "frame/texts.h"

#include "reports/analysis.h"
#include "reports/builder.h"
#include "reports/classtable.h"
#include "reports/flags.h"
#include "reports/render.h"
#include "reports/xlsx.h"

#include <QHash>

#include <map>
#include <utility>

namespace {

// The folder's contents, or the reason it has none in `errors`.
std::optional<TFolderContents> readFolder(const QString &folder, QByteArray &errors)
{
    TFolderContents contents = ReadResultsFolder(folder);
    HeartbeatDone(); // the rest is this process's own work
    if (!contents.Readable) {
        errors += QStringLiteral("arithquiz: %1\n").arg(Printable(contents.Error)).toUtf8();
        return std::nullopt;
    }
    // A skipped file is only reported; the report goes on with the records that were read.
    for (const TSkippedFile &skipped : contents.Skipped)
        errors += Say("TSummary", "arithquiz: skipped %1: %2\n").arg(Printable(skipped.File), skipped.Line).toUtf8();
    return contents;
}

// The sets, marks and decisions of the report; what cannot be followed on stderr.
TReportContext contextOf(const QString &folder, const QStringList &setFiles, QByteArray &errors)
{
    QStringList problems;
    TReportContext context = FolderContext(folder, setFiles, &problems);
    if (!context.DecisionsProblem.isEmpty())
        problems << context.DecisionsProblem;
    for (const QString &problem : problems)
        errors += QStringLiteral("arithquiz: %1\n").arg(Printable(problem)).toUtf8();
    return context;
}

} // namespace

std::vector<TReportInput> ReportInputs(const TFolderContents &contents, const TReportContext &context)
{
    static const TSetCatalogue builtIn;
    // flags[i] belongs to contents.Records[i], in the folder's order and not the table's.
    const std::vector<std::vector<TFlag>> flags = FlagRecords(contents, context.Sets ? *context.Sets : builtIn);
    // The table's order; a file's name is unique in its folder, so the flags follow the record.
    const std::vector<TFoundRecord> sorted = SortedForTable(contents.Records);
    // Leads from a sorted record back to its index in the folder's order. With files b, a read in
    // that order and sorted as a, b, the map holds b→0 and a→1, so the rows take index 1, then 0.
    QHash<QString, std::size_t> place;
    for (std::size_t i = 0; i < contents.Records.size(); ++i)
        place.insert(contents.Records[i].File, i);
    std::vector<TShownRecord> rows;
    rows.reserve(sorted.size());
    for (const TFoundRecord &found : sorted) {
        const std::size_t i = place.value(found.File);
        // The row points into `contents` and `flags`, not into the sorted copy, so both must stay
        // unchanged until BuildReport has returned.
        rows.push_back({&contents.Records[i], &flags[i]});
    }
    // The caller's context is const, so the shared titles, taken over all the folder's records, go
    // into a copy.
    TReportContext named = context;
    named.SharedTitles = SharedTitles(contents.Records);
    std::vector<TReportInput> inputs = BuildReport(rows, named);
    // front() relies on BuildReport giving at least one input, for a folder without records too.
    inputs.front().Skipped = contents.Skipped; // the folder's, shown once
    return inputs;
}

std::vector<TReportInput> ReportInputs(const TFolderContents &contents)
{
    // An empty context has no Sets, so the flags are worked out against the built-in set alone.
    return ReportInputs(contents, TReportContext{});
}

int PrintSummary(const QString &folder, TSummaryFormat format, QByteArray &out, QByteArray &errors,
                 const QStringList &setFiles)
{
    std::optional<TFolderContents> contents = readFolder(folder, errors);
    if (!contents)
        return 1;
    const std::vector<TReportInput> inputs = ReportInputs(*contents, contextOf(folder, setFiles, errors));
    if (format == TSummaryFormat::Csv) {
        out += RenderCsv(inputs).toUtf8();
        return 0;
    }
    QStringList sets;
    for (const TReportInput &input : inputs)
        sets << RenderTable(input);
    out += sets.join(QLatin1Char('\n')).toUtf8();
    return 0;
}

int WriteSummaryFiles(const QString &folder, const QString &xlsx, const QString &pdf, QByteArray &errors,
                      const QStringList &setFiles)
{
    std::optional<TFolderContents> contents = readFolder(folder, errors);
    if (!contents)
        return 1;
    const std::vector<TReportInput> inputs = ReportInputs(*contents, contextOf(folder, setFiles, errors));
    int status = 0;
    QString why;
    // An empty name means that format was not asked for.
    if (!xlsx.isEmpty() && !WriteXlsx(xlsx, inputs, &why)) {
        errors += Say("TSummary", "arithquiz: cannot write %1: %2\n").arg(Printable(xlsx), why).toUtf8();
        status = 1;
    }
    // The PDF is tried even after the XLSX failed, and its success does not reset the status: one
    // failure of two still returns 1.
    if (!pdf.isEmpty() && !WritePdfReport(pdf, inputs, &why)) {
        errors += Say("TSummary", "arithquiz: cannot write %1: %2\n").arg(Printable(pdf), why).toUtf8();
        status = 1;
    }
    return status;
}
