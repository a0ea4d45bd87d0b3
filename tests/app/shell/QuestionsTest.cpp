// Every outside event fired into every question the user can have open: nothing runs inside the
// question, no second question comes up, and what the user answered is what ends up on disk.
#include "ModalAnswer.h"
#include "NotesFixture.h"

#include "crypto/TabFileCrypto.h"
#include "documents/ui/RichTextBox.h"

#include <QAbstractButton>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

// Question lists the questions the test can open and Trigger the outside events; name() indexes
// string arrays by each enumerator's value, so a new enumerator needs its string at the same
// position in the matching array.
enum class Question { Password, ReEnter, WrongPassword, SaveChanges, ReallyQuit, Message, Progress };
enum class Trigger { HandOver, HandOverQuit, Hotkey, IdleTick, QuitTimer, TabPress, Drop };

const char *name(Question q)
{
    // The order must follow the enum: Question::Message has the value 5 and picks "Message", and a
    // test instance is named from these strings.
    static const char *const names[]
        = { "Password", "ReEnter", "WrongPassword", "SaveChanges", "ReallyQuit", "Message", "Progress" };
    return names[int(q)];
}

const char *name(Trigger t)
{
    static const char *const names[]
        = { "HandOver", "HandOverQuit", "Hotkey", "IdleTick", "QuitTimer", "TabPress", "Drop" };
    return names[int(t)];
}

// Plain and Secret index Label3 and are passed to LoadData as tab numbers; they follow the order
// of the two Tab lines that SetUp writes, Plain first.
constexpr qint16 Plain = 0;
constexpr qint16 Secret = 1;
// These are the note contents that the end of each test looks for on disk, as plain text or after
// decrypting.
const QByteArray PlainWords = "plain note";
const QByteArray SecretWords = "my secret words";

// What a handler that ran inside the question would have changed.
struct Snapshot
{
    // The defaulted == compares every field, so a field added here joins the "nothing ran inside
    // the question" check, and snapshot() must fill it too.
    bool editorShown;
    qint16 currentTab;
    bool textChanged;
    bool passwordKnown;
    QString closing;
    bool operator==(const Snapshot &) const = default;
};

// Shows the progress window's appearance to the test: it is the only sign that a pass is at work.
class ShowSpy : public QObject
{
public:
    // Called on every Show event of an object named StatusForm while the filter is installed; left
    // empty, the filter does nothing.
    std::function<void()> onStatusShown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("StatusForm")
            && onStatusShown)
            onStatusShown();
        // Returning false lets the Show event reach the window as usual; the filter only watches.
        return false;
    }
};

// Each instance opens one Question and fires one Trigger from inside it, while the question's own
// event loop is running.
class Questions : public test::NotesFixture,
                  public ::testing::WithParamInterface<std::tuple<Question, Trigger>>
{
protected:
    Question question() const { return std::get<0>(GetParam()); }
    Trigger trigger() const { return std::get<1>(GetParam()); }
    // These are the two triggers after which the program is expected to unload: a "/quit" handed
    // over, or the quit timer running out.
    bool ends() const { return trigger() == Trigger::HandOverQuit || trigger() == Trigger::QuitTimer; }

    void SetUp() override
    {
        writeFile("p.txt", PlainWords);
        writeFile("words.tmp", SecretWords);
        // The secret note is encrypted with "pw" from a temporary file that is then removed, so
        // only s.txt.enc is on disk; encryptedBytes keeps its bytes so a wrong password can be
        // shown to leave the file byte for byte unchanged.
        ASSERT_TRUE(EncryptTabFile(path("words.tmp"), path("s.txt.enc"), QStringLiteral("pw")).ok());
        QFile::remove(path("words.tmp"));
        encryptedBytes = readFile("s.txt.enc");

        // Hotkey=N matches the press(u'N') in fire(), and PassTimeout=2 is what IdleTick reads to
        // set the idle minutes to one less, 1.
        QByteArray config = "Position=Top\r\nHotkey=N\r\nPassTimeout=2\r\n";
        // A first password is asked twice; the others are checked against the stored check.
        if (question() != Question::ReEnter)
            config += "Password=" + makePasswordVerifier(QStringLiteral("pw")).toLatin1() + "\r\n";
        config += "Tab:Plain\t1\tp.txt\t1\ttxt\t255-255-255\t0-0-0\t0\t0\r\n";
        // Without a password yet, the second note is plain too: a first password decrypts nothing.
        config += question() == Question::ReEnter
            ? "Tab:Secret\t1\ts2.txt\t0\ttxt\t255-255-255\t0-0-0\t0\t0\r\n"
            : "Tab:Secret\t1\ts.txt.enc\t0\tenc\t255-255-255\t0-0-0\t0\t0\r\n";
        // s2.txt is written for every question, but only the ReEnter config names it.
        writeFile("s2.txt", "second");
        writeFile("Quillet.cfg", config);
        // The config dialog opener is replaced with one that records "config dialog" in
        // fake.effects, so a drop that would open it is seen without a real dialog.
        startQuilletHere([this](Form1 &f) {
            f.setConfigDialogOpener([this] { fake.effects << QStringLiteral("config dialog"); });
        });
        form->ensureEditor();
        // Whatever slides the editor in opens the second note: a handler that ran inside the
        // question would ask for its password a second time, or show the note.
        state.LastRequestedTab = Secret;
        // The spy is made after start-up, so it counts only unloads during the test: 1 for the
        // ending triggers and 0 for the others.
        unloaded = std::make_unique<QSignalSpy>(form.get(), &Form1::unloaded);
    }

    Snapshot snapshot() const
    {
        // Aggregate initialisation, so the values must follow the field order of Snapshot.
        return { state.EditorShown, state.CurrentTab, state.TextChanged, form->session().known(),
            state.ClosingFlag };
    }

    // The event arrives while the question is open; the question's own event loop runs on.
    void fire()
    {
        // std::exchange sets fired and returns its old value, so the event is fired only once even
        // if the question callback is reached again.
        if (std::exchange(fired, true))
            return;
        // The before snapshot is taken as the event arrives; during must match it, or a handler
        // ran inside the question.
        before = snapshot();
        switch (trigger()) {
        case Trigger::HandOver:
            fake.instance.deliver(QStringLiteral("aa"));
            break;
        case Trigger::HandOverQuit:
            fake.instance.deliver(QStringLiteral("aa"));
            // "aa" goes ahead of "/quit", so an opening request and a quit are both waiting when
            // the question closes.
            fake.instance.deliver(QStringLiteral("/quit"));
            break;
        case Trigger::Hotkey:
            EXPECT_TRUE(fake.hotkey.press(u'N'));
            break;
        case Trigger::IdleTick:
            // With PassTimeout 2 this sets IdleMinutes to 1 and calls the idle timer's handler
            // directly, as one more tick would.
            form->IdleMinutes = qint16(state.Settings.PassTimeout - 1);
            form->Timer2_Timer();
            break;
        case Trigger::QuitTimer:
            // Only started here: the qWait below lets it fire while the question is still open.
            form->TimerQuit->start();
            break;
        case Trigger::TabPress:
            QTest::mouseClick(form->Label3[Secret], Qt::RightButton);
            break;
        case Trigger::Drop: {
            QMimeData data;
            data.setUrls({ QUrl::fromLocalFile(path("p.txt")) });
            // A drop reaches only the widget the drag entered.
            QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(form->Label3[Plain], &enter);
            QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(form->Label3[Plain], &drop);
            break;
        }
        }
        // qWait runs the event loop for 150 ms, so anything queued or timed by the event gets its
        // chance to run inside the question before during is taken.
        QTest::qWait(150); // longer than the quit timer
        during = snapshot();
    }

    void fireWhileOpen(const QString &questionEffect)
    {
        // whileOpen is called with the effect text of each question as it opens; only the question
        // under test fires, so a question before it, such as the password box ahead of "Wrong
        // Password!", passes untouched.
        fake.desktop.whileOpen = [this, questionEffect](const QString &asked) {
            if (asked == questionEffect)
                fire();
        };
    }

    void answers(std::initializer_list<std::optional<QString>> typed)
    {
        // Each entry answers one input box, in the order they open.
        fake.desktop.inputBoxAnswers.assign(typed.begin(), typed.end());
    }

    QByteArray decrypted(const char *file, const QString &password)
    {
        // Removing check.out first means a failed decrypt cannot leave an earlier output to be
        // read.
        QFile::remove(path("check.out"));
        if (!DecryptTabFile(path(file), path("check.out"), password).ok())
            return "<does not decrypt>";
        return readFile("check.out");
    }

    qsizetype questionsAsked() const
    {
        // Counts every question recorded as an effect; ReallyQuit and Progress leave
        // expectedQuestions at 0.
        return fake.effects.filter(QRegularExpression(QStringLiteral("^(messageBox|inputBox): "))).size();
    }

    QByteArray encryptedBytes;
    bool fired = false;
    Snapshot before {};
    Snapshot during {};
    std::unique_ptr<QSignalSpy> unloaded;
};

TEST_P(Questions, AnEventDuringTheQuestionWaitsForTheAnswer)
{
    int myMsgBoxes = 0;
    qint16 passTimeout = 0;
    ShowSpy statusSpy;
    qsizetype expectedQuestions = 0;

    switch (question()) {
    case Question::Password:
        // Loading Secret asks for its password once, answered "pw", and the event fires inside
        // that input box.
        fireWhileOpen(QStringLiteral("inputBox: Encryption password?"));
        answers({ QStringLiteral("pw") });
        form->LoadData(Secret);
        expectedQuestions = 1;
        break;
    // No stored verifier, so turning encryption on for Plain asks for a new password twice; both
    // answers are "new", which makes two questions.
    case Question::ReEnter:
        form->LoadData(Plain);
        fireWhileOpen(QStringLiteral("inputBox: Re-enter password"));
        answers({ QStringLiteral("new"), QStringLiteral("new") });
        form->session().toggleCurrentEncrypted();
        expectedQuestions = 2;
        break;
    case Question::WrongPassword:
        // "bad" fails against the stored check, so the input box is followed by the "Wrong
        // Password!" message: two questions, and the event fires inside the second.
        fireWhileOpen(QStringLiteral("messageBox: Wrong Password!"));
        answers({ QStringLiteral("bad") });
        form->LoadData(Secret);
        expectedQuestions = 2;
        break;
    case Question::SaveChanges:
        form->LoadData(Plain);
        // Inserting "edit " at position 0 changes the text, so hiding the editor asks whether to
        // save; the answer is Yes.
        form->rtfData->setSelStart(0);
        form->rtfData->setSelText(QStringLiteral("edit "));
        fireWhileOpen(QStringLiteral("messageBox: Save changes in Plain?"));
        fake.desktop.messageBoxAnswers.push_back(platform::Desktop::Answer::Yes);
        form->EditorHide();
        expectedQuestions = 1;
        break;
    case Question::ReallyQuit:
        // A real modal window: the callback fires the event inside it, then clicks No, so the
        // program must keep running and myMsgBoxes shows that no second quit question came up.
        test::answerNextModal([&](QWidget *box) {
            ++myMsgBoxes;
            fire();
            for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
                if (button->text() == QLatin1String("No"))
                    button->click();
        });
        form->myQuit();
        break;
    case Question::Message:
        passTimeout = state.Settings.PassTimeout;
        fireWhileOpen(QStringLiteral("messageBox: Try again with a number."));
        // "soon" is not a number, so the message follows the input box: two questions, and
        // PassTimeout must keep its old value.
        answers({ QStringLiteral("soon") });
        form->mnuPassAutoForget_Click();
        expectedQuestions = 2;
        break;
    case Question::Progress:
        // The note is unlocked with "pw" first so that re-encryption has a password to work with;
        // effects are then cleared so only the pass itself is counted.
        answers({ QStringLiteral("pw") });
        form->LoadData(Secret);
        ASSERT_TRUE(knows(QStringLiteral("pw")));
        fake.effects.clear();
        statusSpy.onStatusShown = [this] { fire(); };
        qApp->installEventFilter(&statusSpy);
        // The event fires when the progress window shows, and the filter is removed as soon as the
        // pass returns.
        form->session().reEncryptAll();
        qApp->removeEventFilter(&statusSpy);
        break;
    }

    // If the trigger never fired inside the question, the checks below would prove nothing.
    ASSERT_TRUE(fired);
    // Nothing ran inside the question.
    EXPECT_EQ(during, before);
    if (ends()) {
        // The unload may already have happened inside the question's loop; otherwise wait up to
        // two seconds for it.
        EXPECT_TRUE(unloaded->count() > 0 || unloaded->wait(2000));
    } else {
        // Runs whatever was held back, so the checks below see what the event did once it could
        // act.
        test::runQueuedEvents();
    }
    EXPECT_EQ(unloaded->count(), ends() ? 1 : 0);

    // No second question, and no configuration dialog from a drop.
    EXPECT_EQ(questionsAsked(), expectedQuestions) << fake.effects.join(u'\n').toStdString();
    EXPECT_FALSE(fake.effects.contains(QStringLiteral("config dialog")));
    // The gate holds nothing back any longer: every event that came meanwhile has run or been
    // dropped.
    EXPECT_EQ(form->gate().waiting(), 0);

    // What the answer means, and what the event meant once it could run: a quit, or forgetting
    // the password after the idle time, encrypts what the answer decrypted.
    const bool forgotten = ends() || trigger() == Trigger::IdleTick;
    switch (question()) {
    case Question::Password:
        if (forgotten) {
            EXPECT_FALSE(exists("s.txt"));
            EXPECT_EQ(decrypted("s.txt.enc", QStringLiteral("pw")), SecretWords);
            EXPECT_FALSE(form->session().known());
        } else {
            EXPECT_EQ(readFile("s.txt"), SecretWords);
            EXPECT_TRUE(knows(QStringLiteral("pw")));
            EXPECT_TRUE(state.EditorShown);
            EXPECT_EQ(state.CurrentTab, Secret);
        }
        break;
    case Question::ReEnter:
        EXPECT_TRUE(verifierMatches(state.Settings.PasswordVerifier, QStringLiteral("new")));
        EXPECT_TRUE(state.TabEntry[Plain].Encrypted);
        if (forgotten) {
            EXPECT_FALSE(exists("p.txt"));
            EXPECT_EQ(decrypted("p.txt.enc", QStringLiteral("new")), PlainWords);
        } else {
            EXPECT_TRUE(knows(QStringLiteral("new")));
            EXPECT_EQ(readFile("p.txt"), PlainWords);
        }
        break;
    case Question::WrongPassword:
        // A wrong password must leave the encrypted file untouched and no plain copy beside it.
        EXPECT_EQ(readFile("s.txt.enc"), encryptedBytes);
        EXPECT_FALSE(exists("s.txt"));
        EXPECT_FALSE(form->session().known());
        break;
    case Question::SaveChanges:
        EXPECT_EQ(readFile("p.txt"), "edit " + PlainWords);
        EXPECT_FALSE(state.TextChanged);
        break;
    case Question::ReallyQuit:
        EXPECT_EQ(myMsgBoxes, 1);
        EXPECT_EQ(form->msgBoxState().MsgBoxResult, 7); // No
        break;
    case Question::Message:
        EXPECT_EQ(state.Settings.PassTimeout, passTimeout);
        break;
    case Question::Progress:
        EXPECT_FALSE(exists("s.txt"));
        EXPECT_EQ(decrypted("s.txt.enc", QStringLiteral("pw")), SecretWords);
        EXPECT_FALSE(form->session().known());
        break;
    }
}

// The same events with nothing open do act: the table above sees them held back, not lost.
class NothingOpen : public Questions
{ };

TEST_P(NothingOpen, TheEventActs)
{
    // The idle tick only has something to forget once a password is known, so Secret is unlocked
    // first.
    if (trigger() == Trigger::IdleTick) {
        answers({ QStringLiteral("pw") });
        form->LoadData(Secret);
        ASSERT_TRUE(knows(QStringLiteral("pw")));
    }
    // This answers the password box that opening Secret asks for, on the triggers that open it.
    answers({ QStringLiteral("pw") });
    fake.effects.clear();
    // fire() without an open question: the event should act at once, and runQueuedEvents lets
    // queued handlers finish.
    fire();
    test::runQueuedEvents();
    if (ends()) {
        EXPECT_TRUE(unloaded->count() > 0 || unloaded->wait(2000));
    }

    const QStringList prompts = fake.effects.filter(QStringLiteral("inputBox: "));
    switch (trigger()) {
    case Trigger::HandOver:
    case Trigger::Hotkey:
    case Trigger::TabPress:
        EXPECT_EQ(prompts, QStringList { QStringLiteral("inputBox: Encryption password?") });
        EXPECT_TRUE(state.EditorShown);
        EXPECT_EQ(state.CurrentTab, Secret);
        break;
    case Trigger::HandOverQuit:
        // The "aa" sent ahead of "/quit" opens nothing: no password is asked on the way out.
        EXPECT_TRUE(prompts.isEmpty());
        EXPECT_FALSE(exists("s.txt"));
        break;
    case Trigger::QuitTimer:
        EXPECT_EQ(unloaded->count(), 1);
        break;
    case Trigger::IdleTick:
        EXPECT_FALSE(form->session().known());
        EXPECT_FALSE(exists("s.txt"));
        EXPECT_EQ(decrypted("s.txt.enc", QStringLiteral("pw")), SecretWords);
        break;
    case Trigger::Drop:
        // With nothing open, the drop reaches the config dialog opener that the fixture replaced.
        EXPECT_TRUE(fake.effects.contains(QStringLiteral("config dialog")));
        break;
    }
}

// Every Question with every Trigger, 49 cases, named like "Password_HandOver".
INSTANTIATE_TEST_SUITE_P(EveryPair, Questions,
    ::testing::Combine(
        ::testing::Values(Question::Password, Question::ReEnter, Question::WrongPassword,
            Question::SaveChanges, Question::ReallyQuit, Question::Message, Question::Progress),
        ::testing::Values(Trigger::HandOver, Trigger::HandOverQuit, Trigger::Hotkey, Trigger::IdleTick,
            Trigger::QuitTimer, Trigger::TabPress, Trigger::Drop)),
    [](const ::testing::TestParamInfo<std::tuple<Question, Trigger>> &info) {
        return std::string(name(std::get<0>(info.param))) + "_" + name(std::get<1>(info.param));
    });

// The question is fixed to Password because SetUp's config depends on it (ReEnter writes a
// different one); tests are named by trigger alone.
INSTANTIATE_TEST_SUITE_P(EveryEvent, NothingOpen,
    ::testing::Combine(::testing::Values(Question::Password),
        ::testing::Values(Trigger::HandOver, Trigger::HandOverQuit, Trigger::Hotkey, Trigger::IdleTick,
            Trigger::QuitTimer, Trigger::TabPress, Trigger::Drop)),
    [](const ::testing::TestParamInfo<std::tuple<Question, Trigger>> &info) {
        return std::string(name(std::get<1>(info.param)));
    });

} // namespace
