/*
 * Keeps the question sets in one list and answers lookups by a record's title and hash.
 * TeacherSets builds a catalogue: the constructor puts the built-in set in first, then each file
 * goes through AddFile, which parses it and hands a usable set to Add. Info then packs what Find
 * returns into a TSetInfo that shares ownership of the set, so QuestionWords and OptionWords can
 * read its texts without the catalogue.
 */
#include "reports/sets.h"

#include "quiz/gift.h"
#include "records/schoolsettings.h"

#include <QFile>

#include <algorithm>

TSetCatalogue::TSetCatalogue()
{
    m_sets.push_back(std::make_shared<const TQuestionSet>(BuiltInSet()));
}

QString TSetInfo::Label(bool withVersion) const
{
    if (!withVersion || Sha256.isEmpty())
        return Title;
    // Both values go into one arg() call, so a title that itself contains "%2" is not filled in by
    // the second.
    return QStringLiteral("%1 (версия %2)").arg(Title, Sha256.left(8));
}

bool TSetCatalogue::AddFile(const QString &file, QString *why)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("%1: не читается (%2)").arg(file, in.errorString());
        return false;
    }
    // One byte past the limit is asked for, so an oversized file reaches ParseGift longer than the
    // limit, yet is not read whole.
    const QByteArray bytes = in.read(kMaxGiftBytes + 1);
    TGiftParsed parsed = ParseGift(bytes, file);
    // As the quiz takes it: a set with notices alone (a skipped essay,
    // feedback not shown) is the set the pupils took.
    if (!parsed.Good()) {
        // Notices are passed over to name the first real error; if there is none, the set failed
        // for want of questions.
        const auto error = std::find_if(parsed.Problems.begin(), parsed.Problems.end(),
                                        [](const TSetProblem &problem) { return !problem.Notice; });
        if (why)
            *why = QStringLiteral("%1: не набор вопросов (%2)")
                       .arg(file, error == parsed.Problems.end() ? QStringLiteral("вопросов нет") : error->Message);
        return false;
    }
    Add(std::move(parsed.Set));
    return true;
}

void TSetCatalogue::Add(TQuestionSet set)
{
    for (const auto &known : m_sets)
        if (known->Sha256 == set.Sha256 && known->Title == set.Title)
            return;
    m_sets.push_back(std::make_shared<const TQuestionSet>(std::move(set)));
}

std::shared_ptr<const TQuestionSet> TSetCatalogue::Find(const QString &title, const QString &sha256) const
{
    // A set is its file: the hash decides, the title only for the built-in set.
    for (const auto &set : m_sets)
        if (set->Sha256 == sha256 && (!sha256.isEmpty() || set->Title == title))
            return set;
    return nullptr;
}

std::vector<int> TSetCatalogue::KeyOf(const TQuizRecord &record) const
{
    // The :: is needed: inside the class the member KeyOf hides the free function of the same
    // name.
    const auto set = Find(record);
    return set ? ::KeyOf(*set) : std::vector<int>{};
}

TSetInfo TSetCatalogue::Info(const QString &title, const QString &sha256, int answered) const
{
    TSetInfo info;
    info.Title = title;
    info.Sha256 = sha256;
    info.Set = Find(title, sha256);
    if (info.Set) {
        info.Key = ::KeyOf(*info.Set);
        info.Questions = int(info.Set->Questions.size());
    } else {
        info.Questions = answered;
    }
    return info;
}

std::vector<int> KeyOf(const TQuestionSet &set)
{
    std::vector<int> key;
    for (const TSetQuestion &question : set.Questions)
        key.push_back(question.Right);
    return key;
}

TSetCatalogue TeacherSets(const QStringList &files, QStringList *problems)
{
    TSetCatalogue sets;
    const QSettings settings = SchoolSettings();
    QStringList all;
    // School's file first, then the settings list, then the caller's; a set that comes up twice is
    // kept once by Add.
    if (const QString school = settings.value(QStringLiteral("questions/file")).toString(); !school.isEmpty())
        all << school;
    all << settings.value(QStringLiteral("sets/files")).toString().split(u';', Qt::SkipEmptyParts);
    all << files;
    for (const QString &file : all) {
        QString why;
        // AddFile must stay left of the &&, or nothing would load when `problems` is null.
        if (!sets.AddFile(file.trimmed(), &why) && problems)
            *problems << why;
    }
    return sets;
}

QString QuestionWords(const TSetInfo &set, int number)
{
    // The test for below 1 comes before the cast, which would turn -1 into a huge index.
    if (!set.Set || number < 1 || std::size_t(number) > set.Set->Questions.size())
        return {};
    return PlainText(set.Set->Questions[std::size_t(number - 1)].Text).simplified();
}

QString OptionWords(const TSetInfo &set, int number, int option)
{
    if (!set.Set || number < 1 || std::size_t(number) > set.Set->Questions.size())
        return {};
    const TSetQuestion &question = set.Set->Questions[std::size_t(number - 1)];
    if (option < 1 || std::size_t(option) > question.Options.size())
        return {};
    return PlainText(question.Options[std::size_t(option - 1)]).simplified();
}
