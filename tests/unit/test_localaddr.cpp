// This machine's addresses as the host page shows them: dotted IPv4, never a loopback one, never more
// than asked for, each once.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "net/localaddr.h"

namespace {

TEST(LocalAddresses, DottedNonLoopbackAndWithinTheLimit)
{
    char addresses[LOCALADDR_MAX][LOCALADDR_TEXT_SIZE];
    std::memset(addresses, 'x', sizeof addresses);
    const int count = localaddr_List(addresses, LOCALADDR_MAX);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, LOCALADDR_MAX);
    for (int i = 0; i < count; i++) {
        SCOPED_TRACE(addresses[i]);
        in_addr parsed;
        EXPECT_EQ(inet_pton(AF_INET, addresses[i], &parsed), 1);
        EXPECT_NE(std::string(addresses[i]).rfind("127.", 0), 0u);
        for (int j = 0; j < i; j++) {
            EXPECT_STRNE(addresses[i], addresses[j]);
        }
    }
    EXPECT_EQ(localaddr_List(addresses, 0), 0);
    if (count > 0) {
        EXPECT_EQ(localaddr_List(addresses, 1), 1);
    }
}

} // namespace
