#include "shell/BatchConversion.h"

#include "documents/FileIO.h"
#include "documents/RichDocument.h"
#include "documents/Rtf.h"
#include "documents/RtfSink.h"
#include "documents/TextEncoding.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace quillet {

namespace {

QString describe(const QString &path, const QString &reason)
{
    return path + QStringLiteral(": ") + reason;
}

// The source's bytes: mapped when the file system allows it, so a large file costs no copy.
class SourceBytes
{
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly)) {
            m_error = describe(path, m_file.errorString());
            return false;
        }
        const qint64 size = m_file.size();
        if (size == 0)
            return true;
        if (uchar *mapped = m_file.map(0, size)) {
            m_bytes = QByteArrayView(reinterpret_cast<const char *>(mapped), size);
            return true;
        }
        m_copy = m_file.readAll();
        if (m_file.error() != QFileDevice::NoError) {
            m_error = describe(path, m_file.errorString());
            return false;
        }
        m_bytes = m_copy;
        return true;
    }

    QByteArrayView bytes() const { return m_bytes; }
    const QString &error() const { return m_error; }

private:
    QFile m_file;
    QByteArray m_copy;
    QByteArrayView m_bytes;
    QString m_error;
};

// RTF to plain text without holding either whole: the text is written as it is read. It goes
// out as Windows-1252; should a character that page cannot hold turn up, the file is started
// again as UTF-8 with a BOM. That costs a second pass only for such files, and memory stays at
// the mapped source plus a small buffer.
ConversionResult convertRtfToText(QByteArrayView rtf, const QString &target)
{
    for (const bool utf8 : { false, true }) {
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            return { 1, QStringLiteral("cannot write ") + describe(target, file.errorString()) };
        rich::EncodedTextSink sink(file, utf8);
        rich::parseRtf(rtf, sink);
        if (sink.needsUtf8()) {
            file.cancelWriting();
            continue;
        }
        // commit() does not notice a buffered write that fails on flush (a full disk), so the
        // flush comes first.
        if (!sink.flush() || !file.flush()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return { 1, QStringLiteral("cannot write ") + describe(target, reason) };
        }
        if (!file.commit())
            return { 1, QStringLiteral("cannot write ") + describe(target, file.errorString()) };
        return {};
    }
    return { 1, QStringLiteral("cannot write ") + describe(target, QStringLiteral("text not encodable")) };
}

// Writes the target through a temporary file that replaces it only when `write` (given the open
// file) succeeded and every byte reached the disk; the target is untouched otherwise.
template <typename Write> ConversionResult writeAtomically(const QString &target, Write &&write)
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return { 1, QStringLiteral("cannot write ") + describe(target, file.errorString()) };
    // commit() does not notice a buffered write that fails on flush (a full disk), so the flush
    // comes first.
    if (!write(file) || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return { 1, QStringLiteral("cannot write ") + describe(target, reason) };
    }
    if (!file.commit())
        return { 1, QStringLiteral("cannot write ") + describe(target, file.errorString()) };
    return {};
}

// Plain text to RTF a line at a time: the lines become the paragraphs fromPlainText() makes, and
// the writer sends them on as it goes, so neither the text nor the RTF is ever held whole. Empty
// when the text cannot be decoded in pieces.
std::optional<ConversionResult> convertTextToRtf(QByteArrayView bytes, const QString &target)
{
    const TextEncoding encoding = detectEncoding(bytes);
    if (encoding == TextEncoding::Utf8Bom && !isValidUtf8(bytes.sliced(3)))
        return std::nullopt;
    return writeAtomically(target, [&](QIODevice &file) {
        rich::RtfStreamWriter writer(file);
        // Plain text has one format, the default: it adds nothing to the header's tables, so
        // there is nothing to collect.
        writer.begin(QString());
        rich::Paragraph paragraph;
        const char *const begin = bytes.data();
        const char *const end = begin + bytes.size();
        const char *line = begin;
        const auto writeLine = [&](const char *lineEnd) {
            QString text = decodePiece(QByteArrayView(line, lineEnd - line), encoding, line == begin);
            paragraph.runs.clear();
            if (!text.isEmpty())
                paragraph.runs.push_back(rich::Run { std::move(text), {}, {}, std::nullopt });
            writer.write(paragraph);
        };
        for (const char *p = begin; p < end; ++p) {
            if (*p != '\r' && *p != '\n')
                continue;
            writeLine(p);
            if (!writer.ok())
                break;
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            line = p + 1;
        }
        writeLine(end);
        return writer.finish();
    });
}

// Sinks for RTF to RTF in two passes over the source: the first shows the writer every paragraph
// for its header's tables, the second writes them; only one paragraph is held at a time.
class CollectingSink : public rich::DocumentSink
{
public:
    explicit CollectingSink(rich::RtfStreamWriter &writer)
        : m_writer(writer)
    { }
    void endDocument(const QString &defaultFont) override { m_defaultFont = defaultFont; }
    const QString &defaultFont() const { return m_defaultFont; }

protected:
    void addParagraph(rich::Paragraph &&paragraph) override { m_writer.collect(paragraph); }

private:
    rich::RtfStreamWriter &m_writer;
    QString m_defaultFont;
};

class WritingSink : public rich::DocumentSink
{
public:
    explicit WritingSink(rich::RtfStreamWriter &writer)
        : m_writer(writer)
    { }

protected:
    void addParagraph(rich::Paragraph &&paragraph) override
    {
        m_writer.write(paragraph);
        if (!m_writer.ok())
            requestStop();
    }

private:
    rich::RtfStreamWriter &m_writer;
};

ConversionResult convertRtfToRtf(QByteArrayView rtf, const QString &target)
{
    return writeAtomically(target, [&](QIODevice &file) {
        rich::RtfStreamWriter writer(file);
        CollectingSink collecting(writer);
        rich::parseRtf(rtf, collecting);
        writer.begin(collecting.defaultFont());
        WritingSink writing(writer);
        rich::parseRtf(rtf, writing);
        return writer.finish();
    });
}

} // namespace

std::optional<ConversionRequest> conversionRequest(const QString &commandLine)
{
    if (commandLine.isEmpty())
        return std::nullopt;
    const QStringList parts = commandLine.split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    return ConversionRequest { parts.at(1), parts.at(2) };
}

QString conversionMistake(const QString &commandLine)
{
    if (commandLine.count(u'/') < 2)
        return QString();
    const std::optional<ConversionRequest> request = conversionRequest(commandLine);
    if (request && !request->source.isEmpty() && !request->target.isEmpty())
        return QString();
    return QStringLiteral("a conversion takes two file names in the current folder");
}

ConversionResult ConvertFromCommandLine(const ConversionRequest &request)
{
    const QString ending = request.target.right(3).toUpper();
    const bool toText = ending == QLatin1String("TXT");
    const bool toRtf = ending == QLatin1String("RTF");

    if (!toText && !toRtf)
        return {}; // nothing to write, so nothing to say

    SourceBytes source;
    if (!source.open(request.source))
        return { 1, QStringLiteral("cannot read ") + source.error() };
    const QByteArrayView bytes = source.bytes();

    // The editor opens the source as RTF; a file that is not RTF shows as its plain text.
    const bool isRtf = rich::looksLikeRtf(bytes);
    if (isRtf && toText)
        return convertRtfToText(bytes, request.target);

    if (isRtf)
        return convertRtfToRtf(bytes, request.target);
    if (toRtf) {
        if (std::optional<ConversionResult> result = convertTextToRtf(bytes, request.target))
            return *result;
    }

    const rich::Document document
        = isRtf ? rich::readRtf(bytes) : rich::fromPlainText(decodeText(bytes).text);
    const QByteArray output = toText ? encodeText(rich::plainText(document), TextEncoding::Windows1252)
                                     : rich::writeRtf(document);
    const WriteResult written = writeFileAtomic(request.target, output);
    if (!written.ok)
        return { 1, QStringLiteral("cannot write ") + written.error };
    return {};
}

} // namespace quillet
