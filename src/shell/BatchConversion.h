// The "/source/target" command line: converts one file between RTF and plain text with no window
// and no configuration, then the program ends.
#pragma once

#include <QString>

#include <optional>

namespace quillet {

struct ConversionRequest
{
    QString source; // read as RTF, or as plain text when it is not RTF
    QString target; // ".txt" writes plain text, ".rtf" writes RTF, any other ending nothing
};

// A conversion is asked for when the command line splits at "/" into exactly three parts.
// The first part is ignored; the others are used as they are, without trimming.
std::optional<ConversionRequest> conversionRequest(const QString &commandLine);

// What to tell a user whose command line looks like a conversion ("/source/target") but is not
// one: it holds two or more "/" and does not split into a source and a target (a name with "/" in
// it, or an empty name). Empty for any other command line.
QString conversionMistake(const QString &commandLine);

struct ConversionResult
{
    int exitCode = 0;
    QString error; // one line naming the file and the reason when exitCode != 0
};

// Writes the target atomically: on any failure it is left as it was.
ConversionResult ConvertFromCommandLine(const ConversionRequest &request);

} // namespace quillet
