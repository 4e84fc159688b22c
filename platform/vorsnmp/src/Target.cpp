/*
 * Holds the agent address text, read community, timeout in seconds and retry count used by
 * SNMPManager::get; the setters turn null into empty text, raise a timeout below 1 to 1 and
 * negative retries to 0.
 */
#include "Target.h"

Target::Target() = default;

// Stores the transport form, which is empty for an invalid address.
Target::Target(const NetworkAddress& address) : address_(address.toTransportString())
{
}

void Target::setAgentAddress(const char* address)
{
    address_ = address ? address : "";
}

void Target::setReadCommunity(const char* community)
{
    community_ = community ? community : "";
}

void Target::setTimeout(int seconds)
{
    timeout_ = seconds < 1 ? 1 : seconds;
}

void Target::setRetryCount(int count)
{
    retries_ = count < 0 ? 0 : count;
}

const std::string& Target::getAgentAddress() const
{
    return address_;
}

const std::string& Target::getReadCommunity() const
{
    return community_;
}

int Target::getTimeout() const
{
    return timeout_;
}

int Target::getRetryCount() const
{
    return retries_;
}
