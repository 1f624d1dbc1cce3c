// The SDL services the modules above the platform use: the error text they end failure lines with,
// and the thread and mutex the network's receiver runs on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/platform.h"

namespace {

TEST(PlatformErrorText, ReadsBackWhatWasSetWithTheArgumentsTakenAsText)
{
    struct Case {
        const char* phase;
        const char* expected;
    };
    // A phase holding % signs must come back as it is, never be read as a format of its own.
    const Case cases[] = {
        {"the opening", "peer silent for 15 s during the opening"},
        {"100% of %s %d", "peer silent for 15 s during 100% of %s %d"},
        {"", "peer silent for 15 s during "},
    };
    for (const Case& c : cases) {
        platform_SetError("peer silent for %s during %s", "15 s", c.phase);
        EXPECT_STREQ(platform_ErrorText(), c.expected) << c.phase;
    }
}

TEST(PlatformErrorText, ALongReasonIsCutNotOverrun)
{
    const std::string long_reason(5000, 'x');
    platform_SetError("reason: %s", long_reason.c_str());
    const char* text = platform_ErrorText();
    EXPECT_EQ(std::strncmp(text, "reason: xxx", 11), 0);
    EXPECT_LT(std::strlen(text), long_reason.size());
}

constexpr int ROUNDS = 20000;

struct Shared {
    PlatformMutex* lock;
    int count;
};

int CountUnderLock(void* data)
{
    Shared* shared = static_cast<Shared*>(data);
    for (int i = 0; i < ROUNDS; i++) {
        platform_Lock(shared->lock);
        shared->count += 1;
        platform_Unlock(shared->lock);
    }
    return 0;
}

// Two threads adding under the lock lose no addition, and the wait returns once the thread has ended.
TEST(PlatformThread, TwoThreadsCountingUnderTheLockLoseNothing)
{
    Shared shared = {platform_CreateMutex(), 0};
    ASSERT_NE(shared.lock, nullptr) << platform_ErrorText();
    PlatformThread* thread = platform_StartThread(CountUnderLock, &shared);
    ASSERT_NE(thread, nullptr) << platform_ErrorText();
    CountUnderLock(&shared);
    platform_WaitThread(thread);
    EXPECT_EQ(shared.count, 2 * ROUNDS);
    platform_DestroyMutex(shared.lock);
    platform_DestroyMutex(nullptr); // harmless, as mailbox_Quit relies on before any start
}

} // namespace
