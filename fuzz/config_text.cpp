// Quillet.cfg is a file users edit by hand: any text must load without a crash, and whatever loads
// must write back and load again to the same settings and tabs.
#include "config/ConfigText.h"
#include "documents/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quillet;
    const QString text
        = toCrLf(decodeText(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size))).text);
    AppState state;
    const ConfigLoadReport report = loadConfigText(text, state);
    if (report.failed)
        return 0;

    // A complete load of what we wrote must give the same tabs back (entries marked "DELETED" are
    // the ones a save drops on purpose).
    const QString written = composeConfig(state, state.Settings.PasswordVerifier);
    AppState again;
    const ConfigLoadReport second = loadConfigText(written, again);
    if (second.failed)
        std::abort();
    int next = 0;
    for (int i = 0; i <= state.LastTabIndex; ++i) {
        const TabEntry &before = state.TabEntry[i];
        if (before.FilePath == QLatin1String("DELETED"))
            continue;
        if (next > again.LastTabIndex)
            std::abort();
        const TabEntry &after = again.TabEntry[next++];
        if (after.Description != before.Description || after.FilePath != before.FilePath
            || after.CaretPos != before.CaretPos || after.Visible != before.Visible)
            std::abort();
    }
    if (next != again.LastTabIndex + 1)
        std::abort();
    return 0;
}
