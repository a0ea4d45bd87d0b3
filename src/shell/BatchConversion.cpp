#include "shell/BatchConversion.h"

#include "documents/FileIO.h"
#include "documents/RichDocument.h"
#include "documents/Rtf.h"
#include "documents/TextEncoding.h"

#include <QStringList>

namespace quillet {

std::optional<ConversionRequest> conversionRequest(const QString &commandLine)
{
    if (commandLine.isEmpty())
        return std::nullopt;
    const QStringList parts = commandLine.split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    return ConversionRequest { parts.at(1), parts.at(2) };
}

ConversionResult ConvertFromCommandLine(const ConversionRequest &request)
{
    const QString ending = request.target.right(3).toUpper();
    const bool toText = ending == QLatin1String("TXT");
    const bool toRtf = ending == QLatin1String("RTF");

    if (!toText && !toRtf)
        return {}; // nothing to write, so nothing to say

    const ReadResult source = readWholeFile(request.source);
    if (!source.ok)
        return { 1, QStringLiteral("cannot read ") + source.error };

    // The editor opens the source as RTF; a file that is not RTF shows as its plain text.
    rich::Document document = rich::looksLikeRtf(source.data)
        ? rich::readRtf(source.data)
        : rich::fromPlainText(decodeText(source.data).text);

    QByteArray output;
    if (toText)
        output = encodeText(rich::plainText(document), TextEncoding::Windows1252);
    else
        output = rich::writeRtf(document);

    const WriteResult written = writeFileAtomic(request.target, output);
    if (!written.ok)
        return { 1, QStringLiteral("cannot write ") + written.error };
    return {};
}

} // namespace quillet
