/*
 * Turns the bytes of a GIFT file into a question set with a list of problems, and writes a set
 * back as GIFT text. Reading runs in stages: bytes are decoded into lines, lines are gathered into
 * blocks, and a block is read as one question, whose texts go through a text reader and whose
 * formulas go on to a TeX reader. The readers note problems by position in the block, and the
 * parser turns these into file lines at the end. An error withholds its question but not the
 * reading of the next, so one pass gathers problems from the whole file.
 */
#include "quiz/gift.h"

#include "quiz/plural.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <variant>

namespace {

using TKind = TRun::TKind;

// One question's lines, joined, with the file's line of each character.
struct TBlock {
    // Text and Lines are kept the same length: Lines[i] is the file line, counted from 1, of
    // Text[i]. Whoever adds to one must add as much to the other, or problems are reported on
    // wrong lines.
    QString Text;
    std::vector<int> Lines;
    int LineAt(qsizetype i) const
    {
        if (Lines.empty())
            return 0;
        // A position at or past the end counts as the last character, so a problem found where the
        // text breaks off still gets a line.
        return Lines[std::size_t(std::clamp<qsizetype>(i, 0, qsizetype(Lines.size()) - 1))];
    }
};

// A problem is kept with its position rather than its line, since the readers know only offsets;
// ParseGift looks up the line through LineAt.
struct TFailure {
    qsizetype At; // in the block
    QString Message;
    // A notice is shown to the user but does not withhold the question: Finish and Failing look
    // for failures without this flag.
    bool Notice = false;
};
using TFailures = std::vector<TFailure>;

QString q(const QString &s)
{
    return QStringLiteral("«%1»").arg(s);
}

// ---------------------------------------------------------------- the file's text

struct TDecoded {
    // Stays empty when damaged UTF-16 stops the decoding; ParseGift takes an error together with
    // no lines as the sign to give up. An error with lines present lets the reading go on.
    QStringList Lines;
    std::vector<TSetProblem> Problems;
};

// Every other byte zero, as UTF-16 without its byte order mark writes
// Latin letters, digits, spaces and line ends.
std::optional<QStringDecoder::Encoding> utf16WithoutMark(const QByteArray &bytes)
{
    // UTF-16 comes in pairs of bytes, and fewer than two characters are too little to judge by.
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return std::nullopt;
    // Counted apart, because the place of the zero tells the byte order: a Latin letter has its
    // zero byte second in little endian and first in big endian.
    qsizetype evenZero = 0, oddZero = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        evenZero += bytes[i] == 0 ? 1 : 0;
        oddZero += bytes[i + 1] == 0 ? 1 : 0;
    }
    const qsizetype pairs = bytes.size() / 2;
    // A third of the pairs is enough, as Cyrillic letters have no zero byte. In little endian "Да
    // 1" is four pairs, of which the space and the digit end in zero: 2 * 3 >= 4 holds. Ordinary
    // UTF-8 text has no zero bytes, so both counts are 0 and neither test passes.
    if (oddZero * 3 >= pairs && evenZero == 0)
        return QStringDecoder::Utf16LE;
    if (evenZero * 3 >= pairs && oddZero == 0)
        return QStringDecoder::Utf16BE;
    return std::nullopt;
}

// The file's text in UTF-8, UTF-16 (with or without its mark) or, failing
// UTF-8, Windows-1251, the encoding Russian school machines save plain text
// in; a notice names any but UTF-8. Lines end in CR LF, LF or CR alike.
TDecoded decode(const QByteArray &bytes)
{
    TDecoded decoded;
    QString text;
    std::optional<QStringDecoder::Encoding> utf16;
    QByteArrayView rest(bytes);
    // A byte order mark settles the encoding and is cut off before decoding; the guess from zero
    // bytes is made only where neither mark is found.
    if (rest.startsWith("\xFF\xFE")) {
        utf16 = QStringDecoder::Utf16LE;
        rest = rest.sliced(2);
    } else if (rest.startsWith("\xFE\xFF")) {
        utf16 = QStringDecoder::Utf16BE;
        rest = rest.sliced(2);
    } else {
        utf16 = utf16WithoutMark(bytes);
    }
    if (utf16) {
        QStringDecoder decoder(*utf16);
        text = decoder(rest);
        // The size is tested as well, because the decoder may hold back half a character at the
        // end, waiting for more input, without calling it an error.
        if (decoder.hasError() || rest.size() % 2 != 0) {
            decoded.Problems.push_back({0, QStringLiteral("файл в кодировке UTF-16 повреждён: сохраните его в UTF-8")});
            return decoded;
        }
        decoded.Problems.push_back({0, QStringLiteral("файл в кодировке UTF-16: прочитан"), true});
    } else {
        // The mark is cut off ahead of both readings below: Windows-1251 would show its three
        // bytes as three characters at the start of the first line.
        if (rest.startsWith("\xEF\xBB\xBF"))
            rest = rest.sliced(3);
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(rest);
        // A single invalid sequence sends the whole text through the other encoding, not just the
        // bad bytes, since a file is taken to be in one encoding throughout.
        if (utf8.hasError()) {
            QStringDecoder cp1251("windows-1251");
            text = cp1251(rest);
            decoded.Problems.push_back(
                {0,
                 QStringLiteral("файл не в UTF-8: прочитан как Windows-1251; если буквы в вопросах не те, "
                                "сохраните файл в UTF-8"),
                 true});
        }
    }
    // CR LF must come first in the pattern. Were a lone CR tried before it, each CR LF would count
    // as two line ends, and the empty line between them would cut questions apart.
    decoded.Lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (qsizetype n = 0; n < decoded.Lines.size(); ++n)
        for (const QChar c : std::as_const(decoded.Lines[n]))
            if ((c.category() == QChar::Other_Control && c != u'\t') || c == QChar::Null) {
                // This is an error, not a notice, yet the lines are kept, so the questions are
                // still read and their problems listed too. The number is padded to four digits:
                // character 7 is reported as U+0007.
                decoded.Problems.push_back(
                    {int(n + 1), QStringLiteral("управляющий символ U+%1 в тексте")
                                     .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'))});
                // One report per line is enough, however many such characters it holds.
                break;
            }
    return decoded;
}

bool isComment(const QString &line)
{
    // Spaces before the slashes do not matter; slashes further along a line are ordinary text.
    return line.trimmed().startsWith(QStringLiteral("//"));
}

// GIFT's escapes; \n is a line break.
constexpr char16_t kEscapable[] = u"=~{}#:\\";

bool escapable(QChar c)
{
    // The array ends with the literal's terminating zero. The test of e skips it, or a null
    // character would count as one that can be escaped.
    for (const char16_t e : kEscapable)
        if (e && c == QChar(e))
            return true;
    return false;
}

// The length of the mark that opens a formula at `i`: $$...$$, \(...\), or
// \\(...\\) as platforms write it with its backslash escaped; 0 for none.
qsizetype formulaMark(const QString &text, qsizetype i)
{
    // Near the end mid() returns a shorter string, which matches nothing, so no bounds check is
    // needed here.
    if (text.mid(i, 2) == u"$$" || text.mid(i, 2) == u"\\(")
        return 2;
    // Seen from its second backslash this mark looks like the two-character one, so a scan has to
    // come upon it from the left, as the loops that use it do.
    if (text.mid(i, 3) == u"\\\\(")
        return 3;
    return 0;
}

// The end (past its closing mark) of a formula starting at `i`, or -1 when
// none starts there or it is not closed.
qsizetype formulaEnd(const QString &text, qsizetype i)
{
    const qsizetype mark = formulaMark(text, i);
    if (!mark)
        return -1;
    // A formula is closed by the mark of its own kind, so a dollar pair inside a bracketed formula
    // does not end it.
    const QString closing = text.mid(i, 2) == u"$$" ? QStringLiteral("$$") : mark == 3 ? QStringLiteral("\\\\)")
                                                                                      : QStringLiteral("\\)");
    // The search starts past the opening mark, or a dollar pair would close itself. In $$x$$ the
    // closing mark is found at 3 and the result is 5, the first position after the formula.
    const qsizetype end = text.indexOf(closing, i + mark);
    return end < 0 ? -1 : end + closing.size();
}

// The first unescaped occurrence of one of `chars` at or after `from`, or
// -1; formulas are passed over, their braces are theirs.
qsizetype findUnescaped(const QString &text, qsizetype from, QStringView chars)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (const qsizetype end = formulaEnd(text, i); end > 0) {
            // Stops on the formula's last character, because the loop's own step moves past it.
            i = end - 1;
            continue;
        }
        // A backslash takes the next character with it, whatever that is. In a\{b{ the brace at 2
        // is passed over and the one at 4 is found.
        if (text[i] == u'\\') {
            ++i;
            continue;
        }
        if (chars.contains(text[i]))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- formulas

// The TeX of school formulas, drawn with the runs of the text: indices and
// powers as sub- and superscripts, operators and Greek letters as their
// characters, \frac{a}{b} as a/b, \sqrt{x} as √x. Anything else is refused.
class TTexReader {
public:
    explicit TTexReader(QString raw)
        : m_raw(std::move(raw))
    {
    }

    // Reads by recursive descent: the methods below call each other and share one position. They
    // return the reason for a failure, or nothing when all went well. The runs are gathered aside,
    // so out is left untouched when the formula is refused.
    std::optional<QString> Read(TRichText &out)
    {
        TRichText read;
        if (auto why = Sequence(read, false))
            return why;
        if (m_i < m_raw.size())
            return QStringLiteral("лишняя «}» в формуле");
        out = std::move(read);
        return std::nullopt;
    }

private:
    static QString Symbol(const QString &name)
    {
        static const std::pair<const char *, const char16_t *> kSymbols[] = {
            {"cdot", u"·"},   {"times", u"×"},  {"pm", u"±"},      {"mp", u"∓"},       {"le", u"≤"},
            {"leq", u"≤"},    {"ge", u"≥"},     {"geq", u"≥"},     {"ne", u"≠"},       {"neq", u"≠"},
            {"div", u"÷"},    {"approx", u"≈"}, {"infty", u"∞"},   {"ldots", u"…"},    {"dots", u"…"},
            {"alpha", u"α"},  {"beta", u"β"},   {"gamma", u"γ"},   {"delta", u"δ"},    {"epsilon", u"ε"},
            {"varepsilon", u"ε"}, {"zeta", u"ζ"}, {"eta", u"η"},   {"theta", u"θ"},    {"iota", u"ι"},
            {"kappa", u"κ"},  {"lambda", u"λ"}, {"mu", u"μ"},      {"nu", u"ν"},       {"xi", u"ξ"},
            {"pi", u"π"},     {"rho", u"ρ"},    {"sigma", u"σ"},   {"tau", u"τ"},      {"upsilon", u"υ"},
            {"phi", u"φ"},    {"varphi", u"φ"}, {"chi", u"χ"},     {"psi", u"ψ"},      {"omega", u"ω"},
            {"Gamma", u"Γ"},  {"Delta", u"Δ"},  {"Theta", u"Θ"},   {"Lambda", u"Λ"},   {"Xi", u"Ξ"},
            {"Pi", u"Π"},     {"Sigma", u"Σ"},  {"Phi", u"Φ"},     {"Psi", u"Ψ"},      {"Omega", u"Ω"},
            {"quad", u" "},   {"qquad", u" "},  {"left", u""},     {"right", u""}};
        for (const auto &[texName, text] : kSymbols)
            if (name == QLatin1String(texName))
                return QString::fromUtf16(text);
        // A null string means an unknown name. The empty text of left and right is a known one, so
        // Command must test for null and not for empty.
        return {};
    }

    static QString Supported()
    {
        return QStringLiteral("в формулах допускаются индексы _ и степени ^, \\cdot, \\times, \\pm, \\le, \\ge, "
                              "\\ne, \\sqrt{…}, \\frac{…}{…} и греческие буквы");
    }

    // Joins text to the last run when the kind is the same, so 2, a dot and x come out as one run.
    // Empty text adds no run, which is how left and right vanish.
    static void Add(TRichText &out, TKind kind, const QString &text)
    {
        if (text.isEmpty())
            return;
        if (out.empty() || out.back().Kind != kind)
            out.push_back({kind, {}});
        out.back().Text += text;
    }

    // Until the end, or a } when `group`.
    std::optional<QString> Sequence(TRichText &out, bool group)
    {
        while (m_i < m_raw.size()) {
            const QChar c = m_raw[m_i];
            // The brace that ends a group is left unread; Atom, which opened the group, steps over
            // it.
            if (c == u'}') {
                if (group)
                    return std::nullopt;
                return QStringLiteral("лишняя «}» в формуле");
            }
            if (c == u'_' || c == u'^') {
                ++m_i;
                QString script;
                if (auto why = Plain(script, c == u'_' ? QStringLiteral("индексе") : QStringLiteral("степени")))
                    return why;
                // Plain returns an empty text without complaint when nothing follows the mark, so
                // a formula ending in _ is caught here.
                if (script.isEmpty())
                    return QStringLiteral("пустой %1 в формуле").arg(c == u'_' ? "индекс" : "показатель степени");
                // Looks at the last run written, since two scripts in a row would be drawn one
                // after the other or run together: a_1^2 is refused, while a_1b^2 passes because b
                // stands between them.
                if (!out.empty() && out.back().Kind != TKind::Text)
                    return QStringLiteral("два индекса или степени подряд в формуле: напишите их в одних скобках { }");
                Add(out, c == u'_' ? TKind::Sub : TKind::Sup, script);
                continue;
            }
            // The atom is read into runs of its own and then added run by run, so that its first
            // run can join the last one already written.
            TRichText atom;
            if (auto why = Atom(atom))
                return why;
            for (const TRun &run : atom)
                Add(out, run.Kind, run.Text);
        }
        if (group)
            return QStringLiteral("не закрыта «{» в формуле");
        return std::nullopt;
    }

    // One character, command or group.
    std::optional<QString> Atom(TRichText &out)
    {
        // There must be a character left to read; Sequence and Plain both check this before they
        // call.
        const QChar c = m_raw[m_i];
        if (c == u'{') {
            ++m_i;
            if (auto why = Sequence(out, true))
                return why;
            // Sequence succeeds in a group only when it stands on the closing brace, so one step
            // takes the position past it.
            ++m_i; // the }
            return std::nullopt;
        }
        if (c == u'\\')
            return Command(out);
        ++m_i;
        if (c.isSpace()) {
            if (out.empty() || !out.back().Text.endsWith(u' '))
                Add(out, TKind::Text, QStringLiteral(" "));
            return std::nullopt;
        }
        // These signs have a meaning of their own in TeX, so they are refused rather than drawn as
        // they stand.
        if (c == u'$' || c == u'&' || c == u'%' || c == u'#' || c == u'~')
            return QStringLiteral("знак %1 в формуле не поддерживается: %2").arg(q(c), Supported());
        // The hyphen becomes a true minus sign and the asterisk a raised dot: 2*a-1 is drawn as
        // 2·a−1.
        Add(out, TKind::Text, c == u'-' ? QStringLiteral("−") : c == u'*' ? QStringLiteral("·") : QString(c));
        return std::nullopt;
    }

    std::optional<QString> Command(TRichText &out)
    {
        ++m_i; // the backslash
        // Only ASCII letters make up a command's name, so a Cyrillic letter typed straight after a
        // command ends the name instead of spoiling it.
        qsizetype end = m_i;
        while (end < m_raw.size() && m_raw[end].isLetter() && m_raw[end].unicode() < 128)
            ++end;
        const QString name = m_raw.mid(m_i, end - m_i);
        // A backslash before something other than a letter. The small TeX spaces become one
        // ordinary space and the negative one nothing; a backslash at the very end yields a null
        // character here and is refused.
        if (name.isEmpty()) {
            const QChar next = m_i < m_raw.size() ? m_raw[m_i] : QChar();
            ++m_i;
            if (next == u',' || next == u';' || next == u':' || next == u' ' || next == u'!') {
                if (next != u'!')
                    Add(out, TKind::Text, QStringLiteral(" "));
                return std::nullopt;
            }
            return QStringLiteral("команда %1 в формуле не поддерживается: %2").arg(q(u'\\' + QString(next)), Supported());
        }
        m_i = end;
        if (name == u"sqrt") {
            QString inside;
            if (auto why = Argument(inside, name))
                return why;
            // A radical without its bar needs brackets to show how far it reaches: an argument of
            // x gives √x, and one of a+b gives √(a+b).
            Add(out, TKind::Text, QStringLiteral("√") + (inside.size() == 1 ? inside : u'(' + inside + u')'));
            return std::nullopt;
        }
        if (name == u"frac" || name == u"dfrac" || name == u"tfrac") {
            QString over, under;
            if (auto why = Argument(over, name))
                return why;
            if (auto why = Argument(under, name))
                return why;
            // On one line the slash must not change what is divided, so a part with anything
            // beyond word characters, points and commas is put in brackets: a+b over 2 becomes
            // (a+b)/2, while 1 over 2 stays 1/2.
            const auto part = [](const QString &s) {
                static const QRegularExpression kSimple(QStringLiteral("^[\\w.,]+$"));
                return kSimple.match(s).hasMatch() ? s : u'(' + s + u')';
            };
            Add(out, TKind::Text, part(over) + u'/' + part(under));
            return std::nullopt;
        }
        if (const QString symbol = Symbol(name); !symbol.isNull()) {
            Add(out, TKind::Text, symbol);
            return std::nullopt;
        }
        return QStringLiteral("команда %1 в формуле не поддерживается: %2").arg(q(u'\\' + name), Supported());
    }

    // A command's argument in braces, or one character, as plain text.
    std::optional<QString> Argument(QString &text, const QString &command)
    {
        // Spaces between a command and its argument mean nothing. Without braces the argument is a
        // single character, so \frac12 reads 1 and then 2 and gives 1/2.
        while (m_i < m_raw.size() && m_raw[m_i].isSpace())
            ++m_i;
        // Checked here because Plain treats a missing atom as an empty text and reports nothing.
        if (m_i >= m_raw.size())
            return QStringLiteral("у %1 в формуле нет аргумента в скобках { }").arg(q(u'\\' + command));
        return Plain(text, QStringLiteral("аргументе %1").arg(q(u'\\' + command)));
    }

    // One atom that must come out as plain text (an index, an argument).
    std::optional<QString> Plain(QString &text, const QString &where)
    {
        while (m_i < m_raw.size() && m_raw[m_i] == u' ')
            ++m_i;
        if (m_i >= m_raw.size())
            return std::nullopt;
        TRichText atom;
        if (auto why = Atom(atom))
            return why;
        // An index or a fraction's part is kept as a flat string, which has no place for a script
        // within it, so a power such as a_1 is refused.
        for (const TRun &run : atom) {
            if (run.Kind != TKind::Text)
                return QStringLiteral("индекс или степень в %1 в формуле не записать: упростите формулу").arg(where);
            text += run.Text;
        }
        text = text.trimmed();
        return std::nullopt;
    }

    const QString m_raw;
    // The next character to read. The methods advance it as they go and share it through the
    // recursion; none of them goes back.
    qsizetype m_i = 0;
};

// ---------------------------------------------------------------- texts

struct TEntity {
    const char *Name;
    char16_t Character;
};
// Names are matched with their case, which keeps delta and Delta apart.
constexpr TEntity kEntities[] = {
    {"lt", u'<'},       {"gt", u'>'},       {"amp", u'&'},      {"quot", u'"'},     {"apos", u'\''},
    {"nbsp", u'\u00a0'}, {"minus", u'−'},   {"times", u'×'},    {"divide", u'÷'},   {"middot", u'·'},
    {"sdot", u'⋅'},     {"le", u'≤'},       {"ge", u'≥'},       {"ne", u'≠'},       {"plusmn", u'±'},
    {"asymp", u'≈'},    {"infin", u'∞'},    {"radic", u'√'},    {"deg", u'°'},      {"laquo", u'«'},
    {"raquo", u'»'},    {"ldquo", u'“'},    {"rdquo", u'”'},    {"bdquo", u'„'},    {"lsquo", u'‘'},
    {"rsquo", u'’'},    {"ndash", u'–'},    {"mdash", u'—'},    {"hellip", u'…'},   {"sup1", u'¹'},
    {"sup2", u'²'},     {"sup3", u'³'},     {"frac12", u'½'},   {"frac14", u'¼'},   {"frac34", u'¾'},
    {"alpha", u'α'},    {"beta", u'β'},     {"gamma", u'γ'},    {"delta", u'δ'},    {"pi", u'π'},
    {"Delta", u'Δ'},    {"shy", u'\u00ad'}, {"thinsp", u'\u2009'}, {"ensp", u'\u2002'}, {"emsp", u'\u2003'},
    {"copy", u'©'},     {"sect", u'§'},     {"numero", u'№'},
};

// Turns a raw piece of GIFT (escapes and, in html, markup still in it) into
// the text a pupil sees. Every problem of the piece is collected, not only
// the first.
class TTextReader {
public:
    // The place decides what a text may hold: breaks and pictures are allowed in a question only,
    // and in a title formula marks are not recognized.
    enum class TWhere { Question, Option, Title };

    // base is where raw begins in the block; it is added to the positions of the problems found.
    // Without html, angle brackets and ampersands are plain characters.
    TTextReader(const QString &raw, qsizetype base, bool html, TWhere where)
        : m_raw(raw)
        , m_base(base)
        , m_html(html)
        , m_where(where)
    {
    }

    TFailures Read()
    {
        // The handlers leave m_i on the last character they used, and the loop steps past it.
        // Formulas are tried first, since some of their marks begin with a backslash that Escape
        // would reject as an unknown sequence.
        for (m_i = 0; m_i < m_raw.size(); ++m_i) {
            const QChar c = m_raw[m_i];
            std::optional<TFailure> failure;
            if (m_where != TWhere::Title && formulaEnd(m_raw, m_i) > 0)
                failure = Formula();
            else if (c == u'\\')
                failure = Escape();
            else if (c == u'\n' || c == u'\t' || c == u'\r')
                Space();
            else if (m_html && c == u'<')
                failure = Tag();
            else if (m_html && c == u'&')
                failure = Entity();
            else if (c == QChar(0x00ad))
                continue; // a soft hyphen, as editors leave them
            else
                Append(c);
            // The loop goes on after a failure, from wherever the handler stopped, which is how
            // later problems in the same piece are found too.
            if (failure)
                m_failures.push_back(*failure);
        }
        // Checked once at the end, but reported at the opening tag, where the mistake is to be
        // mended.
        if (m_script != TKind::Text)
            m_failures.push_back(
                Fail(m_scriptAt, QStringLiteral("не закрыт тег %1").arg(q(m_script == TKind::Sub ? "<sub>" : "<sup>"))));
        Trim();
        // Breaks at the end would show as empty lines. The text before a break was trimmed when
        // the break was added, so nothing needs trimming again after they go.
        while (!m_text.empty() && m_text.back().Kind == TKind::Break)
            m_text.pop_back();
        return m_failures;
    }

    TRichText Text() const { return m_text; }
    QString Picture() const { return m_picture; }
    qsizetype PictureAt() const { return m_pictureAt; }

private:
    TFailure Fail(qsizetype at, const QString &message) const { return {m_base + at, message}; }

    void Append(QChar c) { Append(QString(c)); }
    void Append(const QString &s) { Append(m_script, s); }
    void Append(TKind kind, const QString &s)
    {
        // The picture is shown apart from the text: of the spaces either
        // side of it, one stays.
        if (std::exchange(m_afterPicture, false) && s == u" " && (m_text.empty() || m_text.back().Text.endsWith(u' ')))
            return;
        // Only plain text carries bold and italic. A script inside a bold passage is stored
        // without them, so it still joins a neighbouring script of its kind.
        const bool bold = kind == TKind::Text && m_bold > 0;
        const bool italic = kind == TKind::Text && m_italic > 0;
        // A space keeps the look of the text before it, so that a bold word
        // and the space after it stay one run with the next bold word.
        const bool space = s == u" " && !m_text.empty() && m_text.back().Kind == TKind::Text && kind == TKind::Text;
        // Runs of one kind side by side are one run: a<sub></sub>b is ab,
        // and <sub>1</sub><sub>2</sub> is <sub>12</sub>.
        if (space || (!m_text.empty() && m_text.back().Kind == kind && kind != TKind::Break
                      && m_text.back().Bold == bold && m_text.back().Italic == italic)) {
            m_text.back().Text += s;
            return;
        }
        m_text.push_back({kind, s, bold, italic});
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

    std::optional<TFailure> Formula()
    {
        const qsizetype start = m_i;
        const qsizetype end = formulaEnd(m_raw, m_i);
        const qsizetype mark = formulaMark(m_raw, start);
        // The closing mark is as long as the opening one, hence twice the mark: seven characters
        // with marks of three leave a formula of one.
        QString tex = m_raw.mid(start + mark, end - start - 2 * mark);
        m_i = end - 1;
        // GIFT's escapes in a formula stand for the characters themselves
        // (platforms write a_\{n\} and \\cdot); a backslash before anything
        // else starts a command (\cdot written by hand).
        for (qsizetype k = 0; k + 1 < tex.size(); ++k)
            if (tex[k] == u'\\' && escapable(tex[k + 1]))
                tex.remove(k, 1);
        tex.remove(QChar(0x00ad)); // soft hyphens, as in the text around it
        // Runs do not nest, so a formula, which may bring scripts of its own, has no place inside
        // a script.
        if (m_script != TKind::Text)
            return Fail(start, QStringLiteral("формула внутри <sub> или <sup>"));
        TRichText runs;
        if (auto why = TTexReader(tex).Read(runs))
            return Fail(start, QStringLiteral("формула %1: %2").arg(q(m_raw.mid(start, end - start)), *why));
        // Added through Append, so the formula's text joins the words around it and takes their
        // bold or italic.
        for (const TRun &run : runs)
            Append(run.Kind, run.Text);
        return std::nullopt;
    }

    std::optional<TFailure> Escape()
    {
        if (m_i + 1 >= m_raw.size())
            return Fail(m_i,
                        QStringLiteral("обратная косая черта в конце текста: чтобы написать её саму, "
                                       "напишите \\\\"));
        // Steps onto the escaped character; from here on the backslash itself is at m_i - 1.
        const QChar next = m_raw[++m_i];
        if (escapable(next)) {
            Append(next);
            return std::nullopt;
        }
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
        // Spaces before the break go now; those after it go at the next Trim, which also strips
        // the start of each line.
        Trim();
        m_text.push_back({TKind::Break, {}});
        return std::nullopt;
    }

    // A paragraph starts on a line of its own; the first one at the top.
    std::optional<TFailure> Paragraph(qsizetype at)
    {
        // The start of a paragraph adds nothing at the top or right after a break. Two paragraphs,
        // a and b, therefore give a, one break and b, as the end of a paragraph adds nothing
        // either.
        if (m_text.empty() || m_text.back().Kind == TKind::Break)
            return std::nullopt;
        // An option or a title may hold no break, so there the paragraphs are set apart by a space
        // instead of being refused.
        if (m_where != TWhere::Question) {
            Append(QChar(u' '));
            return std::nullopt;
        }
        return Break(at);
    }

    std::optional<TFailure> Tag()
    {
        const qsizetype start = m_i;
        // Comments come before the search for the closing bracket, because a comment may hold such
        // brackets itself.
        if (m_raw.mid(start, 4) == u"<!--") {
            const qsizetype end = m_raw.indexOf(QStringLiteral("-->"), start + 4);
            if (end < 0)
                return Fail(start, QStringLiteral("комментарий «<!--» не закрыт «-->»"));
            // Lands on the last of the three characters that close the comment.
            m_i = end + 2;
            return std::nullopt;
        }
        const qsizetype end = m_raw.indexOf(u'>', start);
        if (end < 0)
            return Fail(start, QStringLiteral("знак «<» без «>»: чтобы написать его сам, напишите &lt;"));
        // Line ends and runs of spaces inside a tag become single spaces, so a tag written over
        // two lines is read like any other.
        QString tag = m_raw.mid(start + 1, end - start - 1).simplified();
        // In options = must be escaped, also inside a tag (src\="...").
        for (qsizetype k = 0; k + 1 < tag.size(); ++k)
            if (tag[k] == u'\\' && escapable(tag[k + 1]))
                tag.remove(k, 1);
        // Moved before the tag is judged, so that after a refusal the reading goes on past the tag
        // and its inside is not taken for text.
        m_i = end;
        const QString written = QLatin1Char('<') + tag + QLatin1Char('>');
        // The name ends at the first space and is compared in lower case. A slash right after it,
        // as in a self-closing br, is cut off.
        QString name = tag.section(u' ', 0, 0).toLower();
        if (name.endsWith(u'/'))
            name.chop(1);
        if (name == u"sub" || name == u"sup") {
            if (m_script != TKind::Text) {
                // The outer script stays open, so the closing tag of this refused one has to be
                // passed over when it comes.
                m_ignoreClosing << QLatin1Char('/') + name;
                return Fail(start, QStringLiteral("тег %1 внутри другого индекса").arg(q(written)));
            }
            m_script = name == u"sub" ? TKind::Sub : TKind::Sup;
            m_scriptAt = start;
            return std::nullopt;
        }
        // This must come before the closing of scripts. With one sub inside another, the first
        // closing tag belongs to the refused inner one; taken at face value it would end the outer
        // one too early. One entry is used up per closing tag.
        if (m_ignoreClosing.removeOne(name))
            return std::nullopt; // of a tag already reported
        if (name == u"/sub" || name == u"/sup") {
            const TKind closing = name == u"/sub" ? TKind::Sub : TKind::Sup;
            // The open script is left as it is, so a sub closed as sup is also reported as
            // unclosed unless its own closing tag follows.
            if (m_script != closing)
                return Fail(start, QStringLiteral("закрывающий тег %1 без открывающего").arg(q(written)));
            m_script = TKind::Text;
            return std::nullopt;
        }
        if (name == u"br")
            return Break(start);
        if (name == u"p" || name == u"div")
            return Paragraph(start);
        if (name == u"/p" || name == u"/div")
            return std::nullopt;
        // Counted rather than switched, because b and strong may nest: with strong inside b the
        // depth goes 1, 2, 1, 0, and the text after the inner one is still bold.
        if (name == u"b" || name == u"strong" || name == u"i" || name == u"em") {
            (name == u"b" || name == u"strong" ? m_bold : m_italic) += 1;
            return std::nullopt;
        }
        if (name == u"/b" || name == u"/strong" || name == u"/i" || name == u"/em") {
            int &depth = name == u"/b" || name == u"/strong" ? m_bold : m_italic;
            // A closing tag without an opening one changes nothing; below zero it would cancel the
            // next opening tag.
            depth = std::max(0, depth - 1);
            return std::nullopt;
        }
        // Underlining and the styles of spans are the editor's, not the
        // question's: the text is kept, its look dropped.
        if (name == u"u" || name == u"/u" || name == u"span" || name == u"/span")
            return std::nullopt;
        if (name == u"img")
            return Image(start, tag.mid(3).trimmed(), written);
        // The closing tag of an unsupported one is passed over later, so that a pair is reported
        // once and not twice.
        m_ignoreClosing << QLatin1Char('/') + name;
        return Fail(start,
                    QStringLiteral("тег %1 не поддерживается: допускаются <p>, <b>, <strong>, <i>, <em>, <u>, "
                                   "<span>, <sub>, <sup>, <br> и <img src=\"...\">")
                        .arg(q(written)));
    }

    std::optional<TFailure> Image(qsizetype at, QString attributes, const QString &written)
    {
        if (m_where != TWhere::Question)
            return Fail(at, QStringLiteral("картинка %1 допускается только в тексте вопроса").arg(q(written)));
        if (!m_picture.isEmpty())
            return Fail(at, QStringLiteral("вторая картинка в вопросе %1: допускается одна").arg(q(written)));
        // The slash of a self-closing tag would otherwise be read as the end of a file name
        // written without quotes.
        if (attributes.endsWith(u'/'))
            attributes.chop(1);
        // src="...", src='...' or src=..., among other attributes (alt,
        // width, class, ...), which are dropped.
        static const QRegularExpression kSrc(
            QStringLiteral("(?:^|\\s)src\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = kSrc.match(attributes);
        // At most one of the three groups has matched and the others are empty, so joining them
        // gives the name whichever way it was quoted.
        QString src = match.hasMatch() ? match.captured(1) + match.captured(2) + match.captured(3) : QString();
        if (src.isEmpty())
            return Fail(at, QStringLiteral("у картинки %1 нет src=\"имя файла\"").arg(q(written)));
        // Platforms write the pictures a question holds as @@PLUGINFILE@@/name,
        // the name written as in an address.
        if (src.startsWith(QStringLiteral("@@PLUGINFILE@@/"))) {
            // 15 is the length of the prefix with its slash. The percent signs are decoded before
            // the checks below, so these judge the name that will be used. A name without the
            // prefix is taken as typed.
            src = src.mid(15);
            src = QUrl::fromPercentEncoding(src.toUtf8());
        }
        // ExportGift writes the name back between double quotes inside a tag, where a quote or a
        // bracket would end it early.
        for (const QChar c : std::as_const(src))
            if (c == u'"' || c == u'\'' || c == u'<' || c == u'>' || (c.isSpace() && c != u' ') || c.category() == QChar::Other_Control)
                return Fail(at,
                            QStringLiteral("в имени файла картинки %1 есть кавычка или знак < >: "
                                           "переименуйте файл")
                                .arg(q(src)));
        // The name must be a plain path downwards from the set's folder: pics/a.png passes. An
        // empty part, from a doubled or final slash, is refused like a dot, and a colon or a
        // backslash is refused wherever it stands.
        const QStringList parts = src.split(u'/');
        if (src.startsWith(u'/') || src.contains(u'\\') || src.contains(u':') || parts.contains(QStringLiteral(".."))
            || parts.contains(QString()) || parts.contains(QStringLiteral(".")))
            return Fail(at,
                        QStringLiteral("картинка %1 вне папки набора: допускается только файл в папке "
                                       "набора, без «..» и без полного пути")
                            .arg(q(src)));
        // Judged by the name alone and in lower case, so A.PNG passes; the file itself is not
        // opened here.
        const QString suffix = QFileInfo(src).suffix().toLower();
        if (suffix != u"png" && suffix != u"jpg" && suffix != u"jpeg")
            return Fail(at, QStringLiteral("картинка %1 не PNG и не JPEG").arg(q(src)));
        m_picture = src;
        m_pictureAt = at;
        // Tells the next Append that a picture stands just before it: of "a", space, picture,
        // space, "b" the second space is dropped, and "a b" remains.
        m_afterPicture = true;
        return std::nullopt;
    }

    std::optional<TFailure> Entity()
    {
        // In an answer the # of a numeric entity is escaped (&\#8722;), or
        // it would start feedback.
        const qsizetype end = m_raw.indexOf(u';', m_i);
        // A semicolon more than 13 characters away belongs to the sentence, not to the ampersand.
        // The empty name then leads to the message about a bare ampersand at the end.
        QString name = end < 0 || end - m_i > 13 ? QString() : m_raw.mid(m_i + 1, end - m_i - 1);
        // Takes off the backslash alone, so the escaped and the plain form go the same way from
        // here.
        if (name.startsWith(QStringLiteral("\\#")))
            name.remove(0, 1);
        if (name.startsWith(u'#') && name.size() > 1) {
            bool ok = false;
            // Hexadecimal after an x, decimal otherwise: x2212 and 8722 both give the minus sign.
            const uint code = name.at(1).toLower() == u'x' ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            const QChar probe = code < 0x10000 ? QChar(char16_t(code)) : QChar();
            // Refuses zero, the surrogate halves, anything past the last Unicode character and
            // control characters. Tab and newline are let through, to become spaces just as they
            // do when typed.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)
                && (code >= 0x10000 || (probe.category() != QChar::Other_Control || probe == u'\t'
                                        || probe == u'\n'))) {
                if (code == '\n' || code == '\t')
                    Append(QChar(u' '));
                else
                    Append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1));
                m_i = end;
                return std::nullopt;
            }
            return Fail(m_i, QStringLiteral("знак %1 не записать: такого символа нет").arg(q(m_raw.mid(m_i, end - m_i + 1))));
        }
        for (const TEntity &entity : kEntities)
            if (name == QLatin1String(entity.Name)) {
                // A named soft hyphen is dropped like one typed into the text; it is still a known
                // name and no problem.
                if (entity.Character != u'\u00ad')
                    Append(QChar(entity.Character));
                m_i = end;
                return std::nullopt;
            }
        // A name in the right form but not in the table gets its own message. On either failure
        // m_i stays on the ampersand, so what follows it is read as text.
        if (!name.isEmpty())
            return Fail(m_i, QStringLiteral("обозначение %1 не поддерживается: напишите сам знак").arg(q(u'&' + name + u';')));
        return Fail(m_i,
                    QStringLiteral("знак «&» не начинает обозначение вроде &lt;, &nbsp; или &#8722;: "
                                   "чтобы написать его сам, напишите &amp;"));
    }

    // Spaces at either end of the text, or before a break, are not shown.
    void Trim()
    {
        // Takes spaces off the end, going back over runs that held nothing else, and stops at
        // visible text, a script or a break.
        while (!m_text.empty() && m_text.back().Kind == TKind::Text) {
            while (m_text.back().Text.endsWith(u' '))
                m_text.back().Text.chop(1);
            if (!m_text.back().Text.isEmpty())
                break;
            m_text.pop_back();
        }
        for (std::size_t i = 0; i < m_text.size(); ++i) {
            // Only a run at the very start or right after a break begins a line; the spaces of
            // other runs separate words and stay.
            if (m_text[i].Kind != TKind::Text || (i > 0 && m_text[i - 1].Kind != TKind::Break))
                continue;
            while (m_text[i].Text.startsWith(u' '))
                m_text[i].Text.remove(0, 1);
            // The next run moves into the freed place and now begins the line, so the index goes
            // back for it. For the first run the unsigned index wraps round, and the loop's step
            // brings it back to 0.
            if (m_text[i].Text.isEmpty())
                m_text.erase(m_text.begin() + qsizetype(i--));
        }
    }

    const QString m_raw;
    const qsizetype m_base;
    const bool m_html;
    const TWhere m_where;
    qsizetype m_i = 0;
    TRichText m_text;
    // The kind of run being written: Text outside scripts, Sub or Sup between their tags. Anything
    // but Text at the end means an unclosed tag.
    TKind m_script = TKind::Text;
    qsizetype m_scriptAt = 0;
    int m_bold = 0;
    int m_italic = 0;
    QString m_picture;
    qsizetype m_pictureAt = 0;
    // Set by Image and cleared by the next Append, whatever that adds.
    bool m_afterPicture = false;
    QStringList m_ignoreClosing; // closing tags whose opening one was reported
    TFailures m_failures;
};

// ---------------------------------------------------------------- answers

struct TAnswerRaw {
    QChar Marker; // = or ~
    qsizetype At; // of the marker, in the block
    QString Raw;  // without its weight and feedback
    // Empty when none is written, which is not the same as 0: Choice then takes 100 for = and 0
    // for ~, while Short and Number count the answer in full.
    std::optional<double> Weight;
};

struct TAnswers {
    std::vector<TAnswerRaw> List;
    // -1 when there is none, as position 0 is a valid one.
    qsizetype FeedbackAt = -1; // the first feedback, in the block
    TFailures Failures;
};

// A weight %50% at the start of an answer, taken off it.
std::optional<double> takeWeight(QString &raw, qsizetype at, TFailures &failures)
{
    static const QRegularExpression kWeight(QStringLiteral("^\\s*%(-?[0-9]+(?:[.,][0-9]+)?)%"));
    const QRegularExpressionMatch match = kWeight.match(raw);
    if (!match.hasMatch()) {
        // A percent sign at the start promises a weight, so one that cannot be read is reported
        // and not shown to the pupil as text.
        if (raw.trimmed().startsWith(u'%'))
            failures.push_back({at, QStringLiteral("вес ответа не прочитать: пишется %50% или %-100%")});
        return std::nullopt;
    }
    raw = raw.mid(match.capturedEnd());
    // The decimal sign may be a comma: 33,333 is read as 33.333.
    const double weight = match.captured(1).replace(u',', u'.').toDouble();
    // The weight is returned even when out of range; the failure recorded here already keeps the
    // question from being used.
    if (weight < -100 || weight > 100)
        failures.push_back({at, QStringLiteral("вес ответа %1% вне пределов от -100% до 100%").arg(match.captured(1))});
    return weight;
}

// The answers between `from` and `to` in the block, each after its = or ~
// (or, in a numeric question, its =); feedback after # read and dropped.
TAnswers splitAnswers(const QString &block, qsizetype from, qsizetype to, bool numeric)
{
    TAnswers answers;
    bool inFeedback = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = block[i];
        // A formula inside an answer is copied whole, so that an = or ~ in it does not begin a new
        // answer. In feedback it is passed over whole for the same reason.
        if (const qsizetype end = formulaEnd(block, i); end > 0 && end <= to && !answers.List.empty()) {
            if (!inFeedback)
                answers.List.back().Raw += block.mid(i, end - i);
            i = end - 1;
            continue;
        }
        if (c == u'\\') {
            if (!inFeedback && !answers.List.empty()) {
                // The backslash is kept with its character, because the text reader resolves
                // escapes later. Both are stepped over here, so \= does not begin an answer.
                answers.List.back().Raw += c;
                if (i + 1 < to)
                    answers.List.back().Raw += block[i + 1];
            } else if (!inFeedback && !numeric) {
                answers.Failures.push_back(
                    {i, QStringLiteral("текст перед первым вариантом: каждый вариант начинается с = или ~")});
                return answers;
            }
            ++i;
            continue;
        }
        // Ends any feedback and begins the next answer. From =5 #yes ~6 come two answers, "5 " and
        // "6", and the word between them is dropped.
        if (c == u'=' || (c == u'~' && !numeric)) {
            inFeedback = false;
            answers.List.push_back({c, i, {}, {}});
            continue;
        }
        if (c == u'#') {
            // Only the first position is kept; it serves one notice for the whole file.
            if (answers.FeedbackAt < 0)
                answers.FeedbackAt = i;
            inFeedback = true;
            continue;
        }
        if (inFeedback)
            continue;
        if (answers.List.empty()) {
            if (!c.isSpace()) {
                if (numeric) {
                    // A single answer written without its =.
                    answers.List.push_back({u'=', i, QString(c), {}});
                    continue;
                }
                answers.Failures.push_back(
                    {i, QStringLiteral("текст перед первым вариантом: каждый вариант начинается с = или ~")});
                return answers;
            }
            continue;
        }
        answers.List.back().Raw += c;
    }
    // Weights are taken off once the answers are complete, while the raw text still begins right
    // after its marker.
    for (TAnswerRaw &answer : answers.List)
        answer.Weight = takeWeight(answer.Raw, answer.At, answers.Failures);
    return answers;
}

// A number as the file writes it: a point or a comma.
std::optional<double> fileNumber(const QString &text)
{
    return TypedNumber(text);
}

// ---------------------------------------------------------------- questions

struct TRead {
    // At most one of Question and Skipped is set. Neither is set when the block holds an error,
    // and Failures then says why.
    std::optional<TSetQuestion> Question;
    std::optional<TSkippedQuestion> Skipped;
    TFailures Failures;
    qsizetype FeedbackAt = -1;
};

// Reads one block, in the order title, format, text, answers. It refers to the block without
// copying it, so the block must outlive the reader. Problems collect in the object and are moved
// out at the end, so a reader serves for one Read.
class TQuestionReader {
public:
    explicit TQuestionReader(const TBlock &block)
        : m_block(block)
        , m_text(block.Text)
    {
    }

    TRead Read()
    {
        TSetQuestion question;
        question.Line = m_block.LineAt(0);
        qsizetype i = Skip(0);
        if (m_text.mid(i, 2) == u"::") {
            qsizetype end = i + 2;
            // Passes over colons that are escaped, so a title may contain them.
            while ((end = m_text.indexOf(QStringLiteral("::"), end)) >= 0 && Escaped(end))
                ++end;
            if (end < 0)
                return Failed({i, QStringLiteral("название вопроса не закрыто «::»")});
            TTextReader title(m_text.mid(i + 2, end - i - 2), i + 2, false, TTextReader::TWhere::Title);
            Take(title.Read());
            question.Title = PlainText(title.Text());
            i = Skip(end + 2);
        }
        if (m_text.mid(i, 1) == u"[") {
            const qsizetype end = m_text.indexOf(u']', i);
            // Without a closing bracket the format is empty, matches no known name and is refused,
            // so the step past the bracket below is reached only when there is one. A text that
            // itself begins with [ is taken for a format too.
            const QString format = end < 0 ? QString() : m_text.mid(i + 1, end - i - 1);
            if (format == u"html")
                m_html = true;
            else if (format != u"plain" && format != u"moodle" && format != u"markdown")
                return Failed({i,
                               QStringLiteral("формат текста %1 не поддерживается: допускаются [html], [plain], "
                                              "[moodle] и [markdown]")
                                   .arg(q(m_text.mid(i, end < 0 ? 12 : end - i + 1)))});
            i = end + 1;
        }
        // Searches for both braces at once, so that a closing one standing first is noticed.
        const qsizetype open = findUnescaped(m_text, i, u"{}");
        if (open < 0)
            return Skipped(QStringLiteral("описание (текст без ответа)"));
        if (m_text[open] == u'}')
            return Failed({open, QStringLiteral("«}» без «{»: чтобы написать её саму, напишите \\}")});
        const qsizetype close = findUnescaped(m_text, open + 1, u"{}");
        if (close < 0 || m_text[close] == u'{')
            return Failed({close < 0 ? open : close, QStringLiteral("варианты ответа не закрыты «}»")});
        // Text after the answers makes it a question with a gap. It is skipped before its text is
        // read, so problems in that text are not reported.
        if (!m_text.mid(close + 1).trimmed().isEmpty())
            return Skipped(QStringLiteral("вопрос с пропущенным словом"));

        TTextReader text(m_text.mid(i, open - i), i, m_html, TTextReader::TWhere::Question);
        TFailures textFailures = text.Read();
        // Worked out before the failures are moved away. A text that came out empty because of a
        // failure is not called an empty question.
        const bool nothing = text.Text().empty() && text.Picture().isEmpty() && textFailures.empty();
        Take(std::move(textFailures));
        question.Text = text.Text();
        question.Picture = text.Picture();
        const QString inside = m_text.mid(open + 1, close - open - 1).trimmed();
        if (inside.isEmpty())
            return Skipped(QStringLiteral("эссе"));
        if (nothing)
            return Skipped(QStringLiteral("пустой вопрос"));

        // The leading # marks a numeric question and is not feedback; the answers begin right
        // after it.
        if (inside.startsWith(u'#'))
            return Number(std::move(question), findUnescaped(m_text, open + 1, u"#") + 1, close);
        static const QStringList kTrueFalse = {"T", "F", "TRUE", "FALSE"};
        const qsizetype hash = findUnescaped(m_text, open + 1, u"#");
        // Feedback is cut off before the comparison, so T#well done is still read as T.
        const QString first = m_text.mid(open + 1, (hash < 0 || hash > close ? close : hash) - open - 1).trimmed();
        if (kTrueFalse.contains(first, Qt::CaseInsensitive)) {
            if (hash >= 0 && hash < close)
                m_feedbackAt = hash;
            question.Kind = TQuestionKind::TrueFalse;
            // Right counts options from 1, and the order here is fixed: 1 is true and 2 is false.
            // ExportGift relies on it when it writes T or F.
            question.Options = {{{TKind::Text, QStringLiteral("Верно")}}, {{TKind::Text, QStringLiteral("Неверно")}}};
            question.Right = first.startsWith(u'T', Qt::CaseInsensitive) ? 1 : 2;
            return Done(std::move(question));
        }
        TAnswers answers = splitAnswers(m_text, open + 1, close, false);
        // Noted before the failures are moved on. It tells Choice not to draw conclusions from
        // weights that were not read properly.
        m_answersFailed = !answers.Failures.empty();
        Take(std::move(answers.Failures));
        m_feedbackAt = answers.FeedbackAt;
        for (const TAnswerRaw &answer : answers.List)
            if (answer.Raw.contains(QStringLiteral("->")) && answer.Marker == u'=')
                return Skipped(QStringLiteral("вопрос на соответствие"));
        // Without a single ~ there is nothing to choose from: =a =b is a typed answer with two
        // accepted spellings, while =a ~b is a choice.
        const bool anyWrong = std::any_of(answers.List.begin(), answers.List.end(),
                                          [](const TAnswerRaw &a) { return a.Marker == u'~'; });
        if (!anyWrong)
            return Short(std::move(question), answers.List);
        return Choice(std::move(question), answers.List, open);
    }

private:
    TRead Failed(TFailure failure)
    {
        // Failures found earlier in the block are kept and reported along with this one.
        m_failures.push_back(std::move(failure));
        return Finish({});
    }
    TRead Skipped(const QString &kind)
    {
        TRead read;
        read.Skipped = TSkippedQuestion{m_block.LineAt(0), kind};
        return read; // what else it holds does not matter: it is not asked
    }
    TRead Done(TSetQuestion question)
    {
        return Finish(std::move(question));
    }
    TRead Finish(std::optional<TSetQuestion> question)
    {
        TRead read;
        read.Failures = std::move(m_failures);
        const bool failed = std::any_of(read.Failures.begin(), read.Failures.end(),
                                        [](const TFailure &f) { return !f.Notice; });
        // Notices alone do not withhold the question; one error does.
        if (!failed)
            read.Question = std::move(question);
        read.FeedbackAt = m_feedbackAt;
        return read;
    }
    bool Failing() const
    {
        // Asked while reading, to leave out a "no right answer" message where an error already
        // explains the lack of one.
        return std::any_of(m_failures.begin(), m_failures.end(), [](const TFailure &f) { return !f.Notice; });
    }
    void Take(TFailures failures)
    {
        for (TFailure &failure : failures)
            m_failures.push_back(std::move(failure));
    }

    // The text of an answer as a pupil sees it, its problems kept.
    TRichText AnswerText(const TAnswerRaw &answer, bool *failed = nullptr)
    {
        QString raw = answer.Raw;
        // Platforms may write an answer's own format before it.
        static const QRegularExpression kFormat(QStringLiteral("^\\s*\\[(html|plain|moodle|markdown)\\]"));
        bool html = m_html;
        // An answer's own format overrides the question's for this answer only, and is cut off so
        // that it is not shown.
        if (const QRegularExpressionMatch match = kFormat.match(raw); match.hasMatch()) {
            html = match.captured(1) == u"html";
            raw = raw.mid(match.capturedEnd());
        }
        TTextReader option(raw, answer.At + 1, html, TTextReader::TWhere::Option);
        TFailures failures = option.Read();
        // Lets Choice tell an option left empty by its author from one that came out empty because
        // it could not be read.
        if (failed)
            *failed = !failures.empty();
        Take(std::move(failures));
        return option.Text();
    }

    TRead Short(TSetQuestion question, const std::vector<TAnswerRaw> &answers)
    {
        question.Kind = TQuestionKind::Short;
        for (const TAnswerRaw &answer : answers) {
            const QString text = PlainText(AnswerText(answer)).simplified();
            // A typed answer is either right or wrong, so a part weight cannot be honoured: the
            // answer is left out with a notice, and the rest still count.
            if (answer.Weight && *answer.Weight < 100) {
                m_failures.push_back({answer.At,
                                      QStringLiteral("ответ %1 с весом %2% не засчитывается: верны только ответы "
                                                     "без веса или с весом 100%")
                                          .arg(q(text))
                                          .arg(*answer.Weight),
                                      true});
                continue;
            }
            if (text.isEmpty()) {
                m_failures.push_back({answer.At, QStringLiteral("пустой ответ")});
                continue;
            }
            if (text.size() > kMaxTypedAnswer) {
                m_failures.push_back({answer.At, QStringLiteral("ответ длиннее %1 знаков").arg(kMaxTypedAnswer)});
                continue;
            }
            question.Answers << text;
        }
        // The list can be empty only when splitAnswers has recorded an error, and Failing is then
        // true, so front() is reached with an answer present.
        if (question.Answers.isEmpty() && !Failing())
            m_failures.push_back({answers.front().At, QStringLiteral("у вопроса нет верного ответа с весом 100%")});
        return Done(std::move(question));
    }

    TRead Number(TSetQuestion question, qsizetype from, qsizetype to)
    {
        question.Kind = TQuestionKind::Number;
        TAnswers answers = splitAnswers(m_text, from, to, true);
        Take(std::move(answers.Failures));
        m_feedbackAt = answers.FeedbackAt;
        for (const TAnswerRaw &answer : answers.List) {
            const QString raw = answer.Raw.trimmed();
            std::optional<TNumberRange> range;
            // Three forms end up as one range: 1..5 gives 1 to 5, 3.5:0.1 gives 3.4 to 3.6, and 7
            // gives 7 to 7. Bounds in the wrong order or a negative tolerance leave the range
            // unset and are reported below.
            if (const qsizetype dots = raw.indexOf(QStringLiteral("..")); dots > 0) {
                const auto low = fileNumber(raw.left(dots)), high = fileNumber(raw.mid(dots + 2));
                if (low && high && *low <= *high)
                    range = TNumberRange{*low, *high};
            } else if (const qsizetype colon = raw.indexOf(u':'); colon > 0) {
                const auto value = fileNumber(raw.left(colon)), tolerance = fileNumber(raw.mid(colon + 1));
                if (value && tolerance && *tolerance >= 0)
                    range = TNumberRange{*value - *tolerance, *value + *tolerance};
            } else if (const auto value = fileNumber(raw)) {
                range = TNumberRange{*value, *value};
            }
            // Finite numbers can still give an infinite bound when a huge tolerance is added, so
            // the ends are tested after the sum.
            if (!range || !std::isfinite(range->Low) || !std::isfinite(range->High)) {
                m_failures.push_back({answer.At,
                                      QStringLiteral("числовой ответ %1 не прочитать: пишется 7, 3.5:0.1 "
                                                     "(с допуском) или 1..5 (от и до)")
                                          .arg(q(raw))});
                continue;
            }
            // Comes after the check of the number, so an unreadable answer is an error even if its
            // weight would have left it out.
            if (answer.Weight && *answer.Weight < 100) {
                m_failures.push_back({answer.At,
                                      QStringLiteral("ответ %1 с весом %2% не засчитывается: верны только ответы "
                                                     "без веса или с весом 100%")
                                          .arg(q(raw))
                                          .arg(*answer.Weight),
                                      true});
                continue;
            }
            question.Numbers.push_back(*range);
        }
        if (question.Numbers.empty() && !Failing())
            m_failures.push_back({from, QStringLiteral("у числового вопроса нет верного ответа")});
        return Done(std::move(question));
    }

    TRead Choice(TSetQuestion question, const std::vector<TAnswerRaw> &answers, qsizetype open)
    {
        const int count = int(answers.size());
        int equals = 0;
        bool weighted = false;
        std::vector<double> weights;
        std::vector<bool> unread;
        const bool weightsRead = !m_answersFailed;
        for (const TAnswerRaw &answer : answers) {
            bool failed = false;
            question.Options.push_back(AnswerText(answer, &failed));
            unread.push_back(failed);
            equals += answer.Marker == u'=' ? 1 : 0;
            weighted = weighted || answer.Weight.has_value();
            // Brings both notations to one list of weights: =a ~b gives 100 and 0, and ~%50%a
            // ~%50%b ~c gives 50, 50 and 0. The kind of question is decided from these numbers.
            weights.push_back(answer.Weight.value_or(answer.Marker == u'=' ? 100.0 : 0.0));
        }
        if (count < TQuestionSet::MinOptions || count > TQuestionSet::MaxOptions)
            m_failures.push_back({open, QStringLiteral("у вопроса %1 %2, а нужно от %3 до %4")
                                            .arg(count)
                                            .arg(PluralForm(count, "вариант", "варианта", "вариантов"))
                                            .arg(TQuestionSet::MinOptions)
                                            .arg(TQuestionSet::MaxOptions)});
        // Several plain = among ~ options do not say how the marks are shared. With at least one
        // weight written, the weights decide instead.
        const bool severalEquals = equals > 1 && !weighted;
        if (severalEquals)
            m_failures.push_back({open, QStringLiteral("у вопроса %1 %2, а нужен один; несколько верных "
                                                       "отмечаются весами: ~%50%первый ~%50%второй")
                                            .arg(equals)
                                            .arg(PluralForm(equals, "верный вариант", "верных варианта",
                                                            "верных вариантов"))});
        int positives = 0, full = 0;
        double sum = 0;
        for (const double weight : weights) {
            positives += weight > 0 ? 1 : 0;
            full += weight == 100 ? 1 : 0;
            // Negative weights are penalties and stay out of the sum, which has to show whether
            // the right options together make 100.
            sum += weight > 0 ? weight : 0;
        }
        // The reason has been recorded above or by splitAnswers; judging the weights now would add
        // a second, misleading message.
        if (severalEquals || !weightsRead) {
            // already said
        } else if (positives == 0) {
            m_failures.push_back(
                {open, QStringLiteral("у вопроса нет верного варианта: отметьте один знаком = (или несколько весами "
                                      "~%50%)")});
        } else if (full == 1 && (equals <= 1 || weighted)) {
            question.Kind = TQuestionKind::Choice;
            // Finds the one option of full weight; Right counts from 1, the loop from 0.
            for (std::size_t k = 0; k < weights.size(); ++k)
                if (weights[k] == 100)
                    question.Right = int(k + 1);
            // With weights 100 and 50 the second option earns nothing, which is worth a notice but
            // does not stop the question.
            if (positives > 1)
                m_failures.push_back({open,
                                      QStringLiteral("частичные баллы (веса меньше 100%) не учитываются: верен "
                                                     "только вариант %1")
                                          .arg(question.Right),
                                      true});
        } else if (positives >= 2) {
            question.Kind = TQuestionKind::Several;
            question.Weights = weights;
            // A difference of up to 1 is allowed for shares that do not divide evenly: three times
            // 33 is 99 and passes. Two options of 100 each also come here, sum to 200 and are
            // refused.
            if (std::abs(sum - 100) > 1)
                m_failures.push_back({open, QStringLiteral("веса верных вариантов в сумме %1%, а нужно 100%")
                                                .arg(QString::number(sum, 'g', 6))});
        } else if (equals <= 1 || weighted) {
            // Just one option is above zero here, so the sum printed is that option's own weight.
            m_failures.push_back({open, QStringLiteral("у единственного верного варианта вес %1%, а нужно 100%")
                                            .arg(QString::number(sum, 'g', 6))});
        }
        // Options without text point at the rows of the picture: all of them, or none.
        int empty = 0;
        for (const TRichText &option : question.Options)
            empty += option.empty() ? 1 : 0;
        // An empty option is accepted when the question has a picture and no option has text. One
        // that failed to read is passed over, as its own problem is already listed.
        for (std::size_t k = 0; k < answers.size(); ++k)
            if (question.Options[k].empty() && !unread[k] && (question.Picture.isEmpty() || empty != count))
                m_failures.push_back({answers[k].At,
                                      QStringLiteral("пустой вариант ответа (без текста варианты бывают, "
                                                     "только когда все они указывают на строки картинки)")});
        return Done(std::move(question));
    }

    qsizetype Skip(qsizetype i) const
    {
        while (i < m_text.size() && m_text[i].isSpace())
            ++i;
        return i;
    }
    bool Escaped(qsizetype at) const
    {
        // Backslashes pair up from the left, so an odd number before a character means it is
        // escaped: one before the colons escapes them, two are a backslash by themselves.
        qsizetype slashes = 0;
        while (at - 1 - slashes >= 0 && m_text[at - 1 - slashes] == u'\\')
            ++slashes;
        return slashes % 2 == 1;
    }

    const TBlock &m_block;
    const QString &m_text;
    bool m_html = false;
    TFailures m_failures;
    qsizetype m_feedbackAt = -1;
    bool m_answersFailed = false;
};

// The file's questions, each the lines between blank lines, comments left out.
struct TBlocks {
    std::vector<TBlock> Questions;
    QString Category; // the first $CATEGORY's last part
    QString Title;    // ::title:: of a comment before the first question
};

// "$course$/top/9 класс/Прогрессии/Арифметическая": "Арифметическая".
QString lastPart(const QString &category)
{
    const QStringList parts = category.split(u'/', Qt::SkipEmptyParts);
    // Goes back from the end over parts that hold nothing but spaces, so a category ending in a
    // slash and a space still gives a name.
    for (qsizetype i = parts.size() - 1; i >= 0; --i)
        if (!parts[i].trimmed().isEmpty())
            return parts[i].trimmed();
    return {};
}

TBlocks blocksOf(const QStringList &lines)
{
    TBlocks blocks;
    TBlock current;
    const auto flush = [&] {
        if (!current.Text.trimmed().isEmpty())
            blocks.Questions.push_back(std::move(current));
        // Reset in both cases: after the move the old block must not be used as it is, and a block
        // of nothing but spaces is dropped.
        current = {};
    };
    static const QRegularExpression kTitle(QStringLiteral("^//\\s*::(.*\\S.*)::\\s*$"));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines[n];
        if (line.trimmed().isEmpty()) {
            flush();
            continue;
        }
        if (isComment(line)) {
            // Only the first such comment ahead of any question text names the set; later ones are
            // plain comments. ExportGift begins its file with one, so the title survives export
            // and reading back.
            if (blocks.Questions.empty() && current.Text.isEmpty() && blocks.Title.isEmpty())
                if (const QRegularExpressionMatch match = kTitle.match(line.trimmed()); match.hasMatch())
                    blocks.Title = match.captured(1).trimmed();
            // A comment is dropped without ending the block, so it may stand between the lines of
            // one question.
            continue;
        }
        // Recognized only where a block would begin; further down the same words are question
        // text. 10 is the length of the keyword with its colon.
        if (current.Text.isEmpty() && line.trimmed().startsWith(QStringLiteral("$CATEGORY:"))) {
            if (blocks.Category.isEmpty())
                blocks.Category = lastPart(line.trimmed().mid(10).trimmed());
            continue;
        }
        if (!current.Text.isEmpty()) {
            current.Text += u'\n';
            // The joining newline needs an entry as well. With n counted from 0, int(n) is the
            // number of the line just before this one.
            current.Lines.push_back(int(n));
        }
        current.Text += line;
        // One entry per character of the line, which keeps Lines as long as Text.
        current.Lines.insert(current.Lines.end(), std::size_t(line.size()), int(n + 1));
    }
    // The last question may end with the file, with no blank line after it.
    flush();
    return blocks;
}

} // namespace

bool AnyError(const std::vector<TSetProblem> &problems)
{
    return std::any_of(problems.begin(), problems.end(), [](const TSetProblem &p) { return !p.Notice; });
}

bool TGiftParsed::Good() const
{
    // Notices do not count against a set, but a set without a single question is not good even
    // when nothing was wrong.
    return !AnyError(Problems) && !Set.Questions.empty();
}

TGiftParsed ParseGift(const QByteArray &bytes, const QString &file)
{
    TGiftParsed parsed;
    TQuestionSet &set = parsed.Set;
    const QFileInfo info(file);
    // What identifies the file is filled in before anything can fail, so a refused file still has
    // its name, folder, hash and a title.
    set.File = file;
    set.Folder = info.absolutePath();
    set.Sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    set.Title = info.completeBaseName();
    // Checked before decoding, so an oversized file is not decoded or split into lines.
    if (bytes.size() > kMaxGiftBytes) {
        parsed.Problems.push_back({0, QStringLiteral("файл больше 1 МБ: это не набор вопросов")});
        return parsed;
    }
    TDecoded decoded = decode(bytes);
    parsed.Problems = std::move(decoded.Problems);
    if (AnyError(parsed.Problems) && decoded.Lines.isEmpty())
        return parsed;
    const TBlocks blocks = blocksOf(decoded.Lines);
    // A title in a comment wins over the category, and with neither the file's base name set above
    // stays.
    if (!blocks.Title.isEmpty())
        set.Title = blocks.Title;
    else if (!blocks.Category.isEmpty())
        set.Title = blocks.Category;
    int feedbackLine = 0;
    for (const TBlock &block : blocks.Questions) {
        TRead read = TQuestionReader(block).Read();
        for (const TFailure &failure : read.Failures)
            parsed.Problems.push_back({block.LineAt(failure.At), failure.Message, failure.Notice});
        // Keeps the first feedback line only; 0 means none so far, as lines count from 1.
        if (read.FeedbackAt >= 0 && !feedbackLine)
            feedbackLine = block.LineAt(read.FeedbackAt);
        if (read.Skipped) {
            set.Skipped.push_back(*read.Skipped);
            parsed.Problems.push_back({read.Skipped->Line,
                                       QStringLiteral("вопрос пропущен — %1: тест такие вопросы не задаёт")
                                           .arg(read.Skipped->Kind),
                                       true});
            continue;
        }
        if (!read.Question)
            continue;
        set.Questions.push_back(std::move(*read.Question));
        // Tested for equality, so that the problem is reported once, at the first question over
        // the limit, and not again for those after it.
        if (set.Questions.size() == TQuestionSet::MaxQuestions + 1)
            parsed.Problems.push_back(
                {set.Questions.back().Line, QStringLiteral("вопросов больше %1").arg(TQuestionSet::MaxQuestions)});
    }
    if (feedbackLine)
        parsed.Problems.push_back({feedbackLine,
                                   QStringLiteral("отзывы к ответам (#…) прочитаны, но ученику не показываются: "
                                                  "во время теста отзывов нет"),
                                   true});
    // A file without blocks and a file whose blocks cannot be asked get different messages. The
    // second is left out when an error already explains why no question came through.
    if (blocks.Questions.empty())
        parsed.Problems.push_back({0, QStringLiteral("в файле нет ни одного вопроса")});
    else if (set.Questions.empty() && !AnyError(parsed.Problems))
        parsed.Problems.push_back({0, QStringLiteral("в файле нет ни одного вопроса, который тест может задать")});
    std::stable_sort(parsed.Problems.begin(), parsed.Problems.end(),
                     [](const TSetProblem &a, const TSetProblem &b) { return a.Line < b.Line; });
    return parsed;
}

namespace {

// GIFT's escapes, and in [html] the entities of the characters markup takes.
QString escaped(const QString &text, bool html = true)
{
    // Written so that the text reader gives back the same characters: a<b=c becomes a&lt;b\=c.
    // Without html, as for titles and picture names, the backslash escapes alone do the work.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (html && c == u'\\') {
            out += QStringLiteral("&\\#92;"); // never the start of a formula
            continue;
        }
        if (escapable(c))
            out += u'\\';
        // Besides the markup characters, two signs are written as entities because of their place:
        // a dollar before another dollar, and a percent sign at the start of a run. Their # is
        // escaped, since inside an answer a bare one would begin feedback.
        if (!html)
            out += c;
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'$' && i + 1 < text.size() && text[i + 1] == u'$')
            out += QStringLiteral("&\\#36;"); // not the start of a formula
        else if (c == QChar(0xa0))
            out += QStringLiteral("&nbsp;");
        else if (c == u'%' && i == 0)
            out += QStringLiteral("&\\#37;"); // not a weight
        else if (c == QChar(0xad))
            out += QStringLiteral("&shy;");
        else
            out += c;
    }
    return out;
}

QString markup(const TRichText &text)
{
    QString out;
    for (const TRun &run : text) {
        switch (run.Kind) {
        case TKind::Text: {
            QString piece = escaped(run.Text);
            // Italic goes inside bold, so the tags close in the reverse of the order they opened.
            if (run.Italic)
                piece = QStringLiteral("<i>%1</i>").arg(piece);
            if (run.Bold)
                piece = QStringLiteral("<b>%1</b>").arg(piece);
            out += piece;
            break;
        }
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

QString number(double value)
{
    // The shortest digits that read back as the same number, and no exponent, which the pattern
    // for weights does not accept.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QByteArray ExportGift(const TQuestionSet &set)
{
    // arg() fills the lowest-numbered marker, here %1, so the %50% in the second line is left as
    // it stands. The first line is the title comment that blocksOf looks for.
    QString out = QStringLiteral("// ::%1::\n"
                                 "// Вопросы набора в формате GIFT: = верный ответ, ~ неверный, %50% вес.\n")
                      .arg(set.Title);
    for (const TSetQuestion &question : set.Questions) {
        // The blank line ends the block before it; without it two questions would be read as one.
        out += u'\n';
        if (!question.Title.isEmpty())
            out += QStringLiteral("::%1::").arg(escaped(question.Title, false));
        // Questions are written as html whatever their format was, since scripts, breaks, bold and
        // entities are read back only there.
        out += QStringLiteral("[html]") + markup(question.Text);
        // The space before the picture does not pile up on reading: the one after the picture is
        // dropped and the end is trimmed.
        if (!question.Picture.isEmpty())
            out += QStringLiteral(" <img src=\"%1\">").arg(escaped(question.Picture, false));
        switch (question.Kind) {
        case TQuestionKind::TrueFalse:
            out += question.Right == 1 ? QStringLiteral(" {T}\n") : QStringLiteral(" {F}\n");
            break;
        case TQuestionKind::Number:
            out += QStringLiteral(" {#\n");
            // A tolerance is not kept as such: 3.5:0.1 was read into bounds and is written as a
            // range, while equal ends give a single number.
            for (const TNumberRange &range : question.Numbers)
                out += range.Low == range.High ? QStringLiteral("    =%1\n").arg(number(range.Low))
                                               : QStringLiteral("    =%1..%2\n").arg(number(range.Low), number(range.High));
            out += QStringLiteral("}\n");
            break;
        case TQuestionKind::Short:
            out += QStringLiteral(" {\n");
            for (const QString &answer : question.Answers)
                out += QStringLiteral("    =%1\n").arg(escaped(answer));
            out += QStringLiteral("}\n");
            break;
        case TQuestionKind::Choice:
        case TQuestionKind::Several:
            out += QStringLiteral(" {\n");
            for (std::size_t i = 0; i < question.Options.size(); ++i) {
                // The outer percent signs are literal: 50 and a give ~%50%a. Both values go in
                // with one call, so a marker-like %2 inside an option's text is not filled in by
                // mistake.
                if (question.Kind == TQuestionKind::Several)
                    out += QStringLiteral("    ~%%1%%2\n").arg(number(question.Weights[i]), markup(question.Options[i]));
                else
                    out += QStringLiteral("    %1%2\n")
                               .arg(QChar(int(i + 1) == question.Right ? u'=' : u'~'))
                               .arg(markup(question.Options[i]));
            }
            out += QStringLiteral("}\n");
            break;
        }
    }
    return out.toUtf8();
}
