// GoogleTest fixture for tests that need a network of their own: the test
// program enters its own network namespace (skipping the test, with the
// reason, where namespaces are unavailable) and each test gets a fresh
// TestNetwork to add hosts to.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sim/harness/TestNetwork.h"

namespace tessel::harness {

class NetnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!TestNetwork::EnterOwnNamespace(&why))
            GTEST_SKIP() << why;
    }

    // Adds a host or fails the test with the reason.
    TestHost* AddHost()
    {
        std::string why;
        TestHost* host = network.AddHost(&why);
        EXPECT_NE(host, nullptr) << why;
        return host;
    }

    TestNetwork network;
};

}  // namespace tessel::harness
