#include "reports/summary.h"

#include "reports/heartbeat.h"

#include "frame/texts.h"

#include "reports/analysis.h"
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
    for (const TSkippedFile &skipped : contents.Skipped)
        errors += Say("TSummary", "arithquiz: skipped %1: %2\n").arg(Printable(skipped.File), skipped.Line).toUtf8();
    return contents;
}

} // namespace

std::vector<TReportInput> ReportInputs(TFolderContents contents)
{
    const std::vector<int> key = BuiltInAnswerKey();
    const std::vector<std::vector<TFlag>> flags = FlagRecords(contents, key);
    // A file's name is unique in its folder: the flags follow the record through the sorting.
    QHash<QString, std::vector<TFlag>> flagsOf;
    for (std::size_t i = 0; i < contents.Records.size(); ++i)
        flagsOf.insert(contents.Records[i].File, flags[i]);

    const std::vector<TSkippedFile> skipped = std::move(contents.Skipped);
    std::map<std::pair<QString, QString>, std::vector<TFoundRecord>> sets;
    for (TFoundRecord &found : contents.Records)
        sets[{found.Record.SetTitle, found.Record.SetSha256}].push_back(std::move(found));
    if (sets.empty())
        sets[{TQuizRecord::BuiltInSetTitle(), QString()}];

    std::vector<TReportInput> inputs;
    for (auto &[set, records] : sets) {
        TReportInput input;
        input.Title = set.first;
        input.Records = SortedForTable(std::move(records));
        input.Classes = ClassesOf(input.Records);
        std::vector<TQuizRecord> plain;
        for (const TFoundRecord &found : input.Records) {
            input.Flags.push_back(flagsOf.value(found.File));
            plain.push_back(found.Record);
            const QDate day = found.Record.Started.date();
            input.From = input.From.isValid() ? std::min(input.From, day) : day;
            input.To = input.To.isValid() ? std::max(input.To, day) : day;
        }
        // The answer key is known for the built-in set only.
        input.Stats = Analyse(plain, set.second.isEmpty() ? key : std::vector<int>{});
        inputs.push_back(std::move(input));
    }
    inputs.front().Skipped = skipped; // the folder's, shown once
    return inputs;
}

int PrintSummary(const QString &folder, TSummaryFormat format, QByteArray &out, QByteArray &errors)
{
    std::optional<TFolderContents> contents = readFolder(folder, errors);
    if (!contents)
        return 1;
    const std::vector<TReportInput> inputs = ReportInputs(std::move(*contents));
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

int WriteSummaryFiles(const QString &folder, const QString &xlsx, const QString &pdf, QByteArray &errors)
{
    std::optional<TFolderContents> contents = readFolder(folder, errors);
    if (!contents)
        return 1;
    const std::vector<TReportInput> inputs = ReportInputs(std::move(*contents));
    int status = 0;
    QString why;
    if (!xlsx.isEmpty() && !WriteXlsx(xlsx, inputs, &why)) {
        errors += Say("TSummary", "arithquiz: cannot write %1: %2\n").arg(Printable(xlsx), why).toUtf8();
        status = 1;
    }
    if (!pdf.isEmpty() && !WritePdfReport(pdf, inputs, &why)) {
        errors += Say("TSummary", "arithquiz: cannot write %1: %2\n").arg(Printable(pdf), why).toUtf8();
        status = 1;
    }
    return status;
}
