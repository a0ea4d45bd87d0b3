// An encrypted tab is written as encrypted whatever state the program holds it in.
#include "config/ConfigText.h"
#include "shell/AppState.h"

#include <gtest/gtest.h>

using namespace quillet;

TEST(EncryptedTabLine, ADecryptedTabIsStillWrittenWithItsEncryptedNameAndType)
{
    struct Case
    {
        const char *path;
        const char *type;
        bool encrypted;
        const char *written; // path and type fields as they appear in the file
    };
    const Case cases[] = {
        { "/n/secret.txt", "txt", true,
            "/n/secret.txt.enc\t0\tenc" }, // decrypted while the password is known
        { "/n/secret.rtf.enc", "enc", true, "/n/secret.rtf.enc\t0\tenc" }, // as it lies on disk
        { "/n/plain.txt", "txt", false, "/n/plain.txt\t0\ttxt" },
    };
    for (const Case &c : cases) {
        AppState state;
        state.LastTabIndex = 0;
        TabEntry &tab = state.TabEntry[0];
        tab.Description = QStringLiteral("Note");
        tab.Visible = true;
        tab.FilePath = QString::fromLatin1(c.path);
        tab.FileType = QString::fromLatin1(c.type);
        tab.Encrypted = c.encrypted;
        tab.BackColor = tab.TextColor = QStringLiteral("0-0-0");
        const QString text = composeConfig(state, QString());
        EXPECT_TRUE(text.contains(QStringLiteral("Tab:Note\t1\t") + QLatin1String(c.written) + u'\t'))
            << c.path << "\n"
            << text.toStdString();

        // Read back, the tab is encrypted and names its encrypted file.
        AppState reread;
        ASSERT_FALSE(loadConfigText(text, reread).failed) << text.toStdString();
        EXPECT_EQ(reread.TabEntry[0].Encrypted, c.encrypted) << c.path;
    }
}
