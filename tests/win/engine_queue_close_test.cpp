// The close command during a batch lets go of the computer and deletes the queue file at
// once. In a program of its own: the application ends, and no later test could run a batch.

#include "QueueTestSupport.h"

#include <gtest/gtest.h>

using namespace quill;
using namespace quill::test;

TEST_F(QueueTest, CloseLetsGoAtOnce) {
    Queue(Source(L"long.avi", LongRun()));
    Queue(Source(L"next.avi", QuickRun()));
    const ReleaseSeen seen =
        ActDuringFirstRow([&] { SendMessageW(form1->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_TRUE(seen.keptBefore);
    EXPECT_TRUE(seen.fileGoneAfter) << "the queue file stayed after the close command";
    EXPECT_EQ(seen.heldAfter, 0) << "the computer was kept awake after the close command";
    EXPECT_TRUE(ui::Application().Terminated());
    EXPECT_EQ(Status(1), L"Ready...");
    EXPECT_TRUE(QueueFiles().empty());
    EXPECT_EQ(Log().held, 0);
}
