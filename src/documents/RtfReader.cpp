// The RTF reader: one pass over the bytes into the neutral model.
//
// What it reads: groups, control words and symbols, the font and colour tables, character and
// paragraph formatting, the old rich-edit bullets (\pn), \'hh in the document's or the font's
// single-byte code page, \uN with \ucN fallback skipping. What it does not: tables, pictures,
// fields and objects beyond keeping their visible text; double-byte code pages (read as the
// ANSI page); the newer \ls lists. It never fails: whatever could be read is returned.
//
// Why it looks like this: group state lives on an explicit stack (capped) rather than the C
// stack, so hostile nesting cannot overflow it; groups we do not want are skipped by counting
// braces, with no state at all; plain text is appended in spans, not a character at a time.
#include "documents/CodePages.h"
#include "documents/Rtf.h"

#include <QHash>
#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string_view>

namespace quillet::rich {

namespace {

// Deeper groups are still balanced, but share the state of the group at this depth.
constexpr qsizetype kMaxDepth = 4096;
// Control word names longer than this are no word we know; RTF itself caps them at 32.
constexpr qsizetype kMaxWordLength = 32;
// Parameters saturate here instead of overflowing.
constexpr qint64 kMaxParam = INT_MAX;

enum class Kw : quint8 {
    SkipGroup, // a destination whose content is not text: skip the whole group
    FontTable,
    ColorTable,
    Deff,
    AnsiCpg,
    Ansi,
    Mac,
    Pc,
    Pca,
    F,
    Fs,
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Cf,
    Cb,
    Highlight,
    Super,
    Sub,
    NoSuperSub,
    Plain,
    Pard,
    Par,
    Line,
    Tab,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Ilvl,
    PnLvlBlt,
    PnLvlBody,
    PnLvl,
    PnNumbered,
    U,
    Uc,
    Bin,
    Char, // a word that stands for one character
    Cell,
    Row,
};

struct Word
{
    std::string_view name;
    Kw kw;
    char16_t ch = 0;
};

// Sorted by name, for binary search.
constexpr Word kWords[] = {
    { "annotation", Kw::SkipGroup },
    { "ansi", Kw::Ansi },
    { "ansicpg", Kw::AnsiCpg },
    { "atnauthor", Kw::SkipGroup },
    { "atnid", Kw::SkipGroup },
    { "author", Kw::SkipGroup },
    { "b", Kw::B },
    { "bin", Kw::Bin },
    { "blue", Kw::Blue },
    { "bullet", Kw::Char, 0x2022 },
    { "cb", Kw::Cb },
    { "cell", Kw::Cell },
    { "cf", Kw::Cf },
    { "colorschememapping", Kw::SkipGroup },
    { "colortbl", Kw::ColorTable },
    { "comment", Kw::SkipGroup },
    { "cpg", Kw::Cpg },
    { "datastore", Kw::SkipGroup },
    { "deff", Kw::Deff },
    { "doccomm", Kw::SkipGroup },
    { "emdash", Kw::Char, 0x2014 },
    { "emspace", Kw::Char, 0x2003 },
    { "endash", Kw::Char, 0x2013 },
    { "enspace", Kw::Char, 0x2002 },
    { "f", Kw::F },
    { "fcharset", Kw::FCharset },
    { "fi", Kw::Fi },
    { "filetbl", Kw::SkipGroup },
    { "fldinst", Kw::SkipGroup },
    { "fonttbl", Kw::FontTable },
    { "footer", Kw::SkipGroup },
    { "footerf", Kw::SkipGroup },
    { "footerl", Kw::SkipGroup },
    { "footerr", Kw::SkipGroup },
    { "footnote", Kw::SkipGroup },
    { "fs", Kw::Fs },
    { "generator", Kw::SkipGroup },
    { "green", Kw::Green },
    { "header", Kw::SkipGroup },
    { "headerf", Kw::SkipGroup },
    { "headerl", Kw::SkipGroup },
    { "headerr", Kw::SkipGroup },
    { "highlight", Kw::Highlight },
    { "i", Kw::I },
    { "ilvl", Kw::Ilvl },
    { "info", Kw::SkipGroup },
    { "keywords", Kw::SkipGroup },
    { "latentstyles", Kw::SkipGroup },
    { "ldblquote", Kw::Char, 0x201C },
    { "li", Kw::Li },
    { "line", Kw::Line },
    { "listoverridetable", Kw::SkipGroup },
    { "listtable", Kw::SkipGroup },
    { "listtext", Kw::SkipGroup },
    { "lquote", Kw::Char, 0x2018 },
    { "ltrmark", Kw::Char, 0x200E },
    { "mac", Kw::Mac },
    { "nestcell", Kw::Cell },
    { "nestrow", Kw::Row },
    { "nonshppict", Kw::SkipGroup },
    { "nosupersub", Kw::NoSuperSub },
    { "operator", Kw::SkipGroup },
    { "page", Kw::Par },
    { "par", Kw::Par },
    { "pard", Kw::Pard },
    { "pc", Kw::Pc },
    { "pca", Kw::Pca },
    { "pgdsctbl", Kw::SkipGroup },
    { "pict", Kw::SkipGroup },
    { "plain", Kw::Plain },
    { "pncard", Kw::PnNumbered },
    { "pndec", Kw::PnNumbered },
    { "pnlcltr", Kw::PnNumbered },
    { "pnlcrm", Kw::PnNumbered },
    { "pnlvl", Kw::PnLvl },
    { "pnlvlblt", Kw::PnLvlBlt },
    { "pnlvlbody", Kw::PnLvlBody },
    { "pnord", Kw::PnNumbered },
    { "pnordt", Kw::PnNumbered },
    { "pntext", Kw::SkipGroup },
    { "pnucltr", Kw::PnNumbered },
    { "pnucrm", Kw::PnNumbered },
    { "private", Kw::SkipGroup },
    { "qc", Kw::Qc },
    { "qd", Kw::Qj },
    { "qj", Kw::Qj },
    { "ql", Kw::Ql },
    { "qmspace", Kw::Char, 0x2005 },
    { "qr", Kw::Qr },
    { "rdblquote", Kw::Char, 0x201D },
    { "red", Kw::Red },
    { "revtbl", Kw::SkipGroup },
    { "ri", Kw::Ri },
    { "row", Kw::Row },
    { "rquote", Kw::Char, 0x2019 },
    { "rsidtbl", Kw::SkipGroup },
    { "rtlmark", Kw::Char, 0x200F },
    { "sa", Kw::Sa },
    { "sb", Kw::Sb },
    { "strike", Kw::Strike },
    { "striked", Kw::Strike },
    { "stylesheet", Kw::SkipGroup },
    { "sub", Kw::Sub },
    { "subject", Kw::SkipGroup },
    { "super", Kw::Super },
    { "tab", Kw::Tab },
    { "tc", Kw::SkipGroup },
    { "themedata", Kw::SkipGroup },
    { "title", Kw::SkipGroup },
    { "txe", Kw::SkipGroup },
    { "u", Kw::U },
    { "uc", Kw::Uc },
    { "ul", Kw::Ul },
    { "uld", Kw::Ul },
    { "uldash", Kw::Ul },
    { "uldashd", Kw::Ul },
    { "uldashdd", Kw::Ul },
    { "uldb", Kw::Ul },
    { "ulhwave", Kw::Ul },
    { "ulldash", Kw::Ul },
    { "ulnone", Kw::UlNone },
    { "ulth", Kw::Ul },
    { "ulthd", Kw::Ul },
    { "ulthdash", Kw::Ul },
    { "ulthdashd", Kw::Ul },
    { "ulthdashdd", Kw::Ul },
    { "ulthldash", Kw::Ul },
    { "ululdbwave", Kw::Ul },
    { "ulw", Kw::Ul },
    { "ulwave", Kw::Ul },
    { "userprops", Kw::SkipGroup },
    { "xe", Kw::SkipGroup },
    { "xmlnstbl", Kw::SkipGroup },
    { "zwj", Kw::Char, 0x200D },
    { "zwnj", Kw::Char, 0x200C },
};

constexpr bool wordsSorted()
{
    for (std::size_t i = 1; i < std::size(kWords); ++i) {
        if (!(kWords[i - 1].name < kWords[i].name))
            return false;
    }
    return true;
}
static_assert(wordsSorted(), "kWords must stay sorted for the binary search");

const Word *findWord(std::string_view name)
{
    const Word *it = std::lower_bound(std::begin(kWords), std::end(kWords), name,
        [](const Word &w, std::string_view n) { return w.name < n; });
    if (it != std::end(kWords) && it->name == name)
        return it;
    return nullptr;
}

// Bytes that are text by themselves: printable ASCII other than the three RTF specials.
struct ByteClasses
{
    std::array<bool, 256> plain {};
    std::array<qint8, 256> hex {};
};

constexpr ByteClasses makeByteClasses()
{
    ByteClasses c;
    for (int b = 0x20; b < 0x7F; ++b)
        c.plain[b] = b != '\\' && b != '{' && b != '}';
    for (int b = 0; b < 256; ++b)
        c.hex[b] = -1;
    for (int b = '0'; b <= '9'; ++b)
        c.hex[b] = qint8(b - '0');
    for (int b = 'a'; b <= 'f'; ++b)
        c.hex[b] = qint8(b - 'a' + 10);
    for (int b = 'A'; b <= 'F'; ++b)
        c.hex[b] = qint8(b - 'A' + 10);
    return c;
}

constexpr ByteClasses kBytes = makeByteClasses();

inline bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

enum class Dest : quint8 {
    Text,
    FontTable,
    ColorTable,
    Pn, // the old bullet/numbering properties: formatting only, its text is the bullet itself
};

// Character formatting as the stream sets it; resolved into a CharFormat once per run.
struct CharState
{
    int font = 0; // RTF font number
    int halfPoints = 0;
    int color = -1; // colour table index; -1: automatic
    int background = -1; // colour table index; -1: none
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    VerticalAlign vertical = VerticalAlign::Normal;

    bool operator==(const CharState &) const = default;
};

struct GroupState
{
    CharState chars;
    ParagraphFormat paragraph;
    Dest dest = Dest::Text;
    int uc = 1; // fallback characters after \uN
    bool pnRoot = false; // this group opened a \pn destination
};

struct FontEntry
{
    QString name;
    int charset = -1;
    int codePage = 0; // \cpg, when given
};

class RtfReader
{
public:
    explicit RtfReader(QByteArrayView bytes)
        : m_p(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
        m_stack.reserve(64);
        m_stack.push_back(GroupState {});
    }

    Document read();

private:
    GroupState &top() { return m_stack.back(); }

    void openGroup();
    void closeGroup();
    void skipGroup();
    void controlWord();
    void controlSymbol();
    void handleWord(std::string_view name, bool hasParam, int param);
    void handleText();
    void handleFontTableText();
    void handleColorTableText();

    void appendChar(char16_t c);
    void appendCodePageByte(unsigned char byte);
    void prepareRun();
    void flushRun();
    void endParagraph();
    void finish();

    FontEntry *fontBeingRead();
    const char16_t *textCodePage();
    const char16_t *fontCodePage(const FontEntry &font) const;
    CharFormat resolve(const CharState &state) const;
    std::optional<Rgb> colorAt(int index) const;

    const char *m_p;
    const char *m_end;
    bool m_done = false;

    std::vector<GroupState> m_stack;
    qsizetype m_overflowDepth = 0; // groups opened past kMaxDepth
    int m_ucSkip = 0; // fallback characters still to skip

    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    // Inside \fonttbl: the number of the entry being read, if any. A number, not a pointer,
    // because inserting into the hash moves its entries.
    std::optional<int> m_fontBeingRead;
    bool m_fontNameDone = false;
    int m_fontsVersion = 0; // bumped when the table changes, to invalidate the cache below
    int m_cachedFont = INT_MIN;
    int m_cachedFontsVersion = -1;
    const char16_t *m_cachedTable = nullptr;

    std::vector<std::optional<Rgb>> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorGiven = false;

    Document m_document;
    Paragraph m_paragraph;
    QString m_runText;
    CharState m_runState;
    bool m_cellPending = false; // a \cell ended; its separator goes in before the next text
};

Document RtfReader::read()
{
    while (m_p < m_end && !m_done) {
        switch (*m_p) {
        case '{':
            ++m_p;
            openGroup();
            break;
        case '}':
            ++m_p;
            closeGroup();
            break;
        case '\\':
            ++m_p;
            controlWord();
            break;
        case '\r':
        case '\n':
            ++m_p;
            break;
        default:
            switch (top().dest) {
            case Dest::Text:
                handleText();
                break;
            case Dest::FontTable:
                handleFontTableText();
                break;
            case Dest::ColorTable:
                handleColorTableText();
                break;
            case Dest::Pn:
                ++m_p;
                break;
            }
        }
    }
    if (!m_done)
        finish();
    return std::move(m_document);
}

void RtfReader::openGroup()
{
    m_ucSkip = 0;
    if (m_stack.size() >= kMaxDepth) {
        ++m_overflowDepth;
        return;
    }
    m_stack.push_back(m_stack.back());
    top().pnRoot = false;
}

void RtfReader::closeGroup()
{
    m_ucSkip = 0;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_stack.size() <= 2) {
        // The outermost group ends the document; anything after it is not RTF.
        finish();
        m_done = true;
        return;
    }
    const GroupState closed = m_stack.back();
    m_stack.pop_back();
    if (closed.dest == Dest::FontTable) {
        if (FontEntry *font = fontBeingRead())
            font->name = font->name.trimmed();
        if (top().dest != Dest::FontTable)
            m_fontBeingRead.reset();
    } else if (closed.pnRoot) {
        // The bullet properties describe the paragraph the \pn group sits in.
        top().paragraph.list = closed.paragraph.list;
        top().paragraph.listLevel = closed.paragraph.listLevel;
    }
}

// Skips to the end of the current group, counting braces; the text and words inside do not
// matter, except \bin, whose data may hold anything.
void RtfReader::skipGroup()
{
    qsizetype depth = 1;
    while (m_p < m_end) {
        const char c = *m_p++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) {
                closeGroup();
                return;
            }
        } else if (c == '\\' && m_p < m_end) {
            if (!isAlpha(*m_p)) {
                ++m_p; // a control symbol, \{ and \} included
                continue;
            }
            const char *name = m_p;
            while (m_p < m_end && isAlpha(*m_p))
                ++m_p;
            if (m_p - name != 3 || std::string_view(name, 3) != "bin")
                continue;
            qint64 n = 0;
            bool negative = m_p < m_end && *m_p == '-';
            if (negative)
                ++m_p;
            while (m_p < m_end && isDigit(*m_p)) {
                n = std::min(n * 10 + (*m_p - '0'), kMaxParam);
                ++m_p;
            }
            if (m_p < m_end && *m_p == ' ')
                ++m_p;
            if (!negative)
                m_p += std::min<qint64>(n, m_end - m_p);
        }
    }
}

void RtfReader::controlWord()
{
    if (m_p >= m_end)
        return;
    if (!isAlpha(*m_p)) {
        controlSymbol();
        return;
    }
    const char *nameBegin = m_p;
    while (m_p < m_end && isAlpha(*m_p))
        ++m_p;
    const std::string_view name(nameBegin, std::size_t(m_p - nameBegin));

    bool hasParam = false;
    qint64 value = 0;
    if (m_p < m_end && (*m_p == '-' || isDigit(*m_p))) {
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        while (m_p < m_end && isDigit(*m_p)) {
            value = std::min(value * 10 + (*m_p - '0'), kMaxParam);
            hasParam = true;
            ++m_p;
        }
        if (negative)
            value = -value;
    }
    if (m_p < m_end && *m_p == ' ')
        ++m_p;
    if (qsizetype(name.size()) > kMaxWordLength)
        return;
    handleWord(name, hasParam, int(value));
}

void RtfReader::controlSymbol()
{
    const char c = *m_p++;
    switch (c) {
    case '\'': {
        int byte = 0;
        int digits = 0;
        while (digits < 2 && m_p < m_end && kBytes.hex[quint8(*m_p)] >= 0) {
            byte = byte * 16 + kBytes.hex[quint8(*m_p)];
            ++digits;
            ++m_p;
        }
        if (digits < 2)
            return; // malformed: no character
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        appendCodePageByte(quint8(byte));
        return;
    }
    case '*': {
        // "Skip this group unless you know the word that follows": we know \pn.
        const char *p = m_p;
        while (p < m_end && (*p == '\r' || *p == '\n'))
            ++p;
        if (top().dest == Dest::Text && m_end - p >= 3 && p[0] == '\\' && p[1] == 'p' && p[2] == 'n'
            && (m_end - p == 3 || !isAlpha(p[3]))) {
            m_p = p + 3;
            if (m_p < m_end && *m_p == ' ')
                ++m_p;
            top().dest = Dest::Pn;
            top().pnRoot = true;
            return;
        }
        skipGroup();
        return;
    }
    case '\r':
    case '\n':
        handleWord("par", false, 0);
        return;
    case '\t':
        handleWord("tab", false, 0);
        return;
    default:
        break;
    }
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        appendChar(char16_t(c));
        break;
    case '~':
        appendChar(0x00A0);
        break;
    case '-':
        appendChar(0x00AD);
        break;
    case '_':
        appendChar(0x2011);
        break;
    default:
        break; // \: \| and the like: index and formula marks, no text
    }
}

void RtfReader::handleWord(std::string_view name, bool hasParam, int param)
{
    const Word *word = findWord(name);
    if (!word) {
        if (m_ucSkip > 0)
            --m_ucSkip;
        return;
    }
    const Kw kw = word->kw;
    if (kw == Kw::Bin) {
        // Binary data: never text, and it may contain braces and backslashes.
        if (hasParam && param > 0)
            m_p += std::min<qint64>(param, m_end - m_p);
        if (m_ucSkip > 0)
            --m_ucSkip;
        return;
    }
    if (m_ucSkip > 0 && kw != Kw::U) {
        --m_ucSkip;
        return;
    }
    if (kw == Kw::SkipGroup) {
        skipGroup();
        return;
    }

    GroupState &state = top();
    const bool on = !hasParam || param != 0;
    switch (state.dest) {
    case Dest::FontTable:
        switch (kw) {
        case Kw::F:
            m_fonts[param] = FontEntry {};
            m_fontBeingRead = param;
            m_fontNameDone = false;
            ++m_fontsVersion;
            break;
        case Kw::FCharset:
            if (FontEntry *font = fontBeingRead())
                font->charset = param;
            break;
        case Kw::Cpg:
            if (FontEntry *font = fontBeingRead())
                font->codePage = param;
            break;
        case Kw::U:
        case Kw::Uc:
            break; // handled below
        default:
            return;
        }
        if (kw != Kw::U && kw != Kw::Uc)
            return;
        break;
    case Dest::ColorTable:
        switch (kw) {
        case Kw::Red:
            m_red = std::clamp(param, 0, 255);
            m_colorGiven = true;
            break;
        case Kw::Green:
            m_green = std::clamp(param, 0, 255);
            m_colorGiven = true;
            break;
        case Kw::Blue:
            m_blue = std::clamp(param, 0, 255);
            m_colorGiven = true;
            break;
        default:
            break;
        }
        return;
    case Dest::Pn:
        switch (kw) {
        case Kw::PnLvlBlt:
            state.paragraph.list = ListKind::Bullet;
            break;
        case Kw::PnLvlBody:
        case Kw::PnNumbered:
            if (state.paragraph.list != ListKind::Bullet)
                state.paragraph.list = ListKind::Decimal;
            break;
        case Kw::PnLvl:
            state.paragraph.listLevel = std::clamp(param - 1, 0, 8);
            if (state.paragraph.list == ListKind::None)
                state.paragraph.list = ListKind::Decimal;
            break;
        default:
            break;
        }
        return;
    case Dest::Text:
        break;
    }

    CharState &chars = state.chars;
    ParagraphFormat &paragraph = state.paragraph;
    switch (kw) {
    case Kw::FontTable:
        state.dest = Dest::FontTable;
        m_fontBeingRead.reset();
        break;
    case Kw::ColorTable:
        state.dest = Dest::ColorTable;
        m_colors.clear();
        m_colorGiven = false;
        m_red = m_green = m_blue = 0;
        break;
    case Kw::Deff:
        m_defaultFont = param;
        chars.font = param;
        break;
    case Kw::AnsiCpg:
        if (codepages::highHalf(param))
            m_ansiCodePage = param;
        ++m_fontsVersion;
        break;
    case Kw::Ansi:
        m_ansiCodePage = 1252;
        ++m_fontsVersion;
        break;
    case Kw::Mac: // no Mac Roman table; its ASCII half is still right
        break;
    case Kw::Pc:
        m_ansiCodePage = 437;
        ++m_fontsVersion;
        break;
    case Kw::Pca:
        m_ansiCodePage = 850;
        ++m_fontsVersion;
        break;
    case Kw::F:
        chars.font = param;
        break;
    case Kw::Fs:
        chars.halfPoints = hasParam ? std::clamp(param, 0, 32767) : 0;
        break;
    case Kw::B:
        chars.bold = on;
        break;
    case Kw::I:
        chars.italic = on;
        break;
    case Kw::Ul:
        chars.underline = on;
        break;
    case Kw::UlNone:
        chars.underline = false;
        break;
    case Kw::Strike:
        chars.strike = on;
        break;
    case Kw::Cf:
        chars.color = hasParam ? param : 0;
        break;
    case Kw::Cb:
    case Kw::Highlight:
        chars.background = hasParam ? param : 0;
        break;
    case Kw::Super:
        chars.vertical = on ? VerticalAlign::Superscript : VerticalAlign::Normal;
        break;
    case Kw::Sub:
        chars.vertical = on ? VerticalAlign::Subscript : VerticalAlign::Normal;
        break;
    case Kw::NoSuperSub:
        chars.vertical = VerticalAlign::Normal;
        break;
    case Kw::Plain:
        chars = CharState {};
        chars.font = m_defaultFont;
        break;
    case Kw::Pard:
        paragraph = ParagraphFormat {};
        break;
    case Kw::Par:
        endParagraph();
        break;
    case Kw::Cell:
        m_cellPending = true;
        break;
    case Kw::Row:
        endParagraph();
        break;
    case Kw::Line:
        appendChar(0x2028);
        break;
    case Kw::Tab:
        appendChar(u'\t');
        break;
    case Kw::Char:
        appendChar(word->ch);
        break;
    case Kw::Ql:
        paragraph.alignment = Alignment::Left;
        break;
    case Kw::Qc:
        paragraph.alignment = Alignment::Center;
        break;
    case Kw::Qr:
        paragraph.alignment = Alignment::Right;
        break;
    case Kw::Qj:
        paragraph.alignment = Alignment::Justify;
        break;
    case Kw::Li:
        paragraph.leftIndent = param;
        break;
    case Kw::Ri:
        paragraph.rightIndent = param;
        break;
    case Kw::Fi:
        paragraph.firstLineIndent = param;
        break;
    case Kw::Sb:
        paragraph.spaceBefore = param;
        break;
    case Kw::Sa:
        paragraph.spaceAfter = param;
        break;
    case Kw::Ilvl:
        paragraph.listLevel = std::clamp(param, 0, 8);
        break;
    case Kw::Uc:
        state.uc = std::clamp(param, 0, 255);
        break;
    case Kw::U:
        if (hasParam) {
            const int unit = param < 0 ? param + 65536 : param;
            appendChar(unit >= 0 && unit <= 0xFFFF ? char16_t(unit) : char16_t(0xFFFD));
            m_ucSkip = state.uc;
        }
        break;
    default:
        break; // formatting we keep no record of
    }
}

void RtfReader::handleText()
{
    const char *p = m_p;
    while (p < m_end) {
        const quint8 c = quint8(*p);
        if (kBytes.plain[c]) {
            if (m_ucSkip > 0) {
                --m_ucSkip;
                ++p;
                continue;
            }
            const char *begin = p;
            do
                ++p;
            while (p < m_end && kBytes.plain[quint8(*p)]);
            prepareRun();
            m_runText.append(QLatin1StringView(begin, p - begin));
            continue;
        }
        if (c == '\\' || c == '{' || c == '}')
            break;
        ++p;
        if (c == '\r' || c == '\n')
            continue;
        if (m_ucSkip > 0) {
            --m_ucSkip;
            continue;
        }
        if (c == '\t')
            appendChar(u'\t');
        else if (c >= 0x80)
            appendCodePageByte(c); // not valid RTF, but some writers leave 8-bit text bare
        // other control bytes are no text
    }
    m_p = p;
}

void RtfReader::handleFontTableText()
{
    const quint8 c = quint8(*m_p++);
    if (c == ';') {
        m_fontNameDone = true;
        if (FontEntry *font = fontBeingRead())
            font->name = font->name.trimmed();
        return;
    }
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    if (c >= 0x20)
        appendCodePageByte(c);
}

void RtfReader::handleColorTableText()
{
    if (*m_p++ != ';')
        return;
    if (m_colorGiven)
        m_colors.push_back(Rgb(m_red << 16 | m_green << 8 | m_blue));
    else
        m_colors.push_back(std::nullopt);
    m_colorGiven = false;
    m_red = m_green = m_blue = 0;
}

void RtfReader::appendCodePageByte(unsigned char byte)
{
    if (byte < 0x80) {
        appendChar(byte);
        return;
    }
    const char16_t *table = nullptr;
    if (top().dest == Dest::FontTable) {
        const FontEntry *font = fontBeingRead();
        table = font ? fontCodePage(*font) : fontCodePage(FontEntry {});
    } else {
        table = textCodePage();
    }
    appendChar(table[byte - 0x80]);
}

void RtfReader::appendChar(char16_t c)
{
    switch (top().dest) {
    case Dest::Text:
        prepareRun();
        m_runText.append(QChar(c));
        break;
    case Dest::FontTable:
        if (FontEntry *font = fontBeingRead(); font && !m_fontNameDone)
            font->name.append(QChar(c));
        break;
    default:
        break;
    }
}

// Before text goes into the pending run: the run must have the current format.
void RtfReader::prepareRun()
{
    const CharState &current = top().chars;
    if (m_runText.isEmpty()) {
        m_runState = current;
    } else if (!(m_runState == current)) {
        flushRun();
        m_runState = current;
    }
    if (m_cellPending) {
        m_cellPending = false;
        m_runText.append(QChar(u'\t'));
    }
}

void RtfReader::flushRun()
{
    if (m_runText.isEmpty())
        return;
    CharFormat format = resolve(m_runState);
    // Two streams of words can mean one format (two colour entries of one colour, say).
    if (!m_paragraph.runs.empty() && m_paragraph.runs.back().format == format) {
        m_paragraph.runs.back().text.append(m_runText);
    } else {
        // An exact-size copy, so the buffer keeps its capacity for the next run.
        m_paragraph.runs.push_back(
            Run { QString(m_runText.constData(), m_runText.size()), std::move(format) });
    }
    m_runText.resize(0);
}

void RtfReader::endParagraph()
{
    flushRun();
    m_cellPending = false;
    m_paragraph.format = top().paragraph;
    m_document.paragraphs.push_back(std::move(m_paragraph));
    m_paragraph = Paragraph {};
}

void RtfReader::finish()
{
    flushRun();
    // The last \par closes the last paragraph; an unterminated tail counts only when it holds
    // text, or when there is nothing else.
    if (!m_paragraph.runs.empty() || m_document.paragraphs.empty())
        endParagraph();
    const auto it = m_fonts.constFind(m_defaultFont);
    if (it != m_fonts.constEnd())
        m_document.defaultFont = it->name.trimmed(); // the table may have been cut short
}

FontEntry *RtfReader::fontBeingRead()
{
    if (!m_fontBeingRead)
        return nullptr;
    const auto it = m_fonts.find(*m_fontBeingRead);
    return it == m_fonts.end() ? nullptr : &*it;
}

const char16_t *RtfReader::fontCodePage(const FontEntry &font) const
{
    const int codePage = font.codePage != 0 ? font.codePage : codepages::codePageForCharset(font.charset);
    if (const char16_t *table = codepages::highHalf(codePage))
        return table;
    if (const char16_t *table = codepages::highHalf(m_ansiCodePage))
        return table;
    return codepages::windows1252();
}

const char16_t *RtfReader::textCodePage()
{
    const int font = top().chars.font;
    if (font != m_cachedFont || m_fontsVersion != m_cachedFontsVersion || !m_cachedTable) {
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.constEnd()) {
            m_cachedTable = fontCodePage(*it);
        } else {
            m_cachedTable = codepages::highHalf(m_ansiCodePage);
            if (!m_cachedTable)
                m_cachedTable = codepages::windows1252();
        }
        m_cachedFont = font;
        m_cachedFontsVersion = m_fontsVersion;
    }
    return m_cachedTable;
}

std::optional<Rgb> RtfReader::colorAt(int index) const
{
    if (index < 0 || std::size_t(index) >= m_colors.size())
        return std::nullopt;
    return m_colors[std::size_t(index)];
}

CharFormat RtfReader::resolve(const CharState &state) const
{
    CharFormat format;
    if (state.font != m_defaultFont) {
        const auto it = m_fonts.constFind(state.font);
        if (it != m_fonts.constEnd())
            format.fontName = it->name.trimmed();
    }
    format.halfPoints = state.halfPoints;
    format.bold = state.bold;
    format.italic = state.italic;
    format.underline = state.underline;
    format.strike = state.strike;
    format.color = colorAt(state.color);
    format.background = colorAt(state.background);
    format.vertical = state.vertical;
    return format;
}

} // namespace

bool looksLikeRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

Document readRtf(QByteArrayView bytes)
{
    return RtfReader(bytes).read();
}

} // namespace quillet::rich
