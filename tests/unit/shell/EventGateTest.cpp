// The gate outside events pass: what runs at once, what waits for an open question, what is dropped.
#include "shell/EventGate.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using quillet::EventGate;
using Busy = EventGate::Busy;

namespace {

class EventGateTest : public ::testing::Test
{
protected:
    void runQueue()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }

    std::function<void()> record(const QString &what)
    {
        return [this, what] { ran << what; };
    }

    int argc = 1;
    char arg0[8] = "gate";
    char *argv[2] = { arg0, nullptr };
    QCoreApplication app { argc, argv };
    EventGate gate;
    QStringList ran;
};

TEST_F(EventGateTest, PostedEventsRunFromTheQueueInOrder)
{
    gate.post(Busy::Ignore, record(QStringLiteral("a")));
    gate.post(Busy::Defer, record(QStringLiteral("b")));
    EXPECT_TRUE(ran.isEmpty()); // never inside the callback that posted them
    runQueue();
    EXPECT_EQ(ran, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_EQ(gate.waiting(), 0);
}

TEST_F(EventGateTest, WhileAQuestionIsOpenEachPolicyDoesItsOwnThing)
{
    int raised = 0;
    int closed = 0;
    QObject::connect(&gate, &EventGate::raiseRequested, [&] { ++raised; });
    QObject::connect(&gate, &EventGate::questionsClosed, [&] { ++closed; });
    {
        const auto question = gate.hold();
        gate.post(Busy::Defer, record(QStringLiteral("quit")), QStringLiteral("quit"));
        gate.post(Busy::Ignore, record(QStringLiteral("click")));
        gate.post(Busy::Raise, record(QStringLiteral("hotkey")));
        gate.post(Busy::Defer, record(QStringLiteral("quit again")), QStringLiteral("quit"));
        gate.post(Busy::Defer, record(QStringLiteral("idle")));
        // The question's own event loop runs: nothing may run inside it.
        runQueue();
        EXPECT_TRUE(ran.isEmpty());
        EXPECT_EQ(raised, 1);
        EXPECT_EQ(gate.waiting(), 2); // the quit (once) and the idle tick wait
        EXPECT_FALSE(gate.runNow(Busy::Ignore, record(QStringLiteral("press"))));
    }
    // Answered: what waited runs, in the order it came, once the code that asked has returned.
    EXPECT_TRUE(ran.isEmpty());
    runQueue();
    EXPECT_EQ(ran, (QStringList { QStringLiteral("quit"), QStringLiteral("idle") }));
    EXPECT_EQ(closed, 1);
}

TEST_F(EventGateTest, OneHandlerAtATime)
{
    // A handler that opens a question of its own: what comes meanwhile waits for both to end.
    gate.post(Busy::Defer, [this] {
        ran << QStringLiteral("first starts");
        gate.post(Busy::Defer, record(QStringLiteral("second")));
        const auto question = gate.hold();
        runQueue();
        ran << QStringLiteral("first ends");
    });
    runQueue();
    EXPECT_EQ(ran,
        (QStringList {
            QStringLiteral("first starts"), QStringLiteral("first ends"), QStringLiteral("second") }));
    // Input delivered while a handler runs is dropped, not nested.
    gate.post(Busy::Defer,
        [this] { EXPECT_FALSE(gate.runNow(Busy::Ignore, record(QStringLiteral("nested press")))); });
    runQueue();
    EXPECT_FALSE(ran.contains(QStringLiteral("nested press")));
    EXPECT_TRUE(gate.runNow(Busy::Ignore, record(QStringLiteral("press"))));
    EXPECT_EQ(ran.constLast(), QStringLiteral("press"));
}

TEST_F(EventGateTest, CancelDropsWhatHasNotRunYet)
{
    gate.post(Busy::Raise, record(QStringLiteral("aa")), QStringLiteral("show"));
    gate.post(Busy::Defer, record(QStringLiteral("other")));
    gate.cancel(QStringLiteral("show"));
    runQueue();
    EXPECT_EQ(ran, QStringList { QStringLiteral("other") });
}

TEST_F(EventGateTest, AWatchedWindowCountsAsOpenWhileShown)
{
    QObject dialog;
    dialog.setObjectName(QStringLiteral("config"));
    gate.watchDialog(&dialog);
    EXPECT_FALSE(gate.isBusy());

    QEvent show(QEvent::Show);
    QCoreApplication::sendEvent(&dialog, &show);
    EXPECT_TRUE(gate.questionOpen());
    EXPECT_EQ(gate.newestDialog(), &dialog);
    gate.post(Busy::Defer, record(QStringLiteral("quit")));
    runQueue();
    EXPECT_TRUE(ran.isEmpty());

    QEvent hide(QEvent::Hide);
    QCoreApplication::sendEvent(&dialog, &hide);
    runQueue();
    EXPECT_EQ(ran, QStringList { QStringLiteral("quit") });

    // Destroyed while shown, it no longer holds anything up.
    auto gone = std::make_unique<QObject>();
    gate.watchDialog(gone.get());
    QCoreApplication::sendEvent(gone.get(), &show);
    EXPECT_TRUE(gate.isBusy());
    gone.reset();
    EXPECT_FALSE(gate.isBusy());
}

TEST_F(EventGateTest, AMovedHoldReleasesOnce)
{
    auto first = gate.hold();
    EventGate::Hold second = std::move(first);
    first.release(); // moved from: nothing to give back
    EXPECT_TRUE(gate.isBusy());
    second.release();
    EXPECT_FALSE(gate.isBusy());
    second.release();
    EXPECT_FALSE(gate.isBusy());
}

} // namespace
