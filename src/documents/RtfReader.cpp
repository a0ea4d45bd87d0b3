// The RTF reader: one pass over the bytes, told as events to an RtfSink (RtfSink.h).
//
// What it reads: groups, control words and symbols, the font and colour tables, character and
// paragraph formatting, lists (the old rich-edit \pn bullets and the \listtable/\ls lists),
// tables (nested ones flattened into the cell around them), hyperlink fields, PNG and JPEG
// pictures, \'hh in the document's or the font's single-byte code page, \uN with \ucN fallback
// skipping. Other fields keep their result text; other pictures and objects are skipped.
// Double-byte code pages are read as the ANSI page. It never fails: whatever could be read is
// returned.
//
// Why it looks like this: group state lives on an explicit stack (capped) rather than the C
// stack, so hostile nesting cannot overflow it; groups we do not want are skipped by counting
// braces, with no state at all; plain text is appended in spans, not a character at a time.
// Every structure the input can make grows by a bounded amount per input byte (cells per row
// and levels per list are capped), so memory stays a small multiple of the input.
#include "documents/CodePages.h"
#include "documents/Rtf.h"
#include "documents/RtfSink.h"

#include <QHash>
#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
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
// Word allows 63 cells in a row; past this, the last cell takes the rest of the row's text.
constexpr int kMaxCells = 1024;
// List levels run 0..8.
constexpr int kMaxListLevels = 9;
// A field instruction longer than this is no hyperlink we could use.
constexpr qsizetype kMaxFieldInstruction = 1 << 16;
// Text is handed to a sink that wants no formatting in pieces of about this many characters.
constexpr qsizetype kPlainChunk = 1 << 16;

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
    PnDest,
    PnLvlBlt,
    PnLvlBody,
    PnLvl,
    PnNumbered,
    U,
    Uc,
    Bin,
    Char, // a word that stands for one character
    // tables
    Intbl,
    Cell,
    NestCell,
    Row,
    NestRow,
    Trowd,
    Trgaph,
    Trleft,
    Trql,
    Trqc,
    Trqr,
    Cellx,
    // lists
    ListTable,
    ListOverrideTable,
    List,
    ListLevel,
    LevelNfc,
    ListId,
    ListOverride,
    Ls,
    // fields
    FldInst,
    FldRslt,
    // pictures
    Pict,
    ShpPict,
    PngBlip,
    JpegBlip,
    OtherPicture,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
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
    { "blipuid", Kw::SkipGroup },
    { "blue", Kw::Blue },
    { "bullet", Kw::Char, 0x2022 },
    { "cb", Kw::Cb },
    { "cell", Kw::Cell },
    { "cellx", Kw::Cellx },
    { "cf", Kw::Cf },
    { "colorschememapping", Kw::SkipGroup },
    { "colortbl", Kw::ColorTable },
    { "comment", Kw::SkipGroup },
    { "cpg", Kw::Cpg },
    { "datastore", Kw::SkipGroup },
    { "deff", Kw::Deff },
    { "dibitmap", Kw::OtherPicture },
    { "doccomm", Kw::SkipGroup },
    { "emdash", Kw::Char, 0x2014 },
    { "emfblip", Kw::OtherPicture },
    { "emspace", Kw::Char, 0x2003 },
    { "endash", Kw::Char, 0x2013 },
    { "enspace", Kw::Char, 0x2002 },
    { "f", Kw::F },
    { "fcharset", Kw::FCharset },
    { "fi", Kw::Fi },
    { "filetbl", Kw::SkipGroup },
    { "fldinst", Kw::FldInst },
    { "fldrslt", Kw::FldRslt },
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
    { "intbl", Kw::Intbl },
    { "jpegblip", Kw::JpegBlip },
    { "keywords", Kw::SkipGroup },
    { "latentstyles", Kw::SkipGroup },
    { "ldblquote", Kw::Char, 0x201C },
    { "levelnfc", Kw::LevelNfc },
    { "levelnfcn", Kw::LevelNfc },
    { "li", Kw::Li },
    { "line", Kw::Line },
    { "list", Kw::List },
    { "listid", Kw::ListId },
    { "listlevel", Kw::ListLevel },
    { "listoverride", Kw::ListOverride },
    { "listoverridetable", Kw::ListOverrideTable },
    { "listtable", Kw::ListTable },
    { "listtext", Kw::SkipGroup },
    { "lquote", Kw::Char, 0x2018 },
    { "ls", Kw::Ls },
    { "ltrmark", Kw::Char, 0x200E },
    { "mac", Kw::Mac },
    { "macpict", Kw::OtherPicture },
    { "nestcell", Kw::NestCell },
    { "nestrow", Kw::NestRow },
    { "nonesttables", Kw::SkipGroup },
    { "nonshppict", Kw::SkipGroup },
    { "nosupersub", Kw::NoSuperSub },
    { "objdata", Kw::SkipGroup },
    { "operator", Kw::SkipGroup },
    { "page", Kw::Par },
    { "par", Kw::Par },
    { "pard", Kw::Pard },
    { "pc", Kw::Pc },
    { "pca", Kw::Pca },
    { "pgdsctbl", Kw::SkipGroup },
    { "pich", Kw::PicH },
    { "pichgoal", Kw::PicHGoal },
    { "picscalex", Kw::PicScaleX },
    { "picscaley", Kw::PicScaleY },
    { "pict", Kw::Pict },
    { "picw", Kw::PicW },
    { "picwgoal", Kw::PicWGoal },
    { "plain", Kw::Plain },
    { "pmmetafile", Kw::OtherPicture },
    { "pn", Kw::PnDest },
    { "pncard", Kw::PnNumbered },
    { "pndec", Kw::PnNumbered },
    { "pngblip", Kw::PngBlip },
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
    { "sect", Kw::Par },
    { "shppict", Kw::ShpPict },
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
    { "trgaph", Kw::Trgaph },
    { "trleft", Kw::Trleft },
    { "trowd", Kw::Trowd },
    { "trqc", Kw::Trqc },
    { "trql", Kw::Trql },
    { "trqr", Kw::Trqr },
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
    { "wbitmap", Kw::OtherPicture },
    { "wmetafile", Kw::OtherPicture },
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

// Control words are looked up for every word in the file, so by hash rather than by binary
// search: an open-addressed table, well under half full, built by the compiler. The hash takes
// the length and the first, second and last letters, which tell the words apart well enough
// without a loop over the name, and the name is compared inline: this lookup is a large part of
// reading a file.
class WordIndex
{
public:
    constexpr WordIndex()
    {
        for (qint16 &slot : m_slots)
            slot = -1;
        for (std::size_t i = 0; i < std::size(kWords); ++i) {
            std::size_t slot = hash(kWords[i].name.data(), kWords[i].name.size());
            while (m_slots[slot] >= 0)
                slot = (slot + 1) & kMask;
            m_slots[slot] = qint16(i);
        }
    }

    const Word *find(std::string_view name) const
    {
        const std::size_t n = name.size();
        if (n == 0)
            return nullptr;
        const char *chars = name.data();
        for (std::size_t slot = hash(chars, n);; slot = (slot + 1) & kMask) {
            const qint16 index = m_slots[slot];
            if (index < 0)
                return nullptr;
            const Word &word = kWords[index];
            if (word.name.size() != n)
                continue;
            const char *known = word.name.data();
            std::size_t i = 0;
            while (i < n && known[i] == chars[i])
                ++i;
            if (i == n)
                return &word;
        }
    }

private:
    static constexpr std::size_t kBits = 10;
    static constexpr std::size_t kSize = std::size_t(1) << kBits;
    static constexpr std::size_t kMask = kSize - 1;
    static_assert(std::size(kWords) * 2 < kSize);

    static constexpr std::size_t hash(const char *name, std::size_t n)
    {
        const std::uint32_t first = std::uint8_t(name[0]);
        const std::uint32_t second = std::uint8_t(name[n > 1 ? 1 : 0]);
        const std::uint32_t last = std::uint8_t(name[n - 1]);
        const std::uint32_t h = ((first * 31 + second) * 31 + last) * 31 + std::uint32_t(n);
        return (h * 0x9E3779B1u) >> (32 - kBits);
    }

    std::array<qint16, kSize> m_slots {};
};

constexpr WordIndex kWordIndex;

inline const Word *findWord(std::string_view name)
{
    return kWordIndex.find(name);
}

// Destinations that "\*" must not skip, because we read them.
bool isReadDestination(Kw kw)
{
    switch (kw) {
    case Kw::PnDest:
    case Kw::FldInst:
    case Kw::ListTable:
    case Kw::ListOverrideTable:
    case Kw::ShpPict:
        return true;
    default:
        return false;
    }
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

// Where a run of plain bytes starting at `p` ends: eight bytes at a time while none of them is
// markup, a control byte or beyond ASCII, then byte by byte. Text between control words is most
// of a file.
inline const char *plainSpanEnd(const char *p, const char *end)
{
    constexpr std::uint64_t kOnes = ~std::uint64_t(0) / 255;
    constexpr std::uint64_t kHighs = kOnes * 0x80;
    const auto hasZero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    while (end - p >= 8) {
        std::uint64_t x;
        std::memcpy(&x, p, sizeof x);
        const std::uint64_t below = (x - kOnes * 0x20) & ~x & kHighs; // a byte < 0x20
        const std::uint64_t above = ((x + kOnes * (127 - 0x7E)) | x) & kHighs; // a byte > 0x7E
        if (below | above | hasZero(x ^ (kOnes * '\\')) | hasZero(x ^ (kOnes * '{'))
            | hasZero(x ^ (kOnes * '}')))
            break;
        p += 8;
    }
    while (p < end && kBytes.plain[quint8(*p)])
        ++p;
    return p;
}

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
    ListTable,
    ListOverrideTable,
    FieldInst, // a field's instruction: read for a hyperlink's target, never shown
    Picture,
};

// Which destination a group opened, so its end can be acted on.
enum class Root : quint8 { None, Pn, FieldInst, Picture };

// Character formatting as the stream sets it; resolved into a CharFormat once per run.
struct CharState
{
    int font = 0; // RTF font number
    int halfPoints = 0;
    int color = -1; // colour table index; -1: automatic
    int background = -1; // colour table index; -1: none
    int link = -1; // index into the hyperlink targets; -1: none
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
    int ls = 0; // \ls list override number; 0: none
    int fieldLink = -2; // in a \field group: the link its result shows; -2: no instruction read
    int uc = 1; // fallback characters after \uN
    bool inTable = false; // \intbl
    Dest dest = Dest::Text;
    Root root = Root::None;
};

struct FontEntry
{
    QString name;
    int charset = -1;
    int codePage = 0; // \cpg, when given
};

struct PictureState
{
    std::optional<Image::Kind> kind;
    QByteArray data;
    int pendingNibble = -1; // the first hex digit of a byte not yet complete
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
};

// "HYPERLINK "url"", "HYPERLINK \l "anchor"" and their variants, as Word, LibreOffice and
// WordPad write them. Empty when the instruction is some other field.
QString hyperlinkTarget(QStringView instruction)
{
    qsizetype i = 0;
    const qsizetype n = instruction.size();
    auto skipSpace = [&] {
        while (i < n && instruction[i].isSpace())
            ++i;
    };
    // A word, or a quoted string in which a backslash takes the next character as it is.
    auto token = [&](bool *quoted) {
        skipSpace();
        QString t;
        *quoted = i < n && instruction[i] == u'"';
        if (*quoted) {
            for (++i; i < n && instruction[i] != u'"'; ++i) {
                if (instruction[i] == u'\\' && i + 1 < n)
                    ++i;
                t.append(instruction[i]);
            }
            ++i;
        } else {
            while (i < n && !instruction[i].isSpace())
                t.append(instruction[i++]);
        }
        return t;
    };
    bool quoted = false;
    if (token(&quoted).compare(u"HYPERLINK", Qt::CaseInsensitive) != 0 || quoted)
        return {};
    QString url;
    QString anchor;
    bool haveUrl = false;
    while (true) {
        skipSpace();
        if (i >= n)
            break;
        QString t = token(&quoted);
        if (!quoted && t.startsWith(u'\\')) {
            // \l anchor, \o tooltip, \t target frame take an argument; \m, \n, \h do not.
            const QString name = t.mid(1).toLower();
            if (name == u"l")
                anchor = token(&quoted);
            else if (name == u"o" || name == u"t")
                token(&quoted);
        } else if (!haveUrl) {
            url = std::move(t);
            haveUrl = true;
        }
    }
    if (!anchor.isEmpty())
        return url + u'#' + anchor;
    return url;
}

class RtfParser
{
public:
    RtfParser(QByteArrayView bytes, RtfSink &sink)
        : m_p(bytes.data())
        , m_end(bytes.data() + bytes.size())
        , m_sink(sink)
        , m_formats(sink.wantsFormatting())
    {
        m_stack.reserve(64);
        m_stack.push_back(GroupState {});
    }

    void run();

private:
    GroupState &top() { return m_stack.back(); }

    void openGroup();
    void closeGroup();
    void skipGroup();
    void controlWord();
    void controlSymbol();
    void handleWord(std::string_view name, bool hasParam, int param);
    void handleText();
    void handleFieldText();
    void handlePictureText();
    void handleFontTableText();
    void handleColorTableText();

    void appendChar(char16_t c);
    void appendCodePageByte(unsigned char byte);
    void beginContent();
    void prepareRun();
    void flushRun();
    void paragraphBreak();
    void emitParagraph();
    void endCell();
    void endRow();
    void endTable();
    void finishPicture(const GroupState &closed);
    void finish();

    ParagraphFormat paragraphFormat();
    ListKind listKind(int ls, int level) const;
    const QString &linkAt(int index) const;

    FontEntry *fontBeingRead();
    const char16_t *textCodePage();
    const char16_t *fontCodePage(const FontEntry &font) const;
    CharFormat resolve(const CharState &state) const;
    std::optional<Rgb> colorAt(int index) const;

    const char *m_p;
    const char *m_end;
    RtfSink &m_sink;
    const bool m_formats; // the sink wants formats and links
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

    // Lists: the number format (\levelnfc) of each level of each \listid, and which list each
    // \ls override number stands for.
    QHash<int, std::vector<int>> m_listLevels;
    std::vector<int> m_listBeingRead;
    QHash<int, int> m_overrides;
    int m_overrideListId = 0;

    std::vector<QString> m_links;
    QString m_fieldInstruction;
    PictureState m_picture;

    // The paragraph being read.
    QString m_runText;
    CharState m_runState;
    bool m_contentPending = false; // text or a picture since the last paragraph end
    bool m_pardSinceBreak = false; // a \pard since the last paragraph end
    bool m_emittedBlock = false; // a paragraph or a table went to the sink

    // Tables.
    RowFormat m_rowDefinition; // as \trowd ... \cellx last set it
    bool m_rowOpen = false;
    bool m_tableOpen = false;
    bool m_cellHasParagraph = false;
    int m_cellsInRow = 0; // cells ended in the open row
};

void RtfParser::run()
{
    while (m_p < m_end && !m_done && !m_sink.stopped()) {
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
            case Dest::FieldInst:
                handleFieldText();
                break;
            case Dest::Picture:
                handlePictureText();
                break;
            case Dest::Pn:
            case Dest::ListTable:
            case Dest::ListOverrideTable:
                ++m_p;
                break;
            }
        }
    }
    if (!m_done && !m_sink.stopped())
        finish();
}

void RtfParser::openGroup()
{
    m_ucSkip = 0;
    if (m_stack.size() >= kMaxDepth) {
        ++m_overflowDepth;
        return;
    }
    m_stack.push_back(m_stack.back());
    top().root = Root::None;
}

void RtfParser::closeGroup()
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
        return;
    }
    switch (closed.root) {
    case Root::None:
        break;
    case Root::Pn:
        // The bullet properties describe the paragraph the \pn group sits in.
        top().paragraph.list = closed.paragraph.list;
        top().paragraph.listLevel = closed.paragraph.listLevel;
        break;
    case Root::FieldInst: {
        // The field's result shows this target; a field that is no hyperlink keeps the link
        // the text around it has.
        // A sink without links has no use for the target (and pays for no strings).
        const QString target = m_formats ? hyperlinkTarget(m_fieldInstruction) : QString();
        m_fieldInstruction.resize(0);
        if (!target.isEmpty()) {
            m_links.push_back(target);
            top().fieldLink = int(m_links.size()) - 1;
        } else {
            top().fieldLink = top().chars.link;
        }
        break;
    }
    case Root::Picture:
        finishPicture(closed);
        break;
    }
}

// Skips to the end of the current group, counting braces; the text and words inside do not
// matter, except \bin, whose data may hold anything.
void RtfParser::skipGroup()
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

void RtfParser::controlWord()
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

void RtfParser::controlSymbol()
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
        // "Skip this group unless you know the word that follows": the word is read as usual
        // when it is a destination we read, the group skipped otherwise.
        const char *p = m_p;
        while (p < m_end && (*p == '\r' || *p == '\n'))
            ++p;
        if (p < m_end && *p == '\\') {
            const char *name = p + 1;
            const char *q = name;
            while (q < m_end && isAlpha(*q))
                ++q;
            const Word *word = findWord(std::string_view(name, std::size_t(q - name)));
            if (word && isReadDestination(word->kw)) {
                m_p = p;
                return;
            }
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

void RtfParser::handleWord(std::string_view name, bool hasParam, int param)
{
    const Word *word = findWord(name);
    if (!word) {
        if (m_ucSkip > 0)
            --m_ucSkip;
        return;
    }
    const Kw kw = word->kw;
    if (kw == Kw::Bin) {
        // Binary data: never text, and it may contain braces and backslashes. In a picture it
        // is the picture.
        const qint64 n = hasParam && param > 0 ? std::min<qint64>(param, m_end - m_p) : 0;
        if (top().dest == Dest::Picture && m_picture.kind) {
            m_picture.pendingNibble = -1;
            m_picture.data.append(m_p, n);
        }
        m_p += n;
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
    case Dest::ListTable:
        switch (kw) {
        case Kw::List:
            m_listBeingRead.clear();
            break;
        case Kw::ListLevel:
            if (m_listBeingRead.size() < kMaxListLevels)
                m_listBeingRead.push_back(0);
            break;
        case Kw::LevelNfc:
            if (!m_listBeingRead.empty())
                m_listBeingRead.back() = param;
            break;
        case Kw::ListId:
            m_listLevels.insert(param, m_listBeingRead);
            break;
        default:
            break;
        }
        return;
    case Dest::ListOverrideTable:
        switch (kw) {
        case Kw::ListOverride:
            m_overrideListId = 0;
            break;
        case Kw::ListId:
            m_overrideListId = param;
            break;
        case Kw::Ls:
            m_overrides.insert(param, m_overrideListId);
            break;
        default:
            break;
        }
        return;
    case Dest::Picture:
        switch (kw) {
        case Kw::PngBlip:
            m_picture.kind = Image::Kind::Png;
            break;
        case Kw::JpegBlip:
            m_picture.kind = Image::Kind::Jpeg;
            break;
        case Kw::OtherPicture:
            // A metafile or bitmap we cannot show: none of the group matters any more.
            m_picture.kind.reset();
            skipGroup();
            break;
        case Kw::PicW:
            m_picture.picw = param;
            break;
        case Kw::PicH:
            m_picture.pich = param;
            break;
        case Kw::PicWGoal:
            m_picture.goalw = param;
            break;
        case Kw::PicHGoal:
            m_picture.goalh = param;
            break;
        case Kw::PicScaleX:
            m_picture.scalex = param;
            break;
        case Kw::PicScaleY:
            m_picture.scaley = param;
            break;
        case Kw::Pict:
            skipGroup(); // a picture inside a picture is nothing we could show
            break;
        default:
            break;
        }
        return;
    case Dest::FieldInst:
        // Only what makes characters; formatting and breaks mean nothing here.
        switch (kw) {
        case Kw::Char:
        case Kw::Tab:
        case Kw::Line:
        case Kw::U:
        case Kw::Uc:
            break;
        default:
            return;
        }
        break;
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
    case Kw::ListTable:
        state.dest = Dest::ListTable;
        m_listBeingRead.clear();
        break;
    case Kw::ListOverrideTable:
        state.dest = Dest::ListOverrideTable;
        break;
    case Kw::PnDest:
        state.dest = Dest::Pn;
        state.root = Root::Pn;
        break;
    case Kw::FldInst:
        state.dest = Dest::FieldInst;
        state.root = Root::FieldInst;
        m_fieldInstruction.resize(0);
        break;
    case Kw::FldRslt:
        if (state.fieldLink != -2)
            chars.link = state.fieldLink;
        break;
    case Kw::Pict:
        state.dest = Dest::Picture;
        state.root = Root::Picture;
        m_picture = PictureState {};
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
    case Kw::Plain: {
        const int link = chars.link; // \plain resets the look, not the field it is in
        chars = CharState {};
        chars.font = m_defaultFont;
        chars.link = link;
        break;
    }
    case Kw::Pard:
        paragraph = ParagraphFormat {};
        state.ls = 0;
        state.inTable = false;
        m_pardSinceBreak = true;
        break;
    case Kw::Par:
        paragraphBreak();
        break;
    case Kw::Intbl:
        state.inTable = true;
        m_rowOpen = true;
        break;
    case Kw::Cell:
        m_rowOpen = true;
        endCell();
        break;
    case Kw::NestCell:
        // Nested tables are flattened: each inner cell becomes a paragraph of the outer cell.
        paragraphBreak();
        break;
    case Kw::NestRow:
        if (m_contentPending)
            paragraphBreak();
        break;
    case Kw::Row:
        endRow();
        break;
    case Kw::Trowd:
        m_rowDefinition = RowFormat {};
        break;
    case Kw::Trgaph:
        m_rowDefinition.gap = param;
        break;
    case Kw::Trleft:
        m_rowDefinition.left = param;
        break;
    case Kw::Trql:
        m_rowDefinition.alignment = RowAlignment::Left;
        break;
    case Kw::Trqc:
        m_rowDefinition.alignment = RowAlignment::Center;
        break;
    case Kw::Trqr:
        m_rowDefinition.alignment = RowAlignment::Right;
        break;
    case Kw::Cellx:
        if (m_rowDefinition.edges.size() < std::size_t(kMaxCells))
            m_rowDefinition.edges.push_back(param);
        break;
    case Kw::Ls:
        state.ls = param;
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

void RtfParser::handleText()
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
            ++p;
            p = plainSpanEnd(p, m_end);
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

void RtfParser::handleFieldText()
{
    const quint8 c = quint8(*m_p++);
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    if (c >= 0x20 || c == '\t')
        appendCodePageByte(c);
}

// Hex digits, with any white space between them; stops at the next markup.
void RtfParser::handlePictureText()
{
    const char *p = m_p;
    if (!m_picture.kind) {
        // No kind we show (yet): the digits are not kept.
        while (p < m_end && *p != '\\' && *p != '{' && *p != '}')
            ++p;
        m_p = p;
        return;
    }
    int nibble = m_picture.pendingNibble;
    QByteArray &data = m_picture.data;
    while (p < m_end) {
        const char c = *p;
        const int h = kBytes.hex[quint8(c)];
        if (h >= 0) {
            if (nibble < 0) {
                nibble = h;
            } else {
                data.append(char(nibble << 4 | h));
                nibble = -1;
            }
        } else if (c == '\\' || c == '{' || c == '}') {
            break;
        }
        ++p;
    }
    m_picture.pendingNibble = nibble;
    m_p = p;
}

void RtfParser::handleFontTableText()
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

void RtfParser::handleColorTableText()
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

void RtfParser::appendCodePageByte(unsigned char byte)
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

void RtfParser::appendChar(char16_t c)
{
    switch (top().dest) {
    case Dest::Text:
        prepareRun();
        m_runText.append(QChar(c));
        break;
    case Dest::FontTable:
        // A ';' ends the name however it is spelled (\'3b too): no font name holds one.
        if (c == u';')
            m_fontNameDone = true;
        else if (FontEntry *font = fontBeingRead(); font && !m_fontNameDone)
            font->name.append(QChar(c));
        break;
    case Dest::FieldInst:
        if (m_formats && m_fieldInstruction.size() < kMaxFieldInstruction)
            m_fieldInstruction.append(QChar(c));
        break;
    default:
        break;
    }
}

// Something that belongs to a paragraph is about to be read: if a table has just ended, it is
// now known to have ended.
void RtfParser::beginContent()
{
    if (m_contentPending)
        return;
    if (top().inTable) {
        m_rowOpen = true;
    } else if (!m_rowOpen && m_tableOpen) {
        endTable();
    }
    m_contentPending = true;
}

// Before text goes into the pending run: the run must have the current format.
void RtfParser::prepareRun()
{
    beginContent();
    if (!m_formats) {
        if (m_runText.size() >= kPlainChunk)
            flushRun();
        return;
    }
    const CharState &current = top().chars;
    if (m_runText.isEmpty()) {
        m_runState = current;
    } else if (!(m_runState == current)) {
        flushRun();
        m_runState = current;
    }
}

void RtfParser::flushRun()
{
    if (m_runText.isEmpty())
        return;
    if (m_formats)
        m_sink.text(m_runText, resolve(m_runState), linkAt(m_runState.link));
    else
        m_sink.text(m_runText, CharFormat {}, linkAt(-1));
    m_runText.resize(0);
}

void RtfParser::finishPicture(const GroupState &closed)
{
    PictureState picture = std::exchange(m_picture, PictureState {});
    if (!picture.kind || picture.data.isEmpty() || closed.dest != Dest::Picture)
        return;
    // Scaling is folded into the size the picture is shown at; without a goal size, its pixels
    // count at 96 per inch (15 twips each).
    auto scaled = [](int goal, int pixels, int scale) {
        if (scale <= 0 || scale == 100)
            return goal;
        const qint64 base = goal != 0 ? qint64(goal) : qint64(pixels) * 15;
        return int(std::clamp<qint64>(base * scale / 100, -kMaxParam, kMaxParam));
    };
    Image image;
    image.kind = *picture.kind;
    image.data = std::move(picture.data);
    image.pixelWidth = picture.picw;
    image.pixelHeight = picture.pich;
    image.widthTwips = scaled(picture.goalw, picture.picw, picture.scalex);
    image.heightTwips = scaled(picture.goalh, picture.pich, picture.scaley);

    // The picture sits in the text as the group around it does.
    if (top().dest != Dest::Text)
        return;
    beginContent();
    flushRun();
    if (m_formats)
        m_sink.image(std::move(image), resolve(closed.chars), linkAt(closed.chars.link));
    else
        m_sink.image(std::move(image), CharFormat {}, linkAt(-1));
}

// \par: the end of a paragraph in the open table row, or of one outside any table.
void RtfParser::paragraphBreak()
{
    if (top().inTable)
        m_rowOpen = true;
    else if (!m_rowOpen && m_tableOpen)
        endTable();
    emitParagraph();
}

void RtfParser::emitParagraph()
{
    flushRun();
    m_sink.endParagraph(paragraphFormat(), m_rowOpen);
    if (m_rowOpen)
        m_cellHasParagraph = true;
    else
        m_emittedBlock = true;
    m_contentPending = false;
    m_pardSinceBreak = false;
}

void RtfParser::endCell()
{
    // "text\par\cell" is a cell of one paragraph as pandoc writes it, but "text\par\pard\cell"
    // one that ends in an empty paragraph, as we write it.
    if (m_contentPending || !m_cellHasParagraph || m_pardSinceBreak)
        emitParagraph();
    if (m_cellsInRow + 1 >= kMaxCells)
        return; // the row's last cell takes the rest
    m_sink.endCell();
    ++m_cellsInRow;
    m_cellHasParagraph = false;
    m_pardSinceBreak = false;
}

void RtfParser::endRow()
{
    if (!m_rowOpen)
        return;
    // Text after the last \cell is a cell of its own, as readers show it.
    if (m_contentPending)
        emitParagraph();
    if (m_cellHasParagraph) {
        m_sink.endCell();
        ++m_cellsInRow;
        m_cellHasParagraph = false;
    }
    // Cells defined but not written are there, empty.
    const int defined = int(std::min<std::size_t>(m_rowDefinition.edges.size(), kMaxCells));
    while (m_cellsInRow < defined) {
        m_sink.endParagraph(ParagraphFormat {}, true);
        m_sink.endCell();
        ++m_cellsInRow;
    }
    m_rowOpen = false;
    m_pardSinceBreak = false;
    if (m_cellsInRow == 0)
        return;
    RowFormat row = m_rowDefinition;
    // More cells than \cellx: the others a default width further on each.
    for (std::size_t i = row.edges.size(); i < std::size_t(m_cellsInRow); ++i) {
        const qint64 previous = i == 0 ? qint64(row.left) : qint64(row.edges[i - 1]);
        row.edges.push_back(int(std::min<qint64>(previous + 1440, kMaxParam)));
    }
    row.edges.resize(std::size_t(m_cellsInRow));
    m_sink.endRow(row);
    m_cellsInRow = 0;
    m_tableOpen = true;
}

void RtfParser::endTable()
{
    m_sink.endTable();
    m_tableOpen = false;
    m_emittedBlock = true;
}

void RtfParser::finish()
{
    // A table cut short keeps the text of its last row.
    if (m_rowOpen || m_cellsInRow > 0 || m_cellHasParagraph) {
        m_rowOpen = true;
        endRow();
    }
    flushRun();
    // The last \par closes the last paragraph; an unterminated tail counts only when it holds
    // text, or when there is nothing else.
    if (m_contentPending || (!m_emittedBlock && !m_tableOpen)) {
        if (m_tableOpen)
            endTable();
        emitParagraph();
    }
    if (m_tableOpen)
        endTable();
    QString defaultFont;
    const auto it = m_fonts.constFind(m_defaultFont);
    if (it != m_fonts.constEnd())
        defaultFont = it->name.trimmed(); // the table may have been cut short
    m_sink.endDocument(defaultFont);
}

ParagraphFormat RtfParser::paragraphFormat()
{
    ParagraphFormat format = top().paragraph;
    if (top().ls != 0)
        format.list = listKind(top().ls, format.listLevel);
    return format;
}

ListKind RtfParser::listKind(int ls, int level) const
{
    // An override we never saw defined still makes a list item; a bullet is the safer guess.
    const auto override = m_overrides.constFind(ls);
    if (override == m_overrides.constEnd())
        return ListKind::Bullet;
    const auto levels = m_listLevels.constFind(*override);
    if (levels == m_listLevels.constEnd() || levels->empty())
        return ListKind::Bullet;
    const int format = (*levels)[std::size_t(std::min<int>(level, int(levels->size()) - 1))];
    switch (format) {
    case 23: // bullet
        return ListKind::Bullet;
    case 255: // no number at all
        return ListKind::None;
    default: // arabic, roman, letters, ordinals...: all numbered
        return ListKind::Decimal;
    }
}

const QString &RtfParser::linkAt(int index) const
{
    static const QString none;
    if (index < 0 || std::size_t(index) >= m_links.size())
        return none;
    return m_links[std::size_t(index)];
}

FontEntry *RtfParser::fontBeingRead()
{
    if (!m_fontBeingRead)
        return nullptr;
    const auto it = m_fonts.find(*m_fontBeingRead);
    return it == m_fonts.end() ? nullptr : &*it;
}

const char16_t *RtfParser::fontCodePage(const FontEntry &font) const
{
    const int codePage = font.codePage != 0 ? font.codePage : codepages::codePageForCharset(font.charset);
    if (const char16_t *table = codepages::highHalf(codePage))
        return table;
    if (const char16_t *table = codepages::highHalf(m_ansiCodePage))
        return table;
    return codepages::windows1252();
}

const char16_t *RtfParser::textCodePage()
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

std::optional<Rgb> RtfParser::colorAt(int index) const
{
    if (index < 0 || std::size_t(index) >= m_colors.size())
        return std::nullopt;
    return m_colors[std::size_t(index)];
}

CharFormat RtfParser::resolve(const CharState &state) const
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

void parseRtf(QByteArrayView bytes, RtfSink &sink)
{
    RtfParser(bytes, sink).run();
}

bool looksLikeRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

Document readRtf(QByteArrayView bytes)
{
    DocumentSink sink;
    parseRtf(bytes, sink);
    return sink.takeDocument();
}

} // namespace quillet::rich
