/*
 * Turns the bytes of a GIFT file into a question set with a list of problems, and writes a set
 * back as GIFT. ParseGift decodes the bytes to lines, gathers them into blocks at blank lines and
 * has each block cut into title, format, text and answers; a text reader then resolves the escapes
 * and markup of each piece. Failures travel as offsets into the block, which its line table turns
 * into lines of the file. A failed block does not stop the next one, so one pass can report
 * several bad questions. ExportGift goes the other way with the same table of escapes.
 */
#include "quiz/gift.h"

#include "quiz/plural.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

namespace {

using TKind = TRun::TKind;

// One question's lines, joined, with the file's line of each character.
struct TBlock {
    QString Text;
    // Runs parallel to Text, one entry per character, with lines counted from 1. Whatever adds to
    // Text must add as many entries here, or problems are reported on the wrong line.
    std::vector<int> Lines;
    int LineAt(qsizetype i) const
    {
        if (Lines.empty())
            return 0;
        // The clamp gives an offset past the end the last line of the block. A block without
        // characters gives 0, the number that stands for the file as a whole.
        return Lines[std::size_t(std::clamp<qsizetype>(i, 0, qsizetype(Lines.size()) - 1))];
    }
};

// Stops the reading of one question. The offset counts from the start of the block, not of the
// piece being read, so readers of a piece add the place where it begins.
struct TFailure {
    qsizetype At; // in the block
    QString Message;
};

QString q(const QString &s)
{
    return QStringLiteral("«%1»").arg(s);
}

// The file's lines as text, or the line of the first byte that is not UTF-8.
struct TDecoded {
    QStringList Lines;
    int BadLine = 0;
    QString Why;
};

// Stops at the first bad line: BadLine is then its number and Why the reason, while Lines holds
// just the lines before it. BadLine 0 means the whole file was read.
TDecoded decode(const QByteArray &bytes)
{
    TDecoded decoded;
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    int number = 0;
    // The test for number 0 lets an empty file through once, as a single empty line. A newline at
    // the very end adds no further line: "a\n" gives one line, "a".
    while (!rest.isEmpty() || number == 0) {
        ++number;
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        // Takes the carriage return of a CRLF ending; one elsewhere in the line is refused below
        // as a control character.
        if (line.endsWith('\r'))
            line.chop(1);
        // A fresh stateless decoder per line makes a sequence cut off at the line's end an error
        // of that line, instead of carrying it into the next, so the number reported is right.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(line);
        if (decoder.hasError()) {
            decoded.BadLine = number;
            decoded.Why = QStringLiteral("текст не в кодировке UTF-8: сохраните файл в UTF-8");
            return decoded;
        }
        for (const QChar c : text)
            if (c.category() == QChar::Other_Control && c != u'\t') {
                decoded.BadLine = number;
                // The code is padded to four hex digits: 0x1B is shown as U+001B.
                decoded.Why = QStringLiteral("управляющий символ U+%1 в тексте")
                                  .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
                return decoded;
            }
        decoded.Lines.append(text);
        if (end < 0)
            break;
    }
    return decoded;
}

bool isComment(const QString &line)
{
    // Spaces may stand before the slashes, but text may not: "a // b" is an ordinary line.
    return line.trimmed().startsWith(QStringLiteral("//"));
}

// GIFT's escapes; \n is a line break.
constexpr char16_t kEscapable[] = u"=~{}#:\\";

bool escapable(QChar c)
{
    // The array ends with the literal's zero, which the test of e skips; otherwise U+0000 would
    // count as escapable.
    for (const char16_t e : kEscapable)
        if (e && c == QChar(e))
            return true;
    return false;
}

// The first unescaped occurrence of one of `chars` at or after `from`, or -1.
qsizetype findUnescaped(const QString &text, qsizetype from, QStringView chars)
{
    // A backslash takes the next character with it, whatever that is. In "a\{b{" the brace at 2 is
    // passed over and 4 is returned. The search must not start in the middle of an escape, or the
    // escaped character would be found.
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
            continue;
        }
        if (chars.contains(text[i]))
            return i;
    }
    return -1;
}

// Turns a raw piece of GIFT (escapes and, in html, markup still in it) into
// the text a pupil sees.
class TTextReader {
public:
    // Line breaks and pictures are accepted in Question and refused in the other two.
    enum class TWhere { Question, Option, Title };

    // base is the offset of raw's first character in the block, added to each failure. Since raw
    // is copied, a temporary can be handed in.
    TTextReader(const QString &raw, qsizetype base, bool html, TWhere where)
        : m_raw(raw)
        , m_base(base)
        , m_html(html)
        , m_where(where)
    {
    }

    std::optional<TFailure> Read()
    {
        // The handlers share m_i and leave it on the last character they used up, so the loop's
        // own step goes on to the next. A handler that stopped one further would lose a character.
        for (m_i = 0; m_i < m_raw.size(); ++m_i) {
            const QChar c = m_raw[m_i];
            std::optional<TFailure> failure;
            if (c == u'\\')
                failure = Escape();
            else if (c == u'\n' || c == u'\t' || c == u'\r')
                Space();
            else if (m_html && c == u'<')
                failure = Tag();
            else if (m_html && c == u'&')
                failure = Entity();
            else
                Append(c);
            if (failure)
                return failure;
        }
        // An index still open at the end is reported at its opening tag, where the correction
        // belongs, not at the end of the text.
        if (m_script != TKind::Text)
            return Fail(m_scriptAt,
                        QStringLiteral("не закрыт тег %1").arg(q(m_script == TKind::Sub ? "<sub>" : "<sup>")));
        // Trim comes first because spaces after a last break would hide it from the loop below. No
        // second Trim is needed after the breaks go: Break trimmed the text before each when it
        // was added. "a <br> " comes out as "a".
        Trim();
        while (!m_text.empty() && m_text.back().Kind == TKind::Break)
            m_text.pop_back();
        return std::nullopt;
    }

    // Complete after a Read without failure; before that, spaces and breaks at the end may still
    // be in it.
    TRichText Text() const { return m_text; }
    QString Picture() const { return m_picture; }

private:
    TFailure Fail(qsizetype at, const QString &message) const { return {m_base + at, message}; }

    void Append(QChar c) { Append(QString(c)); }
    void Append(const QString &s)
    {
        // The picture is shown apart from the text: of the spaces either
        // side of it, one stays.
        if (std::exchange(m_afterPicture, false) && s == u" " && (m_text.empty() || m_text.back().Text.endsWith(u' ')))
            return;
        // Runs of one kind side by side are one run: a<sub></sub>b is ab,
        // and <sub>1</sub><sub>2</sub> is <sub>12</sub>.
        if (m_text.empty() || m_text.back().Kind != m_script || m_text.back().Kind == TKind::Break)
            m_text.push_back({m_script, {}});
        // The last run now has the current kind, either found so or just pushed. Because runs are
        // made when a character arrives, not when a tag opens, an empty pair of tags leaves
        // nothing behind.
        m_text.back().Text += s;
    }

    // A line break in the file, with the spaces around it, is one space.
    void Space()
    {
        if (!m_text.empty() && m_text.back().Kind == m_script && m_text.back().Text.endsWith(u' '))
            return;
        Append(QChar(u' '));
        while (m_i + 1 < m_raw.size() && (m_raw[m_i + 1] == u' ' || m_raw[m_i + 1].isSpace()))
            ++m_i;
    }

    std::optional<TFailure> Escape()
    {
        if (m_i + 1 >= m_raw.size())
            return Fail(m_i,
                        QStringLiteral("обратная косая черта в конце текста: чтобы написать её саму, "
                                       "напишите \\\\"));
        // Moves onto the character after the backslash, which is why the failures and the break
        // below are placed at m_i - 1, the backslash itself.
        const QChar next = m_raw[++m_i];
        if (escapable(next)) {
            Append(next);
            return std::nullopt;
        }
        // The letter n is not in the table of escapes, since it stands for a break and not for
        // itself. This works with and without html.
        if (next == u'n')
            return Break(m_i - 1);
        return Fail(m_i - 1,
                    QStringLiteral("неизвестная последовательность %1: допускаются \\=, \\~, \\{, \\}, "
                                   "\\#, \\:, \\\\ и \\n")
                        .arg(q(QStringLiteral("\\") + next)));
    }

    std::optional<TFailure> Break(qsizetype at)
    {
        if (m_where != TWhere::Question)
            return Fail(at, QStringLiteral("перенос строки допускается только в тексте вопроса"));
        if (m_script != TKind::Text)
            return Fail(at, QStringLiteral("перенос строки внутри <sub> или <sup>"));
        // Must come before the break is pushed: Trim looks for trailing spaces in the last run,
        // and after the push that would be the break.
        Trim();
        m_text.push_back({TKind::Break, {}});
        return std::nullopt;
    }

    std::optional<TFailure> Tag()
    {
        const qsizetype start = m_i;
        const qsizetype end = m_raw.indexOf(u'>', start);
        if (end < 0)
            return Fail(start, QStringLiteral("знак «<» без «>»: чтобы написать его сам, напишите &lt;"));
        // Simplifying turns line breaks and repeated spaces inside the tag into single spaces, so
        // a tag split over two lines is still recognised.
        QString tag = m_raw.mid(start + 1, end - start - 1).simplified();
        // In options = must be escaped, also inside a tag (src\="...").
        for (qsizetype k = 0; k + 1 < tag.size(); ++k)
            if (tag[k] == u'\\' && escapable(tag[k + 1]))
                tag.remove(k, 1);
        // From here on the cursor stands on the closing bracket, so reading resumes after the tag
        // whichever branch handles it.
        m_i = end;
        // The lower-case copy serves for recognising the tag. The original is kept for the
        // picture, whose file name must not change case, and for messages.
        const QString lower = tag.toLower();
        // There is one current script and no stack, so an index inside another, even of the same
        // kind, is refused rather than flattened.
        if (lower == u"sub" || lower == u"sup") {
            if (m_script != TKind::Text)
                return Fail(
                    start,
                    QStringLiteral("тег %1 внутри другого индекса").arg(q(QLatin1Char('<') + tag + QLatin1Char('>'))));
            m_script = lower == u"sub" ? TKind::Sub : TKind::Sup;
            m_scriptAt = start;
            return std::nullopt;
        }
        if (lower == u"/sub" || lower == u"/sup") {
            const TKind closing = lower == u"/sub" ? TKind::Sub : TKind::Sup;
            // Covers two cases at once: a closing tag of the other kind, and one with nothing
            // open, when m_script is Text and equals neither.
            if (m_script != closing)
                return Fail(start,
                            QStringLiteral("закрывающий тег %1 без открывающего")
                                .arg(q(QLatin1Char('<') + tag + QLatin1Char('>'))));
            m_script = TKind::Text;
            return std::nullopt;
        }
        if (lower == u"br" || lower == u"br/" || lower == u"br /")
            return Break(start);
        if (lower.startsWith(QStringLiteral("img ")))
            return Image(start, tag.mid(4).trimmed());
        return Fail(start,
                    QStringLiteral("тег %1 не поддерживается: допускаются <sub>, <sup>, <br> и <img src=\"...\">")
                        .arg(q(QLatin1Char('<') + tag + QLatin1Char('>'))));
    }

    // attributes is what follows "img " in the tag, with the GIFT escapes already taken out by
    // Tag.
    std::optional<TFailure> Image(qsizetype at, QString attributes)
    {
        if (m_where != TWhere::Question)
            return Fail(at, QStringLiteral("картинка допускается только в тексте вопроса"));
        if (!m_picture.isEmpty())
            return Fail(at, QStringLiteral("вторая картинка в вопросе: допускается одна"));
        // Drops the slash of a self-closed tag, which would otherwise stand after the closing
        // quote and fail the quote test.
        if (attributes.endsWith(u'/'))
            attributes.chop(1);
        attributes = attributes.trimmed();
        const QString prefix = QStringLiteral("src=");
        // The two extra characters are the pair of quotes, so reading the character after the
        // prefix stays within the string.
        if (!attributes.startsWith(prefix, Qt::CaseInsensitive) || attributes.size() < prefix.size() + 2)
            return Fail(at, QStringLiteral("у картинки нет src=\"имя файла\""));
        const QChar quote = attributes[prefix.size()];
        if ((quote != u'"' && quote != u'\'') || !attributes.endsWith(quote))
            return Fail(at, QStringLiteral("имя файла картинки не в кавычках или после него есть что-то ещё"));
        // For src="a.png", 11 characters long, this takes 11 - 4 - 2 = 5 characters from position
        // 5: a.png.
        const QString src = attributes.mid(prefix.size() + 1, attributes.size() - prefix.size() - 2);
        if (src.isEmpty())
            return Fail(at, QStringLiteral("у картинки нет src=\"имя файла\""));
        // Also catches a further attribute. With src="a.png" alt="x" the last character is a quote
        // too, so the test above passes, but the name then has quotes inside it.
        for (const QChar c : src)
            if (c == u'"' || c == u'\'' || c == u'<' || c == u'>' || (c.isSpace() && c != u' '))
                return Fail(at,
                            QStringLiteral("в имени файла картинки %1 есть кавычка или знак < >: "
                                           "переименуйте файл")
                                .arg(q(src)));
        // Splitting at slashes finds ".." as a whole part, so "a..b.png" passes and "a/../b.png"
        // does not. An empty part comes from a doubled or trailing slash. Subfolders are accepted:
        // "pics/a.png" is a valid name.
        const QStringList parts = src.split(u'/');
        if (src.startsWith(u'/') || src.contains(u'\\') || src.contains(u':') || parts.contains(QStringLiteral(".."))
            || parts.contains(QString()))
            return Fail(at,
                        QStringLiteral("картинка %1 вне папки набора: допускается только файл в папке "
                                       "набора, без «..» и без полного пути")
                            .arg(q(src)));
        // The last suffix decides, in either case of letters; the file itself is not opened here.
        const QString suffix = QFileInfo(src).suffix().toLower();
        if (suffix != u"png" && suffix != u"jpg" && suffix != u"jpeg")
            return Fail(at, QStringLiteral("картинка %1 не PNG и не JPEG").arg(q(src)));
        // A name that is not empty also marks that a picture has been seen, which is how a second
        // one is refused.
        m_picture = src;
        m_afterPicture = true;
        return std::nullopt;
    }

    std::optional<TFailure> Entity()
    {
        static const std::pair<const char16_t *, char16_t> kEntities[] = {
            {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", u'\u00a0'}};
        // The name reaches to the next semicolon, however far, and must match exactly. "a & b;"
        // gives the name " b" and fails, as does an upper-case &LT;.
        const qsizetype end = m_raw.indexOf(u';', m_i);
        const QString name = end < 0 ? QString() : m_raw.mid(m_i + 1, end - m_i - 1);
        for (const auto &[entity, c] : kEntities)
            if (name == QStringView(entity)) {
                // Goes straight to Append, so a bracket written as an entity stays text and cannot
                // open a tag. A no-break space is not a plain space and survives Trim.
                Append(QChar(c));
                m_i = end;
                return std::nullopt;
            }
        return Fail(m_i,
                    QStringLiteral("знак «&» не начинает &lt;, &gt;, &amp;, &quot;, &apos; или &nbsp;: "
                                   "чтобы написать его сам, напишите &amp;"));
    }

    // Spaces at either end of the text, or before a break, are not shown.
    void Trim()
    {
        // Works back from the end through plain text runs, dropping those left empty. It stops at
        // a break or an index, whose own spaces are kept.
        while (!m_text.empty() && m_text.back().Kind == TKind::Text) {
            while (m_text.back().Text.endsWith(u' '))
                m_text.back().Text.chop(1);
            if (!m_text.back().Text.isEmpty())
                break;
            m_text.pop_back();
        }
        // The second pass strips leading spaces where a line begins: in the first run, and in a
        // run right after a break.
        for (std::size_t i = 0; i < m_text.size(); ++i) {
            if (m_text[i].Kind != TKind::Text || (i > 0 && m_text[i - 1].Kind != TKind::Break))
                continue;
            while (m_text[i].Text.startsWith(u' '))
                m_text[i].Text.remove(0, 1);
            // Stepping i back makes the loop look at the same place again, now holding the next
            // run. At 0 the unsigned index wraps round and the loop's increment brings it back to
            // 0.
            if (m_text[i].Text.isEmpty())
                m_text.erase(m_text.begin() + qsizetype(i--));
        }
    }

    const QString m_raw;
    const qsizetype m_base;
    const bool m_html;
    const TWhere m_where;
    // The cursor in m_raw, shared by Read and its handlers.
    qsizetype m_i = 0;
    TRichText m_text;
    // The kind of run the next character goes into; Text while no index is open.
    TKind m_script = TKind::Text;
    // Where the open index began; has meaning while m_script is not Text.
    qsizetype m_scriptAt = 0;
    QString m_picture;
    bool m_afterPicture = false;
};

struct TAnswerRaw {
    bool Right;
    qsizetype At; // of the marker
    // Still with its escapes, and without a character left out, so position k here is At + 1 + k
    // in the block.
    QString Raw;
};

// The answers between { and }, each after its = or ~.
std::variant<std::vector<TAnswerRaw>, TFailure> splitAnswers(const QString &block, qsizetype open, qsizetype close)
{
    // Position i in this piece is open + 1 + i in the block, the form the failures below use. The
    // caller has made sure that no unescaped brace lies between the two.
    const QString inside = block.mid(open + 1, close - open - 1);
    // The kinds of question that are not supported are recognised first, so that they get a
    // message of their own instead of the general one about text before the first option.
    const QString trimmed = inside.trimmed();
    if (trimmed.isEmpty())
        return TFailure{open,
                        QStringLiteral("вопрос без вариантов ответа (эссе) не поддерживается: нужны варианты "
                                       "=верный и ~неверный")};
    if (trimmed.startsWith(u'#'))
        return TFailure{open,
                        QStringLiteral("числовой вопрос ({#...}) не поддерживается: нужны варианты =верный и "
                                       "~неверный")};
    static const QStringList kTrueFalse = {"T", "F", "TRUE", "FALSE"};
    // Cutting at # recognises a true-or-false answer that carries feedback too: "TRUE#well done"
    // is compared as "TRUE".
    if (kTrueFalse.contains(trimmed.section(u'#', 0, 0).trimmed(), Qt::CaseInsensitive))
        return TFailure{open,
                        QStringLiteral("вопрос «верно или неверно» не поддерживается: нужны варианты "
                                       "=верный и ~неверный")};
    std::vector<TAnswerRaw> answers;
    for (qsizetype i = 0; i < inside.size(); ++i) {
        const QChar c = inside[i];
        if (c == u'\\') {
            if (answers.empty())
                return TFailure{open + 1 + i,
                                QStringLiteral("текст перед первым вариантом: каждый вариант "
                                               "начинается с = или ~")};
            // The pair is copied whole and left for the text reader to resolve. Looking at the
            // second character by itself would make "\=" start a new answer.
            answers.back().Raw += c;
            if (i + 1 < inside.size())
                answers.back().Raw += inside[++i];
            continue;
        }
        if (c == u'=' || c == u'~') {
            answers.push_back({c == u'=', open + 1 + i, {}});
            continue;
        }
        if (c == u'#')
            return TFailure{open + 1 + i,
                            QStringLiteral("отзывы к ответам (#...) не поддерживаются; чтобы написать "
                                           "знак # сам, напишите \\#")};
        // Spaces and line breaks between the brace and the first marker are skipped; anything else
        // there belongs to no answer.
        if (answers.empty()) {
            if (!c.isSpace())
                return TFailure{open + 1 + i,
                                QStringLiteral("текст перед первым вариантом: каждый вариант "
                                               "начинается с = или ~")};
            continue;
        }
        answers.back().Raw += c;
    }
    // Done after the split because both tests need the whole answer. An arrow counts as matching
    // in right answers alone, so a wrong option may contain "->".
    for (const TAnswerRaw &answer : answers) {
        if (answer.Raw.trimmed().startsWith(u'%'))
            return TFailure{answer.At, QStringLiteral("веса ответов (%...%) не поддерживаются")};
        if (answer.Right && answer.Raw.contains(QStringLiteral("->")))
            return TFailure{answer.At, QStringLiteral("вопрос на соответствие (->) не поддерживается")};
    }
    return answers;
}

// Reads one block from front to back: title, format, text, answers. It refers to the block without
// copying it, so the block must outlive the reader.
class TQuestionReader {
public:
    explicit TQuestionReader(const TBlock &block)
        : m_block(block)
        , m_text(block.Text)
    {
    }

    std::variant<TSetQuestion, TFailure> Read()
    {
        TSetQuestion question;
        question.Line = m_block.LineAt(0);
        qsizetype i = Skip(0);
        // The title is optional. Asking mid for characters past the end gives a shorter string, so
        // a block that has run out needs no test of its own.
        if (m_text.mid(i, 2) == u"::") {
            // An escaped colon can be the first of a found pair, so the search moves on by one,
            // not two. In "::a\:::" the pair at 4 is escaped and the one at 5 closes, giving the
            // title "a:".
            qsizetype end = i + 2;
            while ((end = m_text.indexOf(QStringLiteral("::"), end)) >= 0 && Escaped(end))
                ++end;
            if (end < 0)
                return TFailure{i, QStringLiteral("название вопроса не закрыто «::»")};
            TTextReader title(m_text.mid(i + 2, end - i - 2), i + 2, false, TTextReader::TWhere::Title);
            if (auto failure = title.Read())
                return *failure;
            question.Title = PlainText(title.Text());
            i = Skip(end + 2);
        }
        // Without a format mark the text is plain: brackets and ampersands are shown as written,
        // while the backslash escapes still apply.
        bool html = false;
        if (m_text.mid(i, 1) == u"[") {
            const qsizetype end = m_text.indexOf(u']', i);
            const QString format = end < 0 ? QString() : m_text.mid(i + 1, end - i - 1);
            if (format == u"html")
                html = true;
            else if (format != u"plain" && format != u"moodle")
                return TFailure{i,
                                QStringLiteral("формат текста %1 не поддерживается: допускаются [html] и [plain]")
                                    .arg(q(m_text.mid(i, end < 0 ? 12 : end - i + 1)))};
            // A missing bracket has failed above, its empty format matching no accepted name, so
            // end is a real position here.
            i = end + 1;
        }
        // Looks for both braces, so that a closing one ahead of the opening one is noticed and
        // reported where it stands.
        const qsizetype open = findUnescaped(m_text, i, u"{}");
        if (open < 0 || m_text[open] == u'}')
            return TFailure{open < 0 ? i : open, QStringLiteral("нет вариантов ответа в фигурных скобках { }")};
        // An opening brace met first means a nested one; the failure then points at it, and at the
        // first brace if nothing closes.
        const qsizetype close = findUnescaped(m_text, open + 1, u"{}");
        if (close < 0 || m_text[close] == u'{')
            return TFailure{close < 0 ? open : close, QStringLiteral("варианты ответа не закрыты «}»")};
        if (!m_text.mid(close + 1).trimmed().isEmpty())
            return TFailure{close + 1,
                            QStringLiteral("текст после вариантов ответа (вопрос с пропущенным словом) не "
                                           "поддерживается: варианты ставятся в конце вопроса")};
        TTextReader text(m_text.mid(i, open - i), i, html, TTextReader::TWhere::Question);
        if (auto failure = text.Read())
            return *failure;
        question.Text = text.Text();
        question.Picture = text.Picture();
        // A picture by itself is enough for a question.
        if (question.Text.empty() && question.Picture.isEmpty())
            return TFailure{i, QStringLiteral("у вопроса нет текста")};
        auto split = splitAnswers(m_text, open, close);
        if (auto *failure = std::get_if<TFailure>(&split))
            return *failure;
        const auto &answers = std::get<std::vector<TAnswerRaw>>(split);
        int rights = 0;
        for (const TAnswerRaw &answer : answers) {
            // The answer's text begins one past its marker, which keeps failure positions true to
            // the block.
            TTextReader option(answer.Raw, answer.At + 1, html, TTextReader::TWhere::Option);
            if (auto failure = option.Read())
                return *failure;
            question.Options.push_back(option.Text());
            if (answer.Right) {
                ++rights;
                // Counted from 1, and taken after the option is added: for "~3 =4 ~5" Right is 2.
                // With several right answers the last would stay, but Check refuses that.
                question.Right = int(question.Options.size());
            }
        }
        return Check(std::move(question), answers, rights, open);
    }

private:
    std::variant<TSetQuestion, TFailure> Check(TSetQuestion question, const std::vector<TAnswerRaw> &answers,
                                               int rights, qsizetype open)
    {
        const int count = int(answers.size());
        // At least one answer exists by now, so equality means that none is wrong. Tested before
        // the count of right ones, so "{=4 =four}" is reported as a short-answer question, not as
        // having two right answers.
        if (rights == count)
            return TFailure{open,
                            QStringLiteral("у вопроса нет неверных вариантов (~): вопрос с кратким ответом не "
                                           "поддерживается")};
        if (rights == 0)
            return TFailure{open, QStringLiteral("у вопроса нет верного варианта: отметьте один знаком =")};
        if (rights > 1)
            return TFailure{open,
                            QStringLiteral("у вопроса %1 %2, а нужен один")
                                .arg(rights)
                                .arg(PluralForm(rights, "верный вариант", "верных варианта", "верных вариантов"))};
        if (count < TQuestionSet::MinOptions || count > TQuestionSet::MaxOptions)
            return TFailure{open,
                            QStringLiteral("у вопроса %1 %2, а нужно от %3 до %4")
                                .arg(count)
                                .arg(PluralForm(count, "вариант", "варианта", "вариантов"))
                                .arg(TQuestionSet::MinOptions)
                                .arg(TQuestionSet::MaxOptions)};
        // Options without text point at the rows of the picture: all of them, or none.
        int empty = 0;
        // The number of empty options must be known before the first is judged: one empty among
        // three is a mistake, three of three beside a picture are not. Without a picture a single
        // empty one fails.
        for (const TRichText &option : question.Options)
            empty += option.empty() ? 1 : 0;
        for (std::size_t k = 0; k < answers.size(); ++k)
            if (question.Options[k].empty() && (question.Picture.isEmpty() || empty != count))
                return TFailure{answers[k].At,
                                QStringLiteral("пустой вариант ответа (без текста варианты бывают, "
                                               "только когда все они указывают на строки картинки)")};
        return question;
    }

    qsizetype Skip(qsizetype i) const
    {
        while (i < m_text.size() && m_text[i].isSpace())
            ++i;
        return i;
    }
    // An odd number of backslashes escapes the character; an even number is pairs that stand for
    // backslashes themselves.
    bool Escaped(qsizetype at) const
    {
        qsizetype slashes = 0;
        while (at - 1 - slashes >= 0 && m_text[at - 1 - slashes] == u'\\')
            ++slashes;
        return slashes % 2 == 1;
    }

    const TBlock &m_block;
    const QString &m_text;
};

// The file's questions, each the lines between blank lines, comments left out.
struct TBlocks {
    std::vector<TBlock> Questions;
    QString Category;
};

TBlocks blocksOf(const QStringList &lines)
{
    TBlocks blocks;
    TBlock current;
    // Closes the block in hand, if it has text. Assigning an empty block afterwards gives the
    // moved-from one a known state to build on.
    const auto flush = [&] {
        if (!current.Text.trimmed().isEmpty())
            blocks.Questions.push_back(std::move(current));
        current = {};
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines[n];
        // A blank line ends the question even between its braces, so the answers must not be
        // spaced apart with one.
        if (line.trimmed().isEmpty()) {
            flush();
            continue;
        }
        if (isComment(line))
            continue;
        // Recognised before a question's text has begun; further down it is part of the text. The
        // first category with a name wins, and a question may follow on the very next line.
        if (current.Text.isEmpty() && line.trimmed().startsWith(QStringLiteral("$CATEGORY:"))) {
            if (blocks.Category.isEmpty())
                blocks.Category = line.trimmed().mid(10).trimmed();
            continue;
        }
        if (!current.Text.isEmpty()) {
            current.Text += u'\n';
            current.Lines.push_back(int(n));
        }
        current.Text += line;
        current.Lines.insert(current.Lines.end(), std::size_t(line.size()), int(n + 1));
    }
    // The last question need not be followed by a blank line.
    flush();
    return blocks;
}

} // namespace

// Does not open the file: file serves for the folder, the name and the fallback title. Problems
// and questions can come back together, so a caller must look at Problems before using the set.
TGiftParsed ParseGift(const QByteArray &bytes, const QString &file)
{
    TGiftParsed parsed;
    TQuestionSet &set = parsed.Set;
    const QFileInfo info(file);
    set.File = file;
    set.Folder = info.absolutePath();
    // Taken over the bytes as given, before the byte order mark and line endings are dropped, so a
    // change in those alone gives another hash.
    set.Sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    if (bytes.size() > kMaxGiftBytes) {
        parsed.Problems.push_back({0, QStringLiteral("файл больше 1 МБ: это не набор вопросов")});
        return parsed;
    }
    const TDecoded decoded = decode(bytes);
    if (decoded.BadLine) {
        parsed.Problems.push_back({decoded.BadLine, decoded.Why});
        return parsed;
    }
    const TBlocks blocks = blocksOf(decoded.Lines);
    // The fallback drops the last suffix alone: "tens.v2.gift" becomes "tens.v2".
    set.Title = blocks.Category.isEmpty() ? info.completeBaseName() : blocks.Category;
    for (const TBlock &block : blocks.Questions) {
        auto read = TQuestionReader(block).Read();
        if (auto *failure = std::get_if<TFailure>(&read)) {
            parsed.Problems.push_back({block.LineAt(failure->At), failure->Message});
            continue;
        }
        set.Questions.push_back(std::get<TSetQuestion>(std::move(read)));
        // Equality reports the excess once, at the first question over the limit. Later blocks are
        // still read, so their own problems are listed too.
        if (set.Questions.size() == TQuestionSet::MaxQuestions + 1)
            parsed.Problems.push_back(
                {set.Questions.back().Line, QStringLiteral("вопросов больше %1").arg(TQuestionSet::MaxQuestions)});
    }
    // Asks for blocks, not accepted questions: a file whose questions all failed already has its
    // problems listed.
    if (blocks.Questions.empty())
        parsed.Problems.push_back({0, QStringLiteral("в файле нет ни одного вопроса")});
    return parsed;
}

namespace {

// GIFT's escapes, and in [html] the entities of the characters markup takes.
QString escaped(const QString &text, bool html = true)
{
    QString out;
    for (const QChar c : text) {
        // No character is both in the escape table and among the entities, so one is never treated
        // twice: "a=1<b" becomes "a\=1&lt;b".
        if (escapable(c))
            out += u'\\';
        if (!html)
            out += c;
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == QChar(0xa0))
            out += QStringLiteral("&nbsp;");
        else
            out += c;
    }
    return out;
}

// The counterpart of the text reader in html mode; an option without text gives an empty string.
QString markup(const TRichText &text)
{
    QString out;
    for (const TRun &run : text) {
        switch (run.Kind) {
        case TKind::Text:
            out += escaped(run.Text);
            break;
        case TKind::Sub:
            out += QStringLiteral("<sub>%1</sub>").arg(escaped(run.Text));
            break;
        case TKind::Sup:
            out += QStringLiteral("<sup>%1</sup>").arg(escaped(run.Text));
            break;
        case TKind::Break:
            out += QStringLiteral("<br>");
            break;
        }
    }
    return out;
}

} // namespace

QByteArray ExportGift(const TQuestionSet &set)
{
    // Both values go in with one arg call, so a percent sign and digit in the title are not taken
    // for a placeholder. The category is written without escapes because it is read back without
    // resolving them.
    QString out = QStringLiteral("// Вопросы набора %1 в формате GIFT: один верный вариант (=) и неверные (~).\n"
                                 "$CATEGORY: %2\n")
                      .arg(q(set.Title), set.Title);
    for (const TSetQuestion &question : set.Questions) {
        // The blank line is what separates one block from the next when the file is read.
        out += u'\n';
        if (!question.Title.isEmpty())
            out += QStringLiteral("::%1::").arg(escaped(question.Title, false));
        // Marked as html in each case, since the tags and entities written here would otherwise be
        // read as plain characters.
        out += QStringLiteral("[html]") + markup(question.Text);
        // The name gets backslash escapes but no entities: inside a tag the reader resolves the
        // former and not the latter.
        if (!question.Picture.isEmpty())
            out += QStringLiteral(" <img src=\"%1\">").arg(escaped(question.Picture, false));
        out += QStringLiteral(" {\n");
        for (std::size_t i = 0; i < question.Options.size(); ++i)
            out += QStringLiteral("    %1%2\n")
                       .arg(QChar(int(i + 1) == question.Right ? u'=' : u'~'))
                       .arg(markup(question.Options[i]));
        out += QStringLiteral("}\n");
    }
    return out.toUtf8();
}
