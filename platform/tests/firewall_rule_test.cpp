#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/firewall/VQFirewallRule.h"

namespace {

// The rule's program path once reached a shell command line; a path made to break out
// of its quotes must run nothing.
TEST(FirewallRuleTest, NoRuleIsNeededAndNothingIsEverRun) {
    char pattern[] = "/tmp/vq-firewall-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string marker = folder + "/ran";
    const VQFirewallRule rule{u"Velquar Corvantide Projector",
                              "/opt/a\" \"x\" enable & touch " + marker + " ; echo \"$(touch " + marker + ")"};
    EXPECT_FALSE(VQFirewallRuleNeeded());
    EXPECT_EQ(VQAddFirewallRule(rule), VQFirewallResult::notNeeded);
    EXPECT_EQ(VQRemoveFirewallRule(rule), VQFirewallResult::notNeeded);
    EXPECT_FALSE(std::filesystem::exists(marker));
    std::filesystem::remove_all(folder);
}

}  // namespace
